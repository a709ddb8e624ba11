// glyphforge-cli: batch conversion for asset pipelines, on the same reading and writing code as
// the editor's file commands.
#include "cli/Frames.h"
#include "cli/Remap.h"
#include "cli/Sheet.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "formats/JsonText.h"
#include "formats/PictureLimits.h"
#include "palette/PaletteFormats.h"
#include "plugins/SPIDvDIB.h"
#include "plugins/SPIs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// The plug-in host, made (and the plug-ins loaded) only when a file no built-in reader takes
// needs it, or when the plug-ins are listed. What the search skipped is told on stderr.
gf::TSPIs& PluginHost() {
    // Function-local statics: host is built on the first call, and the lambda that searches for
    // plug-ins runs exactly once, so the skipped-file messages reach stderr only once however
    // often the host is asked for.
    static gf::TSPIs host;
    static const bool searched = [] {
        gf::SetUpStandardHost(host, {});
        for (const std::string& problem : host.Problems)
            std::fprintf(stderr, "glyphforge-cli: plug-in skipped: %s\n", problem.c_str());
        return true;
    }();
    (void)searched;
    return host;
}

std::vector<gf::ImageImporter*> Importers() {
    // One importer serves the whole run. It receives a function that returns the host, not the
    // host itself, so the host is made only when that function is called.
    static gf::TSPIImporter importer([] { return &PluginHost(); });
    return {&importer};
}

// Printed unchanged by --help or -h; the raw string keeps its line breaks and quotes.
constexpr const char* HelpText =
    R"(Usage: glyphforge-cli COMMAND [ARGUMENTS]

Reads BMP and PNG pictures, and every format an import plug-in reads, as the Glyphforge editor
opens them, and writes them as it saves.

