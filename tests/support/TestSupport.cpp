/*
 * Implements the shared test helpers: a temporary folder that removes itself, whole-file reads and
 * writes that throw on failure, and the parser for the corpora manifest. It also converts between
 * IndexedBitmap and plain rows or RGB bytes, and runs shell commands or Python scripts, catching
 * their output. The interpreter that has Pillow is searched for once and then remembered.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>

namespace gf::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so it is handed the string's own writable
    // buffer, which afterwards names the folder it made.
    std::string tmpl = (std::filesystem::temp_directory_path() / "gf-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload is used so that a failure during cleanup cannot throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // istreambuf_iterator copies every byte unformatted, whitespace included, up to the end of the
    // file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // The stream is checked after the write, so a failed open and a failed write both end in the
    // same exception.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::filesystem::path CorporaDir() {
    // GF_CORPORA_DIR is fixed at build time. The folder counts as present only when it holds
    // manifest.tsv.
    std::filesystem::path p = GF_CORPORA_DIR;
    if (std::filesystem::exists(p / "manifest.tsv"))
        return p;
    return {};
}

std::map<std::string, ManifestRow> LoadManifest() {
    std::map<std::string, ManifestRow> rows;
    auto dir = CorporaDir();
    if (dir.empty())
        return rows;
    std::ifstream in(dir / "manifest.tsv");
    std::string line;
    // The first line holds the column names and is discarded.
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        // The line is split on tabs. When find returns npos, substr(start, npos - start) takes the
        // rest of the line. So "a\tb" gives {"a","b"}, and a trailing tab adds a final empty
        // field.
        for (;;) {
            auto tab = line.find('\t', start);
            f.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Rows with fewer than 7 fields are skipped and extra fields are ignored. A later row with
        // the same path replaces the earlier one.
        if (f.size() < 7)
            continue;
        rows[f[0]] = ManifestRow{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    }
    return rows;
}

std::vector<std::uint8_t> RgbBytes(const IndexedBitmap& bitmap) {
    std::vector<std::uint8_t> rgb;
    // Casting to size_t before multiplying keeps width*height*3 out of int arithmetic.
    rgb.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 3);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const RGBQuad& q = bitmap.ColorTable()[bitmap.Row(y)[x]];
            rgb.insert(rgb.end(), {q.Red, q.Green, q.Blue});
        }
    return rgb;
}

IndexedBitmap PatternBitmap(int width, int height, int colours) {
    IndexedBitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 11) % colours);
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(i / 2), 0};
    return b;
}

IndexedBitmap MakeBitmap(const std::vector<std::vector<int>>& rows) {
    int h = static_cast<int>(rows.size());
    // The width is taken from the first row; an empty list gives a 0x0 bitmap.
    int w = h ? static_cast<int>(rows[0].size()) : 0;
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(rows[y][x]);
    return b;
}

std::vector<std::vector<int>> BitmapRows(const IndexedBitmap& bitmap) {
    std::vector<std::vector<int>> rows(bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[y].assign(bitmap.Row(y), bitmap.Row(y) + bitmap.Width());
    return rows;
}

int RunCommand(const std::string& command, std::string* output) {
    // Standard error is merged into the captured text.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        text.append(buf, n);
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    // Only a normal exit gives its status. A process ended by a signal returns -1, the same as a
    // failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunPythonScript(const std::string& python, const TempDir& dir, const std::string& script,
                    std::string* output) {
    const std::string path = dir.File("make.py");
    WriteFileBytes(path, std::vector<std::uint8_t>(script.begin(), script.end()));
    // The script path and the folder are each wrapped in single quotes before being passed to the
    // shell.
    return RunCommand(python + " '" + path + "' '" + dir.Path().string() + "'", output);
}

} // namespace gf::test

namespace gf::test {

std::string PythonWithPillow() {
    // A function-local static is initialised once, so the interpreters are probed only on the
    // first call and the answer is reused after that.
    static const std::string found = [] {
        for (const char* python : {"/usr/bin/python3", "python3"})
            if (RunCommand(std::string(python) + " -c 'import PIL' >/dev/null 2>&1") == 0)
                return std::string(python);
        return std::string();
    }();
    return found;
}

// Only indices are compared; the colour tables play no part.
bool SamePixels(const IndexedBitmap& a, const IndexedBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Row(y)[x] != b.Row(y)[x])
                return false;
    return true;
}

} // namespace gf::test
