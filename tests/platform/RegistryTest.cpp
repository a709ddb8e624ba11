// The settings store: typed values that survive a fresh read of the file, key and value names of
// any shape, the two reading styles and their rules at missing or mistyped values, and files
// that are damaged or edited by hand.
#include "platform/Registry.h"

#include "platform/TempRegistry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace gf {
namespace {

// Each test gets its own store_. Its FileName, ReadFile, WriteFile and Reload let the tests reach
// the store's file and force a fresh read of it.
class RegistryTest : public ::testing::Test {
protected:
    test::TempRegistry store_;
};

// Each byte value from 0 to 255 once, in order, so a binary round trip covers NUL, control and
// high bytes.
QByteArray AllBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

TEST_F(RegistryTest, FileLivesInTheConfigFolderUnderTheCompanyName) {
    // The store file sits under a folder named after the company, with a fixed file name, and it
    // exists on disk once a value has been written through TRegistry.
    EXPECT_TRUE(store_.FileName().endsWith(QStringLiteral("/Vantrel/GLFG1999.gfreg")))
        << store_.FileName().toStdString();
    {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKey(QStringLiteral("New Image"), true));
        registry.WriteInteger(QStringLiteral("Width"), 1);
    }
    EXPECT_TRUE(QFile::exists(store_.FileName()));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeInAFreshReadOfTheFile) {
    // Characters a text format usually has to escape: quotes, backslash, newline, tab, a control
    // character, the %v and %k markers, and the @ ; # [ ] that begin other kinds of line.
    const QString text =
        QStringLiteral("Ä \"quoted\" back\\slash\nnew line\ttab \x01 %v%k @ ;#[x]");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Drawing Area"), true));
        registry.WriteInteger(QStringLiteral("CharaWidth"), 48);
        registry.WriteInteger(QStringLiteral("Negative"), -123456789);
        registry.WriteInteger(QStringLiteral("Max"), 0x7FFFFFFF);
        // qint32(0x80000000u) is the smallest int32, so both ends of the range are written.
        registry.WriteInteger(QStringLiteral("Min"), qint32(0x80000000u));
        registry.WriteBool(QStringLiteral("MainGrid"), true);
        registry.WriteString(QStringLiteral("Digits"), QStringLiteral("64"));
        registry.WriteString(QStringLiteral("Text"), text);
        registry.WriteString(QStringLiteral("Empty"), QString());
        registry.WriteBinary(QStringLiteral("Bytes"), AllBytes());
        registry.WriteBinary(QStringLiteral("NoBytes"), QByteArray());
    }
    // Everything below reads the file after a reload, not what was just written.
    store_.Reload();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Drawing Area"), false));
    struct Case {
        const char* name;
        TRegDataType type;
    };
    // A bool is stored as Integer and digits written as text stay String. An empty string and an
    // empty binary keep their types, and a missing name reports None.
    const Case cases[] = {
        {"CharaWidth", TRegDataType::Integer}, {"Negative", TRegDataType::Integer},
        {"Max", TRegDataType::Integer},        {"Min", TRegDataType::Integer},
        {"MainGrid", TRegDataType::Integer},   {"Digits", TRegDataType::String},
        {"Text", TRegDataType::String},        {"Empty", TRegDataType::String},
        {"Bytes", TRegDataType::Binary},       {"NoBytes", TRegDataType::Binary},
        {"Missing", TRegDataType::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.GetDataType(QString::fromLatin1(c.name)), c.type) << c.name;
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("CharaWidth")), 48);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Negative")), -123456789);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Max")), 0x7FFFFFFF);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Min")), qint32(0x80000000u));
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("MainGrid")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Digits")), QStringLiteral("64"));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Text")), text);
    EXPECT_EQ(registry.ReadString(QStringLiteral("Empty")), QString());
    EXPECT_EQ(registry.ReadBinary(QStringLiteral("Bytes")), AllBytes());
    EXPECT_EQ(registry.ReadBinary(QStringLiteral("NoBytes")), QByteArray());
    // Sizes: an integer reports 4, the two-character "64" reports 6, 256 bytes report 256 and a
    // missing value reports -1.
    EXPECT_EQ(registry.GetDataSize(QStringLiteral("CharaWidth")), 4);
    EXPECT_EQ(registry.GetDataSize(QStringLiteral("Digits")), 6);
    EXPECT_EQ(registry.GetDataSize(QStringLiteral("Bytes")), 256);
    EXPECT_EQ(registry.GetDataSize(QStringLiteral("Missing")), -1);
}

