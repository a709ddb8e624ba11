// The program's own files are found beside it in a build folder and in an installed tree,
// wherever that tree was moved to.
#include "platform/InstallPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gf {
namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(InstallPaths, ManualIsFoundInTheBuildFolderAndInAnInstalledTree) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString beside = QStringLiteral("docs/index.html");
    const QString installed = QStringLiteral("share/glyphforge/docs/index.html");

    // Build folder: the manual beside the program.
    Touch(root.filePath(QStringLiteral("build/docs/index.html")));
    EXPECT_EQ(FindProgramFile(root.filePath(QStringLiteral("build")), beside, installed),
              root.filePath(QStringLiteral("build/docs/index.html")));

    // An installed tree, then the same tree moved to another prefix.
    Touch(root.filePath(QStringLiteral("usr/share/glyphforge/docs/index.html")));
    QDir().mkpath(root.filePath(QStringLiteral("usr/bin")));
    EXPECT_EQ(FindProgramFile(root.filePath(QStringLiteral("usr/bin")), beside, installed),
              root.filePath(QStringLiteral("usr/share/glyphforge/docs/index.html")));
    ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("usr"), QStringLiteral("opt")));
    EXPECT_EQ(FindProgramFile(root.filePath(QStringLiteral("opt/bin")), beside, installed),
              root.filePath(QStringLiteral("opt/share/glyphforge/docs/index.html")));

    // Nowhere: the place beside the program, so a message can name it.
    EXPECT_EQ(FindProgramFile(root.filePath(QStringLiteral("empty")), beside, installed),
              root.filePath(QStringLiteral("empty/docs/index.html")));
}

} // namespace
} // namespace gf
