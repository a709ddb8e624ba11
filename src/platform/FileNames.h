#pragma once
// File names between the file system and the windows. On Linux a name is a string of bytes that
// need not be UTF-8, while Qt keeps text as UTF-16; QFile::decodeName turns bytes that are not
// UTF-8 into replacement characters, and such a name no longer opens its file. Here every byte
// that is not part of a UTF-8 sequence is kept in the QString as a lone surrogate U+DC80..U+DCFF,
// which FileNameBytes turns back into that byte: every name the file system holds survives the
// round trip exactly. Names that are valid UTF-8 decode as QFile::decodeName decodes them.
//
// Such a QString is a key for the file, not text to show: DisplayFileName gives the shown form
// (replacement characters for the kept bytes), which must never be used to open the file.
#include <QString>
#include <QUrl>

#include <string>

namespace gf {

QString FileNameFromBytes(const std::string& bytes);
std::string FileNameBytes(const QString& name);
// The name as shown to the user: kept bytes appear as U+FFFD.
QString DisplayFileName(const QString& name);
// The shown form cut to at most maxChars characters for a message: the start and the end stay
// (the extension is often what tells files apart), "…" stands for the middle.
QString MessageFileName(const QString& name, qsizetype maxChars = 120);

// The local file a URL names (a dropped file), its percent-encoded bytes kept as they are, which
// QUrl::toLocalFile would turn into replacement characters.
QString FileNameFromUrl(const QUrl& url);

// A form of the name that is always valid text, for settings files: the name itself when its
// bytes are UTF-8, else a "file://" URL with every byte outside printable ASCII percent-encoded.
// Stored names are absolute paths, so the URL form cannot be mistaken for a name.
QString StoredFileName(const QString& name);
QString FileNameFromStored(const QString& stored);

} // namespace gf