TEST_F(RegistryTest, AnyKeyOrValueNameSurvivesAFreshRead) {
    // Names that collide with the file's syntax or with the store's internal markers.
    const QStringList keyNames = {
        QStringLiteral("Recent File List"),
        QStringLiteral("a/b"),
        QStringLiteral("50%"),
        QStringLiteral("%k"),
        QStringLiteral("%v"),
        QStringLiteral("%2F"),
        QStringLiteral("[x]"),
        QStringLiteral(" pad "),
        QStringLiteral("\"q\""),
        QStringLiteral("line\nbreak"),
        QStringLiteral("Ünï"),
        QStringLiteral("@"),
        QStringLiteral(";comment"),
        QString(QChar(0xD800)),
    };
    // Value names add the empty name, a backslash, an equals sign and State1. State1 is also made
    // a subkey of the root below.
    QStringList valueNames = keyNames;
    valueNames << QString() << QStringLiteral("back\\slash") << QStringLiteral("=")
               << QStringLiteral("State1");
    {
        TRegistry registry;
        for (const QString& key : keyNames) {
            // Backslash separates key levels, so each key name, slashes and %2F included, must
            // come back as a single child of Names.
            ASSERT_TRUE(registry.OpenKey(QStringLiteral("Names\\") + key, true));
            for (const QString& value : valueNames)
                registry.WriteString(value, key + u'|' + value);
        }
        // A subkey and a value of the same name live side by side.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("State1"), true));
        registry.WriteInteger(QStringLiteral("CharaWidth"), 40);
        // Back at the root key, the integer value State1 is written beside the subkey State1.
        registry.CloseKey();
        registry.WriteInteger(QStringLiteral("State1"), 7);
    }
    store_.Reload();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Names"), false));
    // Both sides are sorted, since listing order is not checked.
    QStringList listed = registry.GetKeyNames();
    listed.sort();
    QStringList expected = keyNames;
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const QString& key : keyNames) {
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Names\\") + key, false)) << key.toStdString();
        QStringList values = registry.GetValueNames();
        values.sort();
        QStringList expectedValues = valueNames;
        expectedValues.sort();
        EXPECT_EQ(values, expectedValues) << key.toStdString();
        for (const QString& value : valueNames)
            EXPECT_EQ(registry.ReadString(value), key + u'|' + value)
                << key.toStdString() << " / " << value.toStdString();
        // No leaf has subkeys, so none of the names was split into levels.
        EXPECT_TRUE(registry.GetKeyNames().isEmpty());
    }
    registry.CloseKey();
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("State1")), 7);
    // Deleting the value State1 leaves the subkey State1 and its CharaWidth untouched.
    ASSERT_TRUE(registry.DeleteValue(QStringLiteral("State1")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("State1")));
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("State1"), false));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("CharaWidth")), 40);
}

