#pragma once
// glyphforge-cli sheet: cells of a sheet packed into one indexed PNG with a JSON atlas for game
// engines, by the same packing as the animation window's "Save Sheet".
#include "formats/ImageIO.h"

#include <string>
#include <vector>

namespace gf {

// args are the words after "sheet"; returns the exit status (0; 1 for input the sheet cannot be
// made from or a file failure; 2 for words that do not parse).
int SheetCommand(const std::vector<std::string>& args,
                 const std::vector<ImageImporter*>& importers = {});

} // namespace gf
