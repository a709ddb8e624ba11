/*
 * Finds a program file in the build layout first, then in the installed layout, relative to the
 * program's own folder.
 */
#include "platform/InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace gf {

QString FindProgramFile(const QString& programDir, const QString& besideProgram,
                        const QString& installed) {
    const QDir dir(programDir);
    // The first candidate that exists wins. When neither exists, the path beside the program is
    // returned anyway, so callers always get a path even if it is missing.
    for (const QString& candidate :
         {dir.filePath(besideProgram), dir.filePath(QStringLiteral("../") + installed)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    return QDir::cleanPath(dir.absoluteFilePath(besideProgram));
}

QString ManualFile() {
    return FindProgramFile(QCoreApplication::applicationDirPath(),
                           QStringLiteral("docs/index.html"),
                           QStringLiteral("share/glyphforge/docs/index.html"));
}

} // namespace gf