TEST_F(RegistryTest, KeysExistOnlyWhenCreatedAndMayBeEmpty) {
    {
        TRegistry registry;
        // A fresh store has not even the root key. Opening without create fails and leaves the
        // current path at the root.
        EXPECT_FALSE(registry.KeyExists(QString()));
        EXPECT_FALSE(registry.OpenKey(QStringLiteral("State3"), false));
        EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software\\Vantrel\\GLFG1999"));
        EXPECT_FALSE(registry.KeyExists(QStringLiteral("State3")));
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("State3"), true));
        EXPECT_EQ(registry.CurrentPath(), QStringLiteral("Software\\Vantrel\\GLFG1999\\State3"));
        // A leading backslash makes the path start at the top of the store rather than at the
        // current key, as the KeyExists checks below show.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Other\\Deep\\Key"), true));
    }
    store_.Reload();
    TRegistry registry;
    // Creating a key creates its parents; empty keys are kept.
    EXPECT_TRUE(registry.KeyExists(QString()));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\Software\\Vantrel")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("State3")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\Software\\Other\\Deep")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\Software\\Other\\Deep\\Key")));
    EXPECT_TRUE(registry.OpenKey(QStringLiteral("State3"), false));
    EXPECT_TRUE(registry.GetValueNames().isEmpty());

    // Deleting a key takes everything below it, and nothing beside it.
    EXPECT_TRUE(registry.DeleteKey(QStringLiteral("\\Software\\Other")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\Other\\Deep\\Key")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\Software\\Other")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\Software")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("State3")));
    // A second delete of the same key fails, and the top of the store itself cannot be deleted.
    EXPECT_FALSE(registry.DeleteKey(QStringLiteral("\\Software\\Other")));
    EXPECT_FALSE(registry.DeleteKey(QStringLiteral("\\")));
}

TEST_F(RegistryTest, StrictReadsThrowOnMissingOrMistypedValues) {
    TRegistry registry;
    registry.WriteString(QStringLiteral("Text"), QStringLiteral("7"));
    registry.WriteInteger(QStringLiteral("Number"), 7);
    // Strict reads throw ERegistryException. A missing value and a wrong type give different
    // messages, each naming the method and the value.
    try {
        registry.ReadInteger(QStringLiteral("Width"));
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "TRegistry.ReadInteger: Failed to get data for 'Width'");
    }
    try {
        registry.ReadInteger(QStringLiteral("Text"));
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "TRegistry.ReadInteger: Invalid data type for 'Text'");
    }
    // No conversion between types: an integer is not a string, a missing string is not empty, and
    // text is neither a bool nor binary.
    EXPECT_THROW(registry.ReadString(QStringLiteral("Number")), ERegistryException);
    EXPECT_THROW(registry.ReadString(QStringLiteral("Missing")), ERegistryException);
    EXPECT_THROW(registry.ReadBool(QStringLiteral("Text")), ERegistryException);
    EXPECT_THROW(registry.ReadBinary(QStringLiteral("Text")), ERegistryException);
    // Writing replaces a value of another type.
    registry.WriteBinary(QStringLiteral("Number"), QByteArray("\x01", 1));
    // WriteBinary over an integer value changes its type rather than failing.
    EXPECT_EQ(registry.GetDataType(QStringLiteral("Number")), TRegDataType::Binary);
}

TEST_F(RegistryTest, BooleansAreIntegersAndAnyNonZeroIsTrue) {
    TRegistry registry;
    // Any non-zero integer reads as true, including -1 and 0x10000, which has no bits set in its
    // low 16.
    for (const int stored : {0, 1, 2, -1, 0x10000}) {
        registry.WriteInteger(QStringLiteral("Flag"), stored);
        EXPECT_EQ(registry.ReadBool(QStringLiteral("Flag")), stored != 0) << stored;
    }
    // WriteBool stores exactly 1 or 0.
    registry.WriteBool(QStringLiteral("Flag"), true);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Flag")), 1);
    registry.WriteBool(QStringLiteral("Flag"), false);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Flag")), 0);
}

// The "New Image" settings as their dialog reads them.
struct NewImage {
    // These defaults stay for every field the reader does not reach.
    int width = 256;
    int height = 256;
    bool type = false;
    bool copyPalette = false;
    bool operator==(const NewImage&) const = default;
};