Commands:
  info [--json] FILE...    print one line per file: PATH: WxH B-bit C colours COMPRESSION
                           (COMPRESSION is none, rle4, rle8 or bitfields, as stored); only
                           the headers are read. --json prints one JSON object per line instead:
                           {"path", "width", "height", "bits", "colours", "compression"}, or
                           {"path", "error"} for a file that could not be read
  convert [--16] [--fewest-bits] IN OUT
                           read IN and write OUT: a name ending in .png gives an 8-bit PNG,
                           any other name a BMP, 4-bit when --16 is given or IN is a 16-colour
                           image (colours above 15 are mapped to the nearest of the first 16),
                           otherwise 8-bit. True-colour input is reduced to 256 colours.
                           Transparent pixels of a PNG (alpha below 128) take index 0, which
                           a PNG output marks transparent (tRNS); BMP has no transparency.
                           --fewest-bits: a PNG of 1, 2 or 4 bits per pixel when the picture
                           uses 16 palette entries or fewer
  palette IN OUT           write the palette of IN as a palette file, chosen by OUT's
                           extension: .gpl a GIMP palette, .pal a JASC palette, .hex a list
                           of rrggbb lines, anything else (.act) a 768-byte palette file
  remap [--mode keep|nearest|diffuse] [--exclude-system] [--keep-zero] PALETTE IN OUT
                           read IN, give it every entry of the palette in PALETTE (a palette
                           file of any of the formats above, or a picture: its palette; entries
                           a file lacks are black) and write OUT as convert does. --mode keep
                           leaves every pixel index as it is; nearest (the default) moves each
                           pixel to the new entry nearest to its old colour; diffuse reproduces
                           the old colours with error diffusion. --exclude-system keeps pixels
                           off entries 0-9 and 246-255, --keep-zero leaves pixels of index 0
                           alone and maps no other pixel to 0. A 16-colour IN gives a 4-bit BMP
                           only while every pixel stays among the first 16 entries.
  plugins                  list the loaded plug-ins: file, version, name, patterns; then one
                           "skipped" line per file or folder the search passed over and why
                           (not a shared object, writable by other users, a relative folder)
  frames SHEET --cell WxH [--zoom 1|2] (--bmp BASE | --gif OUT.gif) [--transparent] CELL...
                           cut frames from the cells of SHEET, as the editor's animation window
                           does: each CELL is X,Y[:MS] in cell units (MS, default 200, is the
                           frame's time). --bmp writes BASE_001.bmp, BASE_002.bmp, ... as 8-bit
                           BMP files; --gif one animated GIF that loops for ever, in the sheet's
                           palette, each frame's time rounded to hundredths of a second. --zoom 2
                           doubles every pixel. W and H are 4 to 192, as in the editor. A cell
                           outside the sheet is an error.
                           --transparent: index 0 is the GIF's transparent colour and every
                           frame is cleared before the next, so frames do not smear.
  sheet SHEET --cell WxH --png OUT.png --json OUT.json [--columns N] [--padding P]
        [--trim] [--name PREFIX] CELL...
                           pack the cells of SHEET (CELL as for frames) into one 8-bit PNG in
                           the sheet's palette, left to right and top to bottom in N columns
                           (default: as near a square as whole frames allow), with P pixels
                           (0-64, default 0) of index 0 between and around them, and write a
                           JSON atlas of the frames keyed by name (PREFIX_000, PREFIX_001, ...
                           in the given order; PREFIX defaults to SHEET's name): frame,
                           rotated, trimmed, spriteSourceSize, sourceSize, duration, and meta
                           with image (OUT.png relative to OUT.json's folder), size, format
                           "I8" and scale. A cell named twice is stored once. --trim cuts each
                           frame to the pixels that are not index 0 and records where they sat
                           in the cell. A cell outside the sheet, a cell size below 1x1, a
                           padding above 64 or a file that cannot be written is an error (exit
                           status 1) and leaves neither file behind.

Plug-ins are searched in the folders of GLYPHFORGE_PLUGIN_PATH (colon-separated, absolute),
then in the program's own plug-in folder.

Options:
  --max-pixels N           refuse pictures of more than N pixels (width times height) instead
                           of the default 268435456 (16384 x 16384); any command takes it.
                           Larger pictures are refused from their headers, before reading
  --help                   show this help and exit
  --version                show the version and exit

Exit status: 0 on success, 1 when a file could not be read or written (or, for sheet, the
input cannot make a sheet), 2 on a usage error.
)";

// Every usage error ends the run with status 2 and points at --help.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "glyphforge-cli: %s\nTry 'glyphforge-cli --help'.\n", problem.c_str());
    return 2;
}

// Prints PATH: message on stderr; the caller picks the exit status.
void Fail(const std::string& path, const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
}

// Reads only the headers of each file in turn and prints one line per file, as text or as JSON.
int Info(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--json")
            json = true;
        else if (a.size() > 1 && a[0] == '-' && a != "-")
            return Usage("unknown option '" + a + "' for info");
        else
            files.push_back(a);
    }
    if (files.empty())
        return Usage("info needs at least one file");
    // A file that cannot be read makes the status 1, but the remaining files are still reported.
    int status = 0;
    for (const auto& path : files) {
        try {
            gf::ImageFileInfo info = gf::ReadImageFileInfo(path, Importers());
            if (json)
                std::printf("{\"path\": %s, \"width\": %d, \"height\": %d, \"bits\": %d, "
                            "\"colours\": %d, \"compression\": %s}\n",
                            gf::JsonString(path).c_str(), info.Width, info.Height, info.BitCount,
                            info.Colors, gf::JsonString(info.Compression).c_str());
            else
                std::printf("%s: %dx%d %d-bit %d colours %s\n", path.c_str(), info.Width,
                            info.Height, info.BitCount, info.Colors, info.Compression.c_str());
        } catch (const std::exception& e) {
            // In JSON mode the error goes to stdout as its own object, so every file keeps one
            // line there; text mode sends it to stderr.
            if (json)
                std::printf("{\"path\": %s, \"error\": %s}\n", gf::JsonString(path).c_str(),
                            gf::JsonString(e.what()).c_str());
            else
                Fail(path, e);
            status = 1;
        }
        // Flushing after each file keeps the stdout lines in step with the stderr messages printed
        // between them.
        std::fflush(stdout);
    }
    return status;
}

// Reads IN whole, then writes OUT in the format its name chooses.
int Convert(const std::vector<std::string>& args) {
    bool sixteen = false;
    bool fewestBits = false;
    std::vector<std::string> paths;
    for (const auto& a : args) {
        if (a == "--16")
            sixteen = true;
        else if (a == "--fewest-bits")
            fewestBits = true;
        else if (a.size() > 1 && a[0] == '-' && a != "-")
            return Usage("unknown option '" + a + "' for convert");
        else
            paths.push_back(a);
    }
    // Options may sit anywhere, but exactly two other words must remain, IN then OUT.
    if (paths.size() != 2)
        return Usage("convert needs IN and OUT");
    gf::LoadedImage image;
    try {
        image = gf::ReadImageFile(paths[0], Importers());
    } catch (const std::exception& e) {
        Fail(paths[0], e);
        return 1;
    }
    try {
        gf::WriteImageFile(image.Bitmap, paths[1],
                           gf::SaveFormatFor(paths[1], sixteen || image.Is16Colors, fewestBits),
                           image.TransparentIndex);
    } catch (const std::exception& e) {
        Fail(paths[1], e);
        return 1;
    }
    return 0;
}

