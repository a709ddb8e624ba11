#pragma once
// glyphforge-cli remap: a picture moved onto the palette of a palette file (or of another
// picture), as the editor's palette loader installs one with "All is read.".
#include "formats/ImageIO.h"

#include <string>
#include <vector>

namespace gf {

// args are the words after "remap": [--mode keep|nearest|diffuse] [--exclude-system]
// [--keep-zero] PALETTE IN OUT. Returns the exit status (0, 1 file failure, 2 usage).
int RemapCommand(const std::vector<std::string>& args,
                 const std::vector<ImageImporter*>& importers = {});

} // namespace gf