// The && chain skips later reads once one fails, and a failed read leaves its field at the
// default, as the Height-as-text case shows.
NewImage ReadNewImage() {
    NewImage n;
    // The reader does not create New Image when it is missing, as a later test checks.
    TKeyReader r(QStringLiteral("New Image"));
    r.Integer(QStringLiteral("Width"), n.width) && r.Integer(QStringLiteral("Height"), n.height) &&
        r.Bool(QStringLiteral("Type"), n.type) &&
        r.Bool(QStringLiteral("CopyPalette"), n.copyPalette);
    return n;
}

TEST_F(RegistryTest, KeyStyleReadingStopsAtTheFirstMissingOrMistypedValue) {
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> fill;
        NewImage expected;
    };
    // Once a read fails, later values stay at their defaults even when present. In the
    // Height-missing case, Type and CopyPalette are written true but read back false.
    const Case cases[] = {
        {"all present",
         [](TRegistry& r) {
             r.WriteInteger(QStringLiteral("Width"), 32);
             r.WriteInteger(QStringLiteral("Height"), 48);
             r.WriteBool(QStringLiteral("Type"), true);
             r.WriteBool(QStringLiteral("CopyPalette"), true);
         },
         {32, 48, true, true}},
        {"only Width",
         [](TRegistry& r) { r.WriteInteger(QStringLiteral("Width"), 100); },
         {100, 256, false, false}},
        {"Height missing, later values present",
         [](TRegistry& r) {
             r.WriteInteger(QStringLiteral("Width"), 100);
             r.WriteBool(QStringLiteral("Type"), true);
             r.WriteBool(QStringLiteral("CopyPalette"), true);
         },
         {100, 256, false, false}},
        {"Height stored as text",
         [](TRegistry& r) {
             r.WriteInteger(QStringLiteral("Width"), 100);
             r.WriteString(QStringLiteral("Height"), QStringLiteral("64"));
             r.WriteBool(QStringLiteral("Type"), true);
         },
         {100, 256, false, false}},
        {"Type stored as binary",
         [](TRegistry& r) {
             r.WriteInteger(QStringLiteral("Width"), 100);
             r.WriteInteger(QStringLiteral("Height"), 50);
             // A four-byte binary is not taken as a bool: Width and Height are already read, Type
             // fails and CopyPalette is never reached.
             r.WriteBinary(QStringLiteral("Type"), QByteArray(4, '\1'));
             r.WriteBool(QStringLiteral("CopyPalette"), true);
         },
         {100, 50, false, false}},
        {"empty key", [](TRegistry&) {}, {}},
    };
    for (const Case& c : cases) {
        {
            TRegistry registry;
            // The key is cleared so each case starts empty. The result is ignored, since the first
            // case has no key to delete.
            registry.DeleteKey(QStringLiteral("New Image"));
            ASSERT_TRUE(registry.OpenKey(QStringLiteral("New Image"), true));
            c.fill(registry);
        }
        EXPECT_EQ(ReadNewImage(), c.expected) << c.what;
    }
}

