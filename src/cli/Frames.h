#pragma once
// glyphforge-cli frames: frames cut from a sheet of cells, written as numbered BMP files or one
// animated GIF with the editor's frame rendering and writers.
#include <string>
#include <vector>

namespace gf {

// args are the words after "frames"; returns the exit status (0, 1 file failure, 2 usage).
int FramesCommand(const std::vector<std::string>& args);

} // namespace gf
