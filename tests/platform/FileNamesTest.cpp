// File names kept as the bytes the file system holds.
#include "platform/FileNames.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace gf;

TEST(FileNamesTest, EveryByteStringSurvivesTheRoundTrip) {
    const std::string cases[] = {
        "/plain/name.bmp",
        "/art/\xe6\x97\xa5\xe6\x9c\xac.bmp", // valid UTF-8
        "/art/caf\xe9.bmp",                  // Latin-1 byte
        "/art/\xff\xfe\x80.bmp",             // bytes that start nothing
        "/art/\xe6\x97.bmp",                 // a cut sequence
        "/art/\xed\xb2\x80.bmp",             // an encoded surrogate
        "/art/\xc0\xaf.bmp",                 // an overlong slash
        "/art/\xf0\x9f\x8e\xa8\xff.bmp",     // a character beyond the BMP, then a stray byte
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        const QString name = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameBytes(name), bytes);
        EXPECT_EQ(FileNameFromStored(StoredFileName(name)), name);
        EXPECT_FALSE(StoredFileName(name).toUtf8().contains("\xef\xbf\xbd"));
    }
    // Valid names decode as Qt decodes them and are stored as they are.
    EXPECT_EQ(FileNameFromBytes(cases[1]), QFile::decodeName(QByteArray::fromStdString(cases[1])));
    EXPECT_EQ(StoredFileName(FileNameFromBytes(cases[1])), FileNameFromBytes(cases[1]));
    // The shown form has a replacement character for each kept byte.
    EXPECT_EQ(DisplayFileName(FileNameFromBytes(cases[3])),
              QString::fromUtf8("/art/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.bmp"));
}

TEST(FileNamesTest, DroppedUrlsKeepTheirBytes) {
    EXPECT_EQ(FileNameBytes(FileNameFromUrl(QUrl(QStringLiteral("file:///art/h%E9ros%20x.bmp")))),
              "/art/h\xe9ros x.bmp");
    EXPECT_EQ(FileNameFromUrl(QUrl::fromLocalFile(QStringLiteral("/art/caf\u00e9.bmp"))),
              QStringLiteral("/art/caf\u00e9.bmp"));
}

// A message shows at most a set number of characters of a name: its start and its end, with
// surrogate pairs and kept bytes never cut in two.
TEST(FileNamesTest, MessagesShortenLongNames) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two code units
    struct Case {
        const char* what;
        QString name;
        qsizetype max;
        QString expected;
    };
    const QString longName = QString(50, u'a') + QStringLiteral(".bmp");
    const Case cases[] = {
        {"short enough", QStringLiteral("sprite.bmp"), 20, QStringLiteral("sprite.bmp")},
        {"exactly the limit", QString(20, u'x'), 20, QString(20, u'x')},
        {"long", longName, 11, QStringLiteral("aaaaa\u2026a.bmp")},
        {"a pair at the cut", QStringLiteral("ab") + emoji + QStringLiteral("cdefghij"), 7,
         QStringLiteral("ab\u2026hij")},
        {"kept byte shown as a replacement", FileNameFromBytes(std::string(30, 'q') + "\xe9.bmp"),
         11, QStringLiteral("qqqqq\u2026\uFFFD.bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageFileName(c.name, c.max), c.expected);
        EXPECT_LE(MessageFileName(c.name, c.max).size(), c.max);
    }
    // A name of millions of characters costs a message of a hundred or so.
    EXPECT_EQ(MessageFileName(QString(32 * 1024 * 1024, u'n')).size(), 120);
}