TEST_F(RegistryTest, KeyStyleReaderNeverCreatesTheKeyAndReadsMissingStringsAsEmpty) {
    // With no key at all, every field keeps its default.
    NewImage n = ReadNewImage();
    EXPECT_EQ(n, NewImage{});
    TKeyReader missing(QStringLiteral("New Image"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(TRegistry().KeyExists(QStringLiteral("New Image")));

    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Load Palette"), true));
        registry.WriteInteger(QStringLiteral("LoadType"), 2);
        registry.WriteBool(QStringLiteral("Option1"), true);
    }
    QString fileName = QStringLiteral("default");
    int loadType = 0;
    bool option1 = false;
    TKeyReader r(QStringLiteral("Load Palette"));
    // A missing string is not a failure: it reads as empty and the reader goes on, unlike a
    // missing integer.
    EXPECT_TRUE(r.String(QStringLiteral("FileName"), fileName));
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_TRUE(r.Integer(QStringLiteral("LoadType"), loadType));
    EXPECT_TRUE(r.Bool(QStringLiteral("Option1"), option1));
    EXPECT_EQ(loadType, 2);
    EXPECT_TRUE(option1);
    // A string where a number belongs ends the reading, also for calls not chained with &&.
    QString text = QStringLiteral("keep");
    // LoadType holds an integer, so the string read fails and keeps the target. From then on even
    // the valid Option1 read returns false, and Ok reports the stop.
    EXPECT_FALSE(r.String(QStringLiteral("LoadType"), text));
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_FALSE(r.Bool(QStringLiteral("Option1"), option1));
    EXPECT_FALSE(r.Ok());
}

TEST_F(RegistryTest, KeyStyleWriterCreatesTheKeyAndWritesInOrder) {
    {
        TKeyWriter w(QStringLiteral("Draw Text"));
        // Each write returns true, so the whole chain runs, and the first write creates the key.
        EXPECT_TRUE(w.String(QStringLiteral("FontName"), QStringLiteral("Sans")) &&
                    w.Integer(QStringLiteral("FontSize"), 12) &&
                    w.Bool(QStringLiteral("FontBold"), true) &&
                    w.Binary(QStringLiteral("Blob"), QByteArray("ab")));
    }
    store_.Reload();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Draw Text"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("FontName")), QStringLiteral("Sans"));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("FontSize")), 12);
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("FontBold")));
    EXPECT_EQ(registry.ReadBinary(QStringLiteral("Blob")), QByteArray("ab"));
}

TEST_F(RegistryTest, IniStyleReadsIntegersStoredAsText) {
    struct Case {
        QString stored;
        int expected;
    };
    // Text holding an int with blanks around it is parsed. Anything else gives the default 32:
    // letters, empty text, a hex prefix, a value beyond 32 bits or a trailing unit.
    const Case cases[] = {
        {QStringLiteral("64"), 64},
        {QStringLiteral("-5"), -5},
        {QStringLiteral(" 12 "), 12},
        {QStringLiteral("abc"), 32},
        {QString(), 32},
        {QStringLiteral("0x40"), 32},
        {QStringLiteral("99999999999"), 32},
        {QStringLiteral("64px"), 32},
    };
    for (const Case& c : cases) {
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKey(QStringLiteral("State1"), true));
            registry.WriteString(QStringLiteral("CharaWidth"), c.stored);
        }
        // A new TRegIniFile for each case, after the writing TRegistry is gone.
        TRegIniFile ini;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("State1"), QStringLiteral("CharaWidth"), 32),
                  c.expected)
            << c.stored.toStdString();
    }
}

TEST_F(RegistryTest, IniStyleGivesDefaultsForMissingOrUnusableValuesAndCreatesTheSection) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("State2"), true));
        registry.WriteBinary(QStringLiteral("CharaWidth"), QByteArray(4, '\0'));
        registry.WriteInteger(QStringLiteral("ZoomSize"), 6);
        registry.WriteInteger(QStringLiteral("UseHalfCursor"), 5);
    }
    TRegIniFile ini;
    // A four-byte binary is not read as an integer, so the default wins.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("CharaWidth"), 32), 32);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("ZoomSize"), 8), 6);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State2"), QStringLiteral("GridWidth"), 16), 16);
    // Integer 5 reads as true, as with ReadBool above.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("State2"), QStringLiteral("UseHalfCursor"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("State2"), QStringLiteral("Missing"), true));
    // ReadString gives the default for an integer value rather than its digits.
    EXPECT_EQ(ini.ReadString(QStringLiteral("State2"), QStringLiteral("ZoomSize"),
                             QStringLiteral("dflt")),
              QStringLiteral("dflt"));

    // A never-saved slot reads its defaults and its key exists afterwards, empty.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State3"), QStringLiteral("CharaZoom"), 1), 1);
    // The ini read of State3 left that key behind, holding no values.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("State3"), false));
    EXPECT_TRUE(registry.GetValueNames().isEmpty());
}