// Writes all 256 entries of IN's colour table, whatever number of colours the picture uses.
int Palette(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage("palette needs IN and OUT");
    gf::LoadedImage image;
    try {
        image = gf::ReadImageFile(args[0], Importers());
    } catch (const std::exception& e) {
        Fail(args[0], e);
        return 1;
    }
    std::array<gf::PaletteEntry, 256> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = gf::ToPaletteEntry(image.Bitmap.ColorTable()[i]);
    try {
        gf::WritePaletteFile(entries, args[1], gf::PaletteFormatForName(args[1], true));
    } catch (const std::exception& e) {
        Fail(args[1], e);
        return 1;
    }
    return 0;
}

// Asking for the host here runs the plug-in search if no earlier step did.
int ListPlugins(const std::vector<std::string>& args) {
    if (!args.empty())
        return Usage("plugins takes no arguments");
    gf::TSPIs& host = PluginHost();
    for (int i = 0; i < host.Count(); ++i) {
        const gf::TSPI& spi = host.Items(i);
        std::string patterns;
        for (std::size_t k = 0; k < spi.Extensions.size(); ++k) {
            if (k)
                patterns += ' ';
            patterns += spi.Extensions[k];
        }
        // One tab-separated line per plug-in, with its extensions joined by single spaces; a
        // plug-in with no extensions ends its line with an empty field.
        std::printf("%s\t%s\t%s\t%s\n", spi.FileName.c_str(), spi.APIVersion.c_str(),
                    spi.PluginName.c_str(), patterns.c_str());
    }
    // These lines go to stdout after the list, on top of the stderr lines the search itself
    // printed.
    for (const std::string& problem : host.Problems)
        std::printf("skipped\t%s\n", problem.c_str());
    return 0;
}

// Takes --max-pixels N (or --max-pixels=N) out of the arguments and sets the limit; false with
// a message on a value that is no positive number.
bool TakeMaxPixels(std::vector<std::string>& args, std::string& problem) {
    // Scans every argument, before and after the command word, so the option works with any
    // command; each occurrence calls SetMaxPixels, so the last one sets the limit.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        std::size_t taken = 1;
        if (args[i] == "--max-pixels") {
            if (i + 1 >= args.size()) {
                problem = "--max-pixels needs a number";
                return false;
            }
            value = args[i + 1];
            taken = 2;
        } else if (args[i].rfind("--max-pixels=", 0) == 0) {
            // 13 is the length of "--max-pixels=", so value is what follows the equals sign.
            value = args[i].substr(13);
        } else {
            continue;
        }
        char* end = nullptr;
        // errno is cleared first so that ERANGE can only come from this strtoull call.
        errno = 0;
        const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
        // strtoull would accept a leading '-' by negating the number, so that is refused here.
        // "12x" stops at 'x' and fails the *end check, and 0 is refused.
        if (value.empty() || value[0] == '-' || *end != 0 || errno == ERANGE || n == 0) {
            problem = "--max-pixels needs a positive number, not '" + value + "'";
            return false;
        }
        gf::SetMaxPixels(n);
        // Removes the option and its value, one word or two, so the command never sees them.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + taken));
        // Steps back so the loop's ++i lands on the word that moved into slot i; at i = 0 the
        // unsigned value wraps and the increment brings it back to 0.
        --i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string problem;
    // The limit is taken before anything else, so --max-pixels may even come before the command
    // word.
    if (!TakeMaxPixels(args, problem))
        return Usage(problem);
    if (args.empty())
        return Usage("no command given");
    // --help and --version count only as the first remaining word; after a command they are passed
    // to that command.
    const std::string command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("glyphforge-cli %s\n", GF_VERSION);
        return 0;
    }
    if (command == "info")
        return Info(rest);
    if (command == "convert")
        return Convert(rest);
    if (command == "palette")
        return Palette(rest);
    if (command == "plugins")
        return ListPlugins(rest);
    // The commands kept in their own files get the same importer list as the built-in ones.
    if (command == "remap")
        return gf::RemapCommand(rest, Importers());
    if (command == "frames")
        return gf::FramesCommand(rest, Importers());
    if (command == "sheet")
        return gf::SheetCommand(rest, Importers());
    return Usage("unknown command '" + command + "'");
}
