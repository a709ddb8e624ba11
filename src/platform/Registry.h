#pragma once
// The per-user settings store. Settings are organised like a registry: a tree of keys, each
// holding named values of one of three types (32-bit integer, string, binary), all under the
// program's root key "Software\Vantrel\GLFG1999". On Linux the tree lives in one typed text file
// in the XDG config folder (~/.config/Vantrel/GLFG1999.gfreg), read and written through QSettings
// with a format of our own, so a value keeps its type across runs (an integer is never read back
// as text) and the two reading styles below keep their exact rules.
//
// Three ways in:
// - TRegistry: the raw store (open a key, read values that must be there and of the right type,
//   write, delete).
// - TKeyReader / TKeyWriter: key-style access. Values are read in a fixed order and the first
//   missing or mistyped one silently ends the reading, so the rest keep their defaults.
// - TRegIniFile: ini-style access. Every value is read on its own with a default.
//
// Key paths use "\" between key names. A relative path is relative to the program's root key; a
// path that starts with "\" is relative to the top of the user's tree (as in
// "\Software\Other\Key"). Key and value names may hold any character except that a key name
// cannot contain "\"; the empty value name is the key's default value.
#include "formats/Exceptions.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace gf {

// The program's root key, relative to the top of the user's tree.
inline constexpr char kRegistryRootKey[] = "Software\\Vantrel\\GLFG1999";

// A value that is missing or of another type than asked for.
class ERegistryException : public Exception {
public:
    explicit ERegistryException(const std::string& message) : Exception(message) {}
};

enum class TRegDataType { None, Integer, String, Binary };

// The settings file format, registered with QSettings on first use.
QSettings::Format RegistryFormat();
// The file the store lives in (it may not exist yet).
QString RegistryFileName();
// Whether settings can be stored in file: its folder exists or can be made, and a new file can
// be created in it (the store is replaced through a temporary file beside it).
bool CanWriteSettingsFile(const QString& file);

class TRegistry {
public:
    // Starts with the root key as the current key (it is not created by this).
    TRegistry();
    // Writes pending changes to the file.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Makes path the current key. A missing key is created (with its parents) when canCreate is
    // set; otherwise the call fails and the current key stays as it was. "" is the root key.
    bool OpenKey(const QString& path, bool canCreate);
    // Returns to the root key.
    void CloseKey();
    // The current key's path from the top of the user's tree, e.g.
    // "Software\Vantrel\GLFG1999\New Image".
    QString CurrentPath() const;

    bool KeyExists(const QString& path) const;
    // Deletes the key with everything below it. The top of the tree cannot be deleted.
    bool DeleteKey(const QString& path);
    // Names of the current key's subkeys and values, in no particular order.
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    // Values of the current key.
    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;
    // Size of the data in bytes as the registry counts it (an integer is 4 bytes, a string two
    // bytes per UTF-16 unit plus its terminator); -1 when the value is missing.
    int GetDataSize(const QString& name) const;

    // These throw ERegistryException when the value is missing or of another type. A boolean is
    // an integer; any non-zero number reads as true.
    qint32 ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;
    QByteArray ReadBinary(const QString& name) const;

    // Writing creates the current key if it is missing and replaces a value of any type.
    void WriteInteger(const QString& name, qint32 value);
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);
    void WriteBinary(const QString& name, const QByteArray& value);
    bool DeleteValue(const QString& name);

    // Writes pending changes now; false when the file could not be written.
    bool Flush();

private:
    QString ValueKey(const QString& name) const;
    void EnsureCurrentKey();
    [[noreturn]] void Fail(const char* operation, const QString& name, bool missing) const;
    void ExpectType(const char* operation, const QString& name, TRegDataType type) const;

    std::unique_ptr<QSettings> settings_;
    QStringList current_; // key names from the top of the tree
};

// Key-style reading: opens the key without creating it, then reads values in the caller's order.
// The first missing or mistyped value ends the reading: it and every later value keep what the
// caller put in them. A missing string value reads as empty and does not end the reading. Every
// call returns whether the reading is still going, so calls chain with &&:
//     TKeyReader r("New Image");
//     r.Integer("Width", width) && r.Integer("Height", height) && r.Bool("Type", is16);
class TKeyReader {
public:
    explicit TKeyReader(const QString& keyPath);
    // Whether the key was there.
    bool IsOpen() const { return open_; }
    // Whether every read so far succeeded (false when the key is missing).
    bool Ok() const { return ok_; }

    bool Integer(const QString& name, int& value);
    bool Bool(const QString& name, bool& value);
    bool String(const QString& name, QString& value);
    bool Binary(const QString& name, QByteArray& value);

private:
    template <typename Read> bool Step(Read read);

    TRegistry registry_;
    bool open_ = false;
    bool ok_ = false;
};

// Key-style writing: opens the key, creating it if needed, and writes values in order; a failure
// ends the writing silently (every later call does nothing and returns false).
class TKeyWriter {
public:
    explicit TKeyWriter(const QString& keyPath);
    bool Ok() const { return ok_; }

    bool Integer(const QString& name, int value);
    bool Bool(const QString& name, bool value);
    bool String(const QString& name, const QString& value);
    bool Binary(const QString& name, const QByteArray& value);

private:
    template <typename Write> bool Step(Write write);

    TRegistry registry_;
    bool ok_ = false;
};

// Ini-style access to a key (created when missing) whose subkeys are the sections; the section ""
// is the key itself. Reading a section creates its key. Every value is read on its own: a missing
// or unusable value gives the default. An integer stored as a string value is read as decimal
// text, and an integer written over a string value is written as decimal text.
class TRegIniFile {
public:
    // keyPath is relative to the program's root key; "" is the root key itself.
    explicit TRegIniFile(const QString& keyPath = QString());

    int ReadInteger(const QString& section, const QString& name, int defaultValue);
    void WriteInteger(const QString& section, const QString& name, int value);
    bool ReadBool(const QString& section, const QString& name, bool defaultValue);
    void WriteBool(const QString& section, const QString& name, bool value);
    QString ReadString(const QString& section, const QString& name, const QString& defaultValue);
    void WriteString(const QString& section, const QString& name, const QString& value);
    void DeleteKey(const QString& section, const QString& name);
    void EraseSection(const QString& section);

private:
    bool OpenSection(const QString& section);

    TRegistry registry_;
    QString path_; // the key's path relative to the root key, "" for the root key
};

} // namespace gf