TEST_F(RegistryTest, IniStyleWritesIntegersOverTextAsText) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("State1"), true));
        registry.WriteString(QStringLiteral("CharaWidth"), QStringLiteral("64"));
    }
    {
        TRegIniFile ini;
        // CharaWidth already holds text, so 77 is written as the string "77". CharaHeight is new
        // and becomes an integer.
        ini.WriteInteger(QStringLiteral("State1"), QStringLiteral("CharaWidth"), 77);
        ini.WriteInteger(QStringLiteral("State1"), QStringLiteral("CharaHeight"), 78);
        // The bool goes in as the integer 1.
        ini.WriteBool(QStringLiteral("State1"), QStringLiteral("CursorNormal"), true);
        // Section "" is the ini file's own key: here the root key.
        ini.WriteString(QString(), QStringLiteral("BackUpFolder"), QStringLiteral("/tmp/b"));
        ini.WriteInteger(QString(), QStringLiteral("IntegratorWidth"), 180);
    }
    store_.Reload();
    TRegistry registry;
    EXPECT_EQ(registry.ReadString(QStringLiteral("BackUpFolder")), QStringLiteral("/tmp/b"));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("IntegratorWidth")), 180);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("State1"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("CharaWidth")), QStringLiteral("77"));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("CharaHeight")), 78);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("CursorNormal")), 1);
    TRegIniFile ini;
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("BackUpFolder"), QString()),
              QStringLiteral("/tmp/b"));
    // The ini reader turns the text "77" back into 77.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("State1"), QStringLiteral("CharaWidth"), 0), 77);
}

TEST_F(RegistryTest, HandEditedFileKeepsWhatItCanReadAndDropsTheRest) {
    // Each line the parser cannot take is dropped on its own, and the keys and values around it
    // still load.
    store_.WriteFile(QByteArray(
        "\xEF\xBB\xBF; edited by hand\r\n"
        "\"Orphan\"=dword:00000001\r\n" // before any key: dropped
        "  [Software\\Vantrel\\GLFG1999\\New Image]  \r\n"
        "\"Width\" = dword:40\r\n"       // short hex and blanks are fine
        "\"Height\"=dword:xyz\r\n"       // not a number: dropped
        "\"Type\"=dword:000000001\r\n"   // nine digits: dropped
        "\"Name\"=\"unterminated\r\n"    // dropped
        "\"Esc\"=\"bad \\q escape\"\r\n" // dropped
        "\"Good\"=\"a\\\"b\\\\c\\x41\"\r\n"
        "\"Bytes\"=hex:2c, 0,FF\r\n"
        "\"BadBytes\"=hex:2c,zz\r\n"  // dropped
        "\"Trailing\"=\"x\" junk\r\n" // dropped
        "\"Kind\"=hex(2):00\r\n"      // unknown type: dropped
        "garbage line\r\n"
        "[Software\\Vantrel\\GLFG1999\\Broken\r\n" // broken header: its values are dropped
        "\"Lost\"=dword:00000001\r\n"
        "[\\\\Software\\\\Vantrel\\GLFG1999\\Recent File List]\r\n" // doubled separators
        "\"File1\"=\"/home/ann/a.bmp\"\r\n"
        "@=\"default\"\r\n"));
    TRegistry registry;
    // Lines before the first header are dropped, yet the headers still make the root key exist.
    EXPECT_TRUE(registry.KeyExists(QString()));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("Orphan")));
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("New Image"), false));
    QStringList names = registry.GetValueNames();
    names.sort();
    // Of the New Image lines, only three survive.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bytes"), QStringLiteral("Good"),
                                  QStringLiteral("Width")}));
    // dword digits are hex: 40 reads as 64.
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Width")), 64);
    // The escapes for quote, backslash and \x41 turn into a quote, a backslash and A.
    EXPECT_EQ(registry.ReadString(QStringLiteral("Good")), QStringLiteral("a\"b\\cA"));
    // Byte lists accept one-digit and blank-padded entries in either letter case: 2c, 0 and FF
    // give 2C 00 FF.
    EXPECT_EQ(registry.ReadBinary(QStringLiteral("Bytes")), QByteArray("\x2c\x00\xff", 3));
    // A header without its closing bracket creates no key, and the values under it are lost.
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("Broken")));
    // Doubled backslashes in a header collapse into the same key path.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Recent File List"), false));
    EXPECT_EQ(registry.ReadString(QStringLiteral("File1")), QStringLiteral("/home/ann/a.bmp"));
    // @ names the value with the empty name.
    EXPECT_EQ(registry.ReadString(QString()), QStringLiteral("default"));
}

