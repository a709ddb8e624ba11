#pragma once
// glyphforge-cli frames: frames cut from a sheet of cells, written as numbered BMP files or one
// animated GIF with the editor's frame rendering and writers.
#include "formats/ImageIO.h"

#include <string>
#include <vector>

namespace gf {

// args are the words after "frames"; returns the exit status (0, 1 file failure, 2 usage).
// The sheet is read as the editor opens files, through the given import plug-ins too.
int FramesCommand(const std::vector<std::string>& args,
                  const std::vector<ImageImporter*>& importers = {});

} // namespace gf
