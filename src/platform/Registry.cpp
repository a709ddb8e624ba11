/*
 * Keeps a registry-like tree of keys and typed values (32-bit integers, strings, byte arrays) in a
 * user-scope QSettings file, using a text format registered with QSettings once. Backslash paths
 * are split into key names and escaped into QSettings groups, and each key carries a marker entry
 * so that empty keys survive. TRegistry holds a current key: OpenKey selects it, and reads and
 * writes act on named values inside it, with writes re-creating the key when needed. TKeyReader
 * and TKeyWriter wrap one key and chain steps, while TRegIniFile addresses values as section plus
 * name under a base path, with defaults.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QStringView>
#include <QTemporaryFile>
#include <QVariant>

#include <optional>

namespace gf {

// How the tree maps onto QSettings keys. Every key name and value name is escaped so that it
// holds no "/" (QSettings' group separator) and no "\" (our path separator): "%", "/", "\" and
// control characters become "%HH", an unpaired surrogate "%uHHHH". A key is a group of escaped
// names joined with "/". Inside it the entry "%k" marks that the key exists (keys may be empty),
// and a value is stored under "%v" followed by its escaped name. Escaping never produces "%k"
// or "%v", so markers, values and subkeys of the same name never collide.
//
// The file is UTF-8 text in the same shape as a registry export:
//     ; comment
//     [Software\Vantrel\GLFG1999\Recent File List]
//     "File1"="/home/ann/hero.bmp"
//     "Width"=dword:00000100
//     "GlyphforgeMainForm_Placement"=hex:2c,00,00,00,...
//     @="the key's default value"
// Key names in a section header are escaped as above; names and strings are quoted with the
// escapes \\ \" \n \r \t \xHH \uHHHH. Reading is forgiving: a line it cannot understand is
// skipped, and values under a broken header are dropped, so damage only loses values.
namespace {

// These are the two leaf forms inside a group. Any other leaf in the map is ignored by
// WriteRegistryFile and by GetValueNames.
const QString kKeyMarker = QStringLiteral("%k");
const QString kValuePrefix = QStringLiteral("%v");
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the low `digits` hex digits of value in upper case, most significant first, and drops
// higher bits. For value 0x2C and digits 2, the shifts are 4 then 0, giving "2C".
void AppendHex(QString& out, unsigned value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += QLatin1Char(kHexDigits[(value >> shift) & 0xF]);
}

// Both cases are accepted so that hand-edited files with lower-case hex still read. -1 marks a
// non-digit.
int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of exactly `digits` hex digits at s[pos], or -1.
long HexAt(QStringView s, qsizetype pos, int digits) {
    // Bounds are checked first, so callers may probe past the end of a string and a short tail
    // simply fails.
    if (pos < 0 || pos + digits > s.size())
        return -1;
    long value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexValue(s[pos + i]);
        if (d < 0)
            return -1;
        // Callers ask for at most four digits, so the value stays within 0xFFFF and fits a
        // char16_t.
        value = value * 16 + d;
    }
    return value;
}

// Characters below space, and DEL, are escaped so that a name or string never breaks the
// line-based file.
bool IsControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Calls emit(c) for ordinary characters and escape(unit, isSurrogate) for control characters
// and unpaired surrogates; surrogate pairs pass through whole.
template <typename Plain, typename Special>
void ForEachUnit(const QString& text, Plain plain, Special special) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is one character and is passed on unchanged. Only a lone half goes to the
        // special callback.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            plain(c);
            plain(text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            special(c, true);
        } else {
            // Control characters also arrive here, so both callers test IsControl themselves.
            plain(c);
        }
    }
}

// Turns one key or value name into a single QSettings path segment. For example, "a/b%" becomes
// "a%2Fb%25" and a tab becomes "%09".
QString EscapeName(const QString& name) {
    QString out;
    out.reserve(name.size());
    ForEachUnit(
        name,
        [&](QChar c) {
            if (c == u'%' || c == u'/' || c == u'\\' || IsControl(c)) {
                out += u'%';
                AppendHex(out, c.unicode(), 2);
            } else {
                out += c;
            }
        },
        [&](QChar c, bool) {
            // A lone surrogate needs four digits, for example "%uD800", because it does not fit
            // the two-digit form.
            out += QStringLiteral("%u");
            AppendHex(out, c.unicode(), 4);
        });
    return out;
}

// Forgiving: a "%" that does not start a valid escape stands for itself.
QString UnescapeName(QStringView s) {
    // Reverses EscapeName. "%u" is tried first; if four hex digits do not follow, the two-digit
    // form is tried, and otherwise the "%" stays, so "%zz" remains "%zz".
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'%') {
            if (i + 1 < s.size() && s[i + 1] == u'u') {
                const long unit = HexAt(s, i + 2, 4);
                if (unit >= 0) {
                    out += QChar(char16_t(unit));
                    // This skips 'u' and three digits; the loop's ++i passes the fourth, covering
                    // all six characters of "%uXXXX".
                    i += 5;
                    continue;
                }
            }
            const long byte = HexAt(s, i + 1, 2);
            if (byte >= 0) {
                out += QChar(char16_t(byte));
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Turns key names into one QSettings group; for example, {"A", "b/c"} gives "A/b%2Fc". An empty
// list gives the empty group, the top of the tree.
QString GroupOf(const QStringList& names) {
    QStringList escaped;
    escaped.reserve(names.size());
    for (const QString& name : names)
        escaped << EscapeName(name);
    return escaped.join(u'/');
}

// At the top there is no leading slash, so top-level entries are "%k" rather than "/%k".
QString Child(const QString& group, const QString& leaf) {
    return group.isEmpty() ? leaf : group + u'/' + leaf;
}

QString Quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    ForEachUnit(
        text,
        [&](QChar c) {
            switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'"':
                out += QStringLiteral("\\\"");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            default:
                if (IsControl(c)) {
                    out += QStringLiteral("\\x");
                    AppendHex(out, c.unicode(), 2);
                } else {
                    out += c;
                }
            }
        },
        [&](QChar c, bool) {
            out += QStringLiteral("\\u");
            AppendHex(out, c.unicode(), 4);
        });
    out += u'"';
    return out;
}

// A quoted string starting at s[pos] (which must be '"'); pos ends after the closing quote.
std::optional<QString> Unquote(QStringView s, qsizetype& pos) {
    // Unknown escapes, short hex runs and a missing closing quote all return nothing. pos is moved
    // only on success, so the caller simply drops the line.
    if (pos >= s.size() || s[pos] != u'"')
        return std::nullopt;
    QString out;
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end cannot be completed.
        if (++i >= s.size())
            return std::nullopt;
        switch (s[i].unicode()) {
        case u'\\':
            out += u'\\';
            break;
        case u'"':
            out += u'"';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'x': {
            const long v = HexAt(s, i + 1, 2);
            if (v < 0)
                return std::nullopt;
            out += QChar(char16_t(v));
            // Steps over the two digits; the loop's increment passes the last one.
            i += 2;
            break;
        }
        case u'u': {
            const long v = HexAt(s, i + 1, 4);
            if (v < 0)
                return std::nullopt;
            out += QChar(char16_t(v));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote
}

qsizetype SkipBlanks(QStringView s, qsizetype pos) {
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t'))
        ++pos;
    return pos;
}

// The prefix decides the type: a quoted string, "dword:" with one to eight hex digits, or "hex:"
// with comma-separated bytes. Anything other than blanks after the closing quote makes the data
// unreadable.
std::optional<QVariant> ParseData(QStringView data) {
    if (data.startsWith(u'"')) {
        qsizetype pos = 0;
        std::optional<QString> text = Unquote(data, pos);
        if (!text || SkipBlanks(data, pos) != data.size())
            return std::nullopt;
        return QVariant(*text);
    }
    if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6).trimmed();
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        quint32 value = 0;
        for (QChar c : digits) {
            const int d = HexValue(c);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + quint32(d);
        }
        // The 32 bits are kept as a signed int, so "dword:ffffffff" reads as -1 and
        // WriteRegistryFile writes it back as FFFFFFFF.
        return QVariant::fromValue<qint32>(static_cast<qint32>(value));
    }
    if (data.startsWith(u"hex:", Qt::CaseInsensitive)) {
        const QStringView list = data.mid(4).trimmed();
        QByteArray bytes;
        // "hex:" with nothing after it is an empty byte array, not an error.
        if (list.isEmpty())
            return QVariant(bytes);
        bytes.reserve(list.size() / 3 + 1);
        for (QStringView token : list.tokenize(u',')) {
            token = token.trimmed();
            // Each token must be one or two digits, so a trailing comma or "2c3" rejects the whole
            // value.
            if (token.isEmpty() || token.size() > 2)
                return std::nullopt;
            const long v = HexAt(token, 0, int(token.size()));
            if (v < 0)
                return std::nullopt;
            bytes += char(v);
        }
        return QVariant(bytes);
    }
    return std::nullopt;
}

// Parses `"name"=data` or `@=data`.
bool ParseValueLine(QStringView line, QString& name, QVariant& value) {
    qsizetype pos = 0;
    // '@' names the key's default value, held as the empty name. WriteRegistryFile writes '@' for
    // an empty name in turn.
    if (line.startsWith(u'@')) {
        name.clear();
        pos = 1;
    } else {
        std::optional<QString> quoted = Unquote(line, pos);
        if (!quoted)
            return false;
        name = *quoted;
    }
    pos = SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != u'=')
        return false;
    // Blanks are allowed on both sides of '='.
    std::optional<QVariant> data = ParseData(line.mid(SkipBlanks(line, pos + 1)));
    if (!data)
        return false;
    value = *data;
    return true;
}

// This is the reader registered with QSettings. It fills map with escaped group paths ending in
// "%k" or in "%v" plus a name, the same keys TRegistry builds.
bool ReadRegistryFile(QIODevice& device, QSettings::SettingsMap& map) {
    QString text = QString::fromUtf8(device.readAll());
    // A byte-order mark left by an editor would otherwise spoil the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // inKey starts false, so value lines before the first header are dropped.
    bool inKey = false;
    QString group;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Trimming also removes the carriage return of CRLF line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // "[]" passes this test and stands for the top of the tree.
            inKey = line.size() >= 2 && line.endsWith(u']');
            if (!inKey)
                continue;
            QStringList names;
            // Empty names are skipped, so doubled, leading or trailing backslashes in a header do
            // not change the key.
            for (QStringView name : line.mid(1, line.size() - 2).tokenize(u'\\'))
                if (!name.isEmpty())
                    names << UnescapeName(name);
            group = GroupOf(names);
            // A key implies its parents.
            for (qsizetype n = 1; n <= names.size(); ++n)
                map.insert(Child(GroupOf(names.mid(0, n)), kKeyMarker), true);
            continue;
        }
        QString name;
        QVariant value;
        if (inKey && ParseValueLine(line, name, value))
            map.insert(Child(group, kValuePrefix + EscapeName(name)), value);
    }
    // Damage never makes the whole file unusable: what could be read is kept.
    return true;
}

// This is the writer registered with QSettings. It groups the flat map by the part before the last
// '/', so each leaf is either the marker or a value entry. QMap keeps groups sorted, so a parent's
// header comes before its subkeys' headers.
bool WriteRegistryFile(QIODevice& device, const QSettings::SettingsMap& map) {
    struct Section {
        bool marked = false;
        QList<std::pair<QString, QVariant>> values;
    };
    QMap<QString, Section> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString leaf = it.key().mid(slash + 1);
        // A marker alone still creates a section entry, which is what lets an empty key get a
        // header below.
        if (leaf == kKeyMarker)
            sections[group].marked = true;
        else if (leaf.startsWith(kValuePrefix))
            sections[group].values.append({UnescapeName(QStringView(leaf).mid(2)), it.value()});
    }

    QString out = QStringLiteral("; Glyphforge settings\n");
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (it->values.isEmpty()) {
            // An empty key needs its own header only when no subkey's header implies it.
            const QString prefix = it.key() + u'/';
            // lowerBound gives the first group not before "key/". If that group starts with the
            // prefix, a subkey header exists, and reading that header marks this key again. The
            // top group is never written when empty.
            auto next = sections.lowerBound(prefix);
            if (it.key().isEmpty() || (next != sections.cend() && next.key().startsWith(prefix)))
                continue;
        }
        out += QStringLiteral("\n[");
        // Escaped names hold no '/' or '\', so swapping the separator is enough to form the
        // header.
        out += QString(it.key()).replace(u'/', u'\\');
        out += QStringLiteral("]\n");
        for (const auto& [name, value] : it->values) {
            QString data;
            switch (value.typeId()) {
            case QMetaType::Int:
                data = QStringLiteral("dword:");
                // Negative ints are written as their unsigned bits in eight digits, which
                // ParseData reads back as the same qint32.
                AppendHex(data, static_cast<quint32>(value.toInt()), 8);
                break;
            case QMetaType::QString:
                data = Quote(value.toString());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                data = QStringLiteral("hex:");
                data.reserve(4 + bytes.size() * 3);
                for (qsizetype i = 0; i < bytes.size(); ++i) {
                    if (i > 0)
                        data += u',';
                    AppendHex(data, static_cast<unsigned char>(bytes[i]), 2);
                }
                break;
            }
            default:
                // Values of any other type are left out of the file.
                continue; // not a registry type
            }
            out += name.isEmpty() ? QStringLiteral("@") : Quote(name);
            out += u'=';
            out += data;
            out += u'\n';
        }
    }
    const QByteArray bytes = out.toUtf8();
    // Succeeds only when every byte was written.
    return device.write(bytes) == bytes.size();
}

QStringList RootNames() {
    // Splits kRegistryRootKey on '\' into the names where relative paths and CloseKey start.
    return QString::fromLatin1(kRegistryRootKey).split(u'\\');
}

// A key path as key names from the top of the tree.
QStringList Resolve(const QString& path) {
    // A leading '\' starts the path at the top of the tree. Otherwise it is taken below the root
    // names, not below the current key, and empty parts are dropped.
    QStringList names = path.startsWith(u'\\') ? QStringList() : RootNames();
    for (const QString& name : path.split(u'\\', Qt::SkipEmptyParts))
        names << name;
    return names;
}

bool Exists(const QSettings& settings, const QStringList& names) {
    // The top of the tree, with no names, counts as existing although it has no marker.
    return names.isEmpty() || settings.contains(Child(GroupOf(names), kKeyMarker));
}

// Marks every missing ancestor as well, matching ReadRegistryFile, which marks each parent of a
// header.
void Create(QSettings& settings, const QStringList& names) {
    if (Exists(settings, names))
        return;
    for (qsizetype n = 1; n <= names.size(); ++n) {
        const QString marker = Child(GroupOf(names.mid(0, n)), kKeyMarker);
        if (!settings.contains(marker))
            settings.setValue(marker, true);
    }
}

} // namespace

QSettings::Format RegistryFormat() {
    // The function-local static registers the format once, on first use, however many QSettings
    // objects are made.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("gfreg"), ReadRegistryFile, WriteRegistryFile);
    return format;
}

QString RegistryFileName() {
    // A throwaway QSettings with the same format, scope and names as TRegistry reports the file
    // path that TRegistry uses.
    return QSettings(RegistryFormat(), QSettings::UserScope, QStringLiteral("Vantrel"),
                     QStringLiteral("GLFG1999"))
        .fileName();
}

// Creates the folder if needed, then tries to open a temporary file in it; QTemporaryFile removes
// the probe when it goes out of scope. Fails when the folder cannot be made or no file can be
// created there.
bool CanWriteSettingsFile(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

// ---------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry()
    : settings_(std::make_unique<QSettings>(RegistryFormat(), QSettings::UserScope,
                                            QStringLiteral("Vantrel"), QStringLiteral("GLFG1999"))),
      current_(RootNames()) {
    // Only the user's own file counts: no organisation-wide or system-wide values.
    settings_->setFallbacksEnabled(false);
}

TRegistry::~TRegistry() = default;

// Resolves path, creates it with its parents when allowed, and makes it current. On failure the
// current key is unchanged.
bool TRegistry::OpenKey(const QString& path, bool canCreate) {
    const QStringList names = Resolve(path);
    if (!Exists(*settings_, names)) {
        if (!canCreate)
            return false;
        Create(*settings_, names);
    }
    current_ = names;
    return true;
}

// Returns to the root names rather than to the top of the tree.
void TRegistry::CloseKey() {
    current_ = RootNames();
}

QString TRegistry::CurrentPath() const {
    return current_.join(u'\\');
}

bool TRegistry::KeyExists(const QString& path) const {
    return Exists(*settings_, Resolve(path));
}

// The top cannot be deleted. Removing the group drops the marker, every value and every subkey at
// once; current_ is kept, and a later write re-creates that key.
bool TRegistry::DeleteKey(const QString& path) {
    const QStringList names = Resolve(path);
    if (names.isEmpty() || !Exists(*settings_, names))
        return false;
    settings_->remove(GroupOf(names));
    return true;
}

// beginGroup is skipped at the top, which has no group name. childGroups lists escaped names,
// which are unescaped before returning.
QStringList TRegistry::GetKeyNames() const {
    const QString group = GroupOf(current_);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    const QStringList children = settings_->childGroups();
    if (!group.isEmpty())
        settings_->endGroup();
    QStringList names;
    for (const QString& child : children)
        names << UnescapeName(child);
    return names;
}

QStringList TRegistry::GetValueNames() const {
    const QString group = GroupOf(current_);
    if (!group.isEmpty())
        settings_->beginGroup(group);
    // The "%k" marker is a child key too, and the prefix test filters it out.
    const QStringList children = settings_->childKeys();
    if (!group.isEmpty())
        settings_->endGroup();
    QStringList names;
    for (const QString& child : children)
        if (child.startsWith(kValuePrefix))
            names << UnescapeName(QStringView(child).mid(2));
    return names;
}

QString TRegistry::ValueKey(const QString& name) const {
    // The full QSettings key of a named value in the current key.
    return Child(GroupOf(current_), kValuePrefix + EscapeName(name));
}

// Re-creates the current key and its parents before a write, for instance after DeleteKey removed
// it.
void TRegistry::EnsureCurrentKey() {
    Create(*settings_, current_);
}

bool TRegistry::ValueExists(const QString& name) const {
    return GetDataType(name) != TRegDataType::None;
}

TRegDataType TRegistry::GetDataType(const QString& name) const {
    // The stored QVariant's type decides. A missing value gives an invalid variant and so None.
    switch (settings_->value(ValueKey(name)).typeId()) {
    case QMetaType::Int:
        return TRegDataType::Integer;
    case QMetaType::QString:
        return TRegDataType::String;
    case QMetaType::QByteArray:
        return TRegDataType::Binary;
    default:
        return TRegDataType::None;
    }
}

// Sizes follow registry units: 4 for an integer; a string's UTF-16 bytes including a terminator,
// so "abc" gives (3 + 1) * 2 = 8; the byte count for binary; and -1 when the value is missing.
int TRegistry::GetDataSize(const QString& name) const {
    const QVariant value = settings_->value(ValueKey(name));
    switch (GetDataType(name)) {
    case TRegDataType::Integer:
        return 4;
    case TRegDataType::String:
        return int(value.toString().size() + 1) * 2;
    case TRegDataType::Binary:
        return int(value.toByteArray().size());
    default:
        return -1;
    }
}

// Raises ERegistryException with a message naming the operation and the value, for example
// "TRegistry.ReadString: Invalid data type for 'Width'".
void TRegistry::Fail(const char* operation, const QString& name, bool missing) const {
    const std::string text = std::string("TRegistry.") + operation + ": " +
                             (missing ? "Failed to get data for '" : "Invalid data type for '") +
                             name.toStdString() + "'";
    throw ERegistryException(text);
}

// A missing value and a value of another type raise the two different messages.
void TRegistry::ExpectType(const char* operation, const QString& name, TRegDataType type) const {
    const TRegDataType actual = GetDataType(name);
    if (actual != type)
        Fail(operation, name, actual == TRegDataType::None);
}

qint32 TRegistry::ReadInteger(const QString& name) const {
    ExpectType("ReadInteger", name, TRegDataType::Integer);
    return settings_->value(ValueKey(name)).toInt();
}

bool TRegistry::ReadBool(const QString& name) const {
    ExpectType("ReadBool", name, TRegDataType::Integer);
    // Any non-zero integer reads as true.
    return settings_->value(ValueKey(name)).toInt() != 0;
}

QString TRegistry::ReadString(const QString& name) const {
    ExpectType("ReadString", name, TRegDataType::String);
    return settings_->value(ValueKey(name)).toString();
}

QByteArray TRegistry::ReadBinary(const QString& name) const {
    ExpectType("ReadBinary", name, TRegDataType::Binary);
    return settings_->value(ValueKey(name)).toByteArray();
}

void TRegistry::WriteInteger(const QString& name, qint32 value) {
    EnsureCurrentKey();
    // Stored as qint32 so that the QVariant type is Int, the type GetDataType and
    // WriteRegistryFile look for.
    settings_->setValue(ValueKey(name), QVariant::fromValue<qint32>(value));
}

void TRegistry::WriteBool(const QString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    EnsureCurrentKey();
    settings_->setValue(ValueKey(name), QVariant(value));
}

void TRegistry::WriteBinary(const QString& name, const QByteArray& value) {
    EnsureCurrentKey();
    settings_->setValue(ValueKey(name), QVariant(value));
}

bool TRegistry::DeleteValue(const QString& name) {
    if (!ValueExists(name))
        return false;
    settings_->remove(ValueKey(name));
    return true;
}

bool TRegistry::Flush() {
    // sync writes pending changes through WriteRegistryFile, and status tells whether that failed.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

// ---------------------------------------------------------------------------------------------
// TKeyReader

TKeyReader::TKeyReader(const QString& keyPath) {
    // The key is not created. open_ records whether it existed, and ok_ then tracks whether every
    // step so far has succeeded.
    open_ = registry_.OpenKey(keyPath, false);
    ok_ = open_;
}

// After the first failure, read is no longer called and each later step returns false, so a caller
// can chain reads and test once.
template <typename Read> bool TKeyReader::Step(Read read) {
    if (ok_)
        ok_ = read();
    return ok_;
}

bool TKeyReader::Integer(const QString& name, int& value) {
    return Step([&] {
        // The type is checked first, so a missing or mistyped value fails the chain and leaves
        // value untouched instead of raising from ReadInteger.
        if (registry_.GetDataType(name) != TRegDataType::Integer)
            return false;
        value = registry_.ReadInteger(name);
        return true;
    });
}

bool TKeyReader::Bool(const QString& name, bool& value) {
    return Step([&] {
        if (registry_.GetDataType(name) != TRegDataType::Integer)
            return false;
        value = registry_.ReadBool(name);
        return true;
    });
}

bool TKeyReader::String(const QString& name, QString& value) {
    return Step([&] {
        // A missing string reads as empty and counts as success; only a value of another type
        // fails.
        switch (registry_.GetDataType(name)) {
        case TRegDataType::None:
            value.clear();
            return true;
        case TRegDataType::String:
            value = registry_.ReadString(name);
            return true;
        default:
            return false;
        }
    });
}

bool TKeyReader::Binary(const QString& name, QByteArray& value) {
    return Step([&] {
        if (registry_.GetDataType(name) != TRegDataType::Binary)
            return false;
        value = registry_.ReadBinary(name);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// TKeyWriter

TKeyWriter::TKeyWriter(const QString& keyPath) {
    // The key is created with its parents when missing.
    ok_ = registry_.OpenKey(keyPath, true);
}

template <typename Write> bool TKeyWriter::Step(Write write) {
    // write returns nothing, so ok_ reflects only whether the key opened.
    if (ok_)
        write();
    return ok_;
}

bool TKeyWriter::Integer(const QString& name, int value) {
    return Step([&] { registry_.WriteInteger(name, value); });
}

bool TKeyWriter::Bool(const QString& name, bool value) {
    return Step([&] { registry_.WriteBool(name, value); });
}

bool TKeyWriter::String(const QString& name, const QString& value) {
    return Step([&] { registry_.WriteString(name, value); });
}

bool TKeyWriter::Binary(const QString& name, const QByteArray& value) {
    return Step([&] { registry_.WriteBinary(name, value); });
}

// ---------------------------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const QString& keyPath) : path_(keyPath) {
    // Opens the base key, creating it if missing; each later call reopens its own section anyway.
    registry_.OpenKey(path_, true);
}

// An empty section means the base key itself, and with an empty base path the section alone is
// resolved below the root names. The key is created if missing, even for a read.
bool TRegIniFile::OpenSection(const QString& section) {
    if (section.isEmpty())
        return registry_.OpenKey(path_, true);
    return registry_.OpenKey(path_.isEmpty() ? section : path_ + u'\\' + section, true);
}

int TRegIniFile::ReadInteger(const QString& section, const QString& name, int defaultValue) {
    if (!OpenSection(section))
        return defaultValue;
    switch (registry_.GetDataType(name)) {
    case TRegDataType::Integer:
        return registry_.ReadInteger(name);
    case TRegDataType::String: {
        bool ok = false;
        // A string value is also read as a decimal integer: "42" gives 42, while "4x" gives the
        // default.
        const int value = registry_.ReadString(name).toInt(&ok, 10);
        return ok ? value : defaultValue;
    }
    default:
        return defaultValue;
    }
}

void TRegIniFile::WriteInteger(const QString& section, const QString& name, int value) {
    if (!OpenSection(section))
        return;
    // An existing string value stays a string, so writing 7 over "42" stores "7"; otherwise an
    // integer is written.
    if (registry_.GetDataType(name) == TRegDataType::String)
        registry_.WriteString(name, QString::number(value));
    else
        registry_.WriteInteger(name, value);
}

bool TRegIniFile::ReadBool(const QString& section, const QString& name, bool defaultValue) {
    // The default maps to 1 or 0, so a missing value gives it back, and any non-zero stored
    // integer reads as true.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const QString& section, const QString& name, bool value) {
    WriteInteger(section, name, value ? 1 : 0);
}

QString TRegIniFile::ReadString(const QString& section, const QString& name,
                                const QString& defaultValue) {
    // Only a string value is returned; an integer stored under the name yields the default.
    if (!OpenSection(section) || registry_.GetDataType(name) != TRegDataType::String)
        return defaultValue;
    return registry_.ReadString(name);
}

void TRegIniFile::WriteString(const QString& section, const QString& name, const QString& value) {
    if (OpenSection(section))
        registry_.WriteString(name, value);
}

void TRegIniFile::DeleteKey(const QString& section, const QString& name) {
    // Removes the named value, not a key.
    if (OpenSection(section))
        registry_.DeleteValue(name);
}

void TRegIniFile::EraseSection(const QString& section) {
    // Removes the section's key with all its values and subkeys; an empty section removes the base
    // key.
    if (section.isEmpty())
        registry_.DeleteKey(path_);
    else
        registry_.DeleteKey(path_.isEmpty() ? section : path_ + u'\\' + section);
}

} // namespace gf