TEST_F(RegistryTest, RandomBytesReadAsNoSettingsAndTheStoreStaysUsable) {
    // A fixed seed, so every run feeds the same bytes.
    std::mt19937 random(1999);
    for (const int size : {1, 100, 4096, 65536}) {
        QByteArray garbage(size, '\0');
        for (char& byte : garbage)
            byte = char(random());
        store_.Reload();
        store_.WriteFile(garbage);
        {
            TRegistry registry;
            // Garbage yields no keys. The strict read throws, the key-style reader keeps its
            // defaults and the ini reader returns its default.
            EXPECT_FALSE(registry.KeyExists(QStringLiteral("New Image"))) << size;
            EXPECT_THROW(registry.ReadInteger(QStringLiteral("IntegratorWidth")),
                         ERegistryException);
            EXPECT_EQ(ReadNewImage(), NewImage{});
            TRegIniFile ini;
            EXPECT_EQ(ini.ReadInteger(QStringLiteral("State1"), QStringLiteral("ZoomSize"), 8), 8);
            // A write over the garbage file must then survive a reload.
            registry.WriteInteger(QStringLiteral("IntegratorWidth"), 200);
        }
        store_.Reload();
        EXPECT_EQ(TRegistry().ReadInteger(QStringLiteral("IntegratorWidth")), 200) << size;
    }
}

TEST_F(RegistryTest, DamagedCopiesOfAValidFileNeverBreakTheReader) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Drawing Area"), true));
        registry.WriteInteger(QStringLiteral("CharaWidth"), 32);
        registry.WriteString(QStringLiteral("Name"), QStringLiteral("x\"y\\z\n"));
        registry.WriteBinary(QStringLiteral("Blob"), AllBytes());
        // Key a/b with a child %k, holding an empty-named value, so damage can hit the escaped
        // parts of the file.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("a/b\\%k"), true));
        registry.WriteString(QString(), QStringLiteral("v"));
    }
    // The raw bytes of the valid file, used as the base for each damaged copy.
    const QByteArray valid = store_.ReadFile();
    ASSERT_FALSE(valid.isEmpty());
    // Truncations and byte flips, each read through a file name QSettings has not cached.
    QTemporaryDir dir;
    std::mt19937 random(44);
    for (int i = 0; i < 300; ++i) {
        QByteArray damaged = valid;
        // Even rounds cut the file at a random length shorter than it. Odd rounds overwrite four
        // random positions with random bytes.
        if (i % 2 == 0) {
            damaged.truncate(qsizetype(random() % valid.size()));
        } else {
            for (int flips = 0; flips < 4; ++flips)
                damaged[qsizetype(random() % valid.size())] = char(random());
        }
        const QString name = dir.path() + QStringLiteral("/f%1.gfreg").arg(i);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        // Opened with the store's own QSettings format, so its parser meets the damaged bytes.
        QSettings settings(name, RegistryFormat());
        // Every key the parser produced is read once.
        for (const QString& key : settings.allKeys())
            (void)settings.value(key);
        // For each of the 300 copies, the parser reports no format error.
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
}

} // namespace
} // namespace gf
