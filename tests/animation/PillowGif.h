#pragma once
// Reads an animated GIF with Pillow, an independent decoder: its palette, and every frame's
// indices and duration, so a test can compare them with what was meant to be written.
#include "support/TestSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace gf::test {

struct PillowGif {
    bool Ok = false;
    std::string Error;
    int Loop = -1;
    std::vector<std::uint8_t> Palette; // 768 bytes, red, green, blue
    struct Frame {
        int Duration = 0;
        int Width = 0, Height = 0;
        std::vector<std::uint8_t> Indices;
    };
    std::vector<Frame> Frames;
};

inline PillowGif ReadGifWithPillow(const std::string& path) {
    PillowGif gif;
    const std::string python = PythonWithPillow();
    if (python.empty()) {
        gif.Error = "no Python with Pillow";
        return gif;
    }
    // Frames after the first keep their indices: the file has one palette.
    const std::string script =
        "import sys\n"
        "from PIL import Image, GifImagePlugin\n"
        "GifImagePlugin.LOADING_STRATEGY = "
        "GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY\n"
        "im = Image.open(sys.argv[1])\n"
        "print(im.info.get('loop', -1), bytes(im.getpalette()[:768]).hex())\n"
        "for i in range(im.n_frames):\n"
        "    im.seek(i)\n"
        "    assert im.mode == 'P', im.mode\n"
        "    print(im.info['duration'], im.size[0], im.size[1], im.tobytes().hex())\n";
    std::string output;
    const int status = RunCommand(python + " -c \"" + script + "\" '" + path + "' 2>&1", &output);
    if (status != 0) {
        gif.Error = output;
        return gif;
    }
    std::istringstream in(output);
    std::string paletteHex;
    in >> gif.Loop >> paletteHex;
    auto bytes = [](const std::string& hex) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return out;
    };
    gif.Palette = bytes(paletteHex);
    PillowGif::Frame f;
    std::string hex;
    while (in >> f.Duration >> f.Width >> f.Height >> hex) {
        f.Indices = bytes(hex);
        gif.Frames.push_back(f);
    }
    gif.Ok = true;
    return gif;
}

} // namespace gf::test
