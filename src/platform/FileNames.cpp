/*
 * Lets every file name survive the trip from file-system bytes to QString and back. Each byte that
 * does not start a valid UTF-8 sequence becomes a lone surrogate, and each such surrogate turns
 * back into its byte. Display, message, URL and settings forms are all built from this key form,
 * so any of them can be turned back into the same bytes. Names with no kept bytes take the plain
 * paths and come back unchanged.
 */
#include "platform/FileNames.h"

#include "formats/Utf8.h"

#include <QByteArray>

#include <cstring>

namespace gf {

namespace {

constexpr char16_t KeptByteBase = 0xDC00;
constexpr char16_t KeptByteFirst = 0xDC80;
constexpr char16_t KeptByteLast = 0xDCFF;
constexpr const char* StoredPrefix = "file://";

// Only U+DC80..U+DCFF count, because just the bytes 0x80..0xFF can be kept; an ASCII byte is
// always valid and copied as text.
bool IsKeptByte(const QString& name, qsizetype i) {
    const char16_t c = name[i].unicode();
    if (c < KeptByteFirst || c > KeptByteLast)
        return false;
    // The low half of a proper surrogate pair is a character, not a kept byte.
    return i == 0 || !name[i - 1].isHighSurrogate();
}

bool HasKeptBytes(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsKeptByte(name, i))
            return true;
    return false;
}

} // namespace

// Runs of ASCII and valid UTF-8 are gathered between run and i and decoded in one piece. A byte
// that starts no valid sequence ends the run and is added as KeptByteBase plus its value. For
// example, 0xFF becomes U+DCFF.
QString FileNameFromBytes(const std::string& bytes) {
    QString name;
    name.reserve(static_cast<qsizetype>(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t run = 0; // start of the valid UTF-8 run being collected
    std::size_t i = 0;
    auto flush = [&](std::size_t end) {
        if (end > run)
            name += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(end - run));
    };
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // A nonzero length from ValidUtf8Length means a whole sequence starts here; it is skipped
        // as part of the run.
        const std::size_t len = ValidUtf8Length(p + i, n - i);
        if (len != 0) {
            i += len;
            continue;
        }
        flush(i);
        name += QChar(static_cast<char16_t>(KeptByteBase + p[i]));
        // The next run starts just after the kept byte.
        run = ++i;
    }
    flush(n);
    return name;
}

std::string FileNameBytes(const QString& name) {
    // Without kept bytes the name is plain text, so its UTF-8 form is the bytes.
    if (!HasKeptBytes(name))
        return name.toStdString();
    std::string bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name, i))
            continue;
        bytes += name.mid(run, i - run).toStdString();
        // Reverses the mapping: U+DCFF minus KeptByteBase gives the byte 0xFF.
        bytes += static_cast<char>(name[i].unicode() - KeptByteBase);
        run = i + 1;
    }
    bytes += name.mid(run).toStdString();
    return bytes;
}

QString DisplayFileName(const QString& name) {
    if (!HasKeptBytes(name))
        return name;
    QString shown = name;
    // Kept bytes are found in the original name, while shown receives the replacement characters
    // at the same index.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(name, i))
            shown[i] = QChar(QChar::ReplacementCharacter);
    return shown;
}

QString MessageFileName(const QString& name, qsizetype maxChars) {
    const QString shown = DisplayFileName(name);
    // Below 3 characters there is no room for a head, the ellipsis and a tail, so the name is
    // returned uncut.
    if (shown.size() <= maxChars || maxChars < 3)
        return shown;
    // For maxChars 120, head is 59 and tail is 60, and with the ellipsis that makes 120
    // characters.
    qsizetype head = (maxChars - 1) / 2;
    qsizetype tail = maxChars - 1 - head;
    // A cut never splits a surrogate pair.
    if (head > 0 && shown.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && shown.at(shown.size() - tail).isLowSurrogate())
        --tail;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

QString FileNameFromUrl(const QUrl& url) {
    // The fully encoded path is ASCII; decoding the percent escapes gives the raw bytes, not UTF-8
    // text.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return FileNameFromBytes(QByteArray::fromPercentEncoding(encoded).toStdString());
}

QString StoredFileName(const QString& name) {
    if (!HasKeptBytes(name))
        return name;
    const QByteArray bytes = QByteArray::fromStdString(FileNameBytes(name));
    // Only '/' is exempted, so path separators stay readable; every kept byte becomes a %XX
    // escape.
    return QString::fromLatin1(StoredPrefix) + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

QString FileNameFromStored(const QString& stored) {
    // A string without the prefix was stored as the name itself.
    if (!stored.startsWith(QLatin1String(StoredPrefix)))
        return stored;
    const QByteArray encoded = stored.mid(int(std::strlen(StoredPrefix))).toLatin1();
    return FileNameFromBytes(QByteArray::fromPercentEncoding(encoded).toStdString());
}

} // namespace gf
