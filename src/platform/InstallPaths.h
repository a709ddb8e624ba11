#pragma once
// Where the program's own files are: looked up relative to the running program, so a build
// folder, an installed tree and an installed tree moved to another prefix all work.
//
//   build folder:   <dir>/docs/index.html           <dir>/plugins/
//   installed tree: <prefix>/bin/glyphforge
//                   <prefix>/share/glyphforge/docs/  <prefix>/lib/glyphforge/plugins/
#include <QString>

namespace gf {

// The first of programDir/besideProgram and programDir/../installed that exists, as an absolute
// path; programDir/besideProgram when neither does.
QString FindProgramFile(const QString& programDir, const QString& besideProgram,
                        const QString& installed);

// The manual's front page of the running program.
QString ManualFile();

} // namespace gf
