#pragma once
// Helpers shared by the core tests: temporary folders, file access, corpus paths.
#include "bitmap/IndexedBitmap.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gf::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& data);

// The conformance suites; empty when they are not beside the repository.
std::filesystem::path CorporaDir();

// One row of the suites' manifest (a reference decode of every file).
struct ManifestRow {
    std::string Path;
    std::string Width, Height, Mode, RgbSha256, Status, SuiteRefCheck;
};
// Rows by path relative to the corpora folder; empty when the suites are missing.
std::map<std::string, ManifestRow> LoadManifest();

// The RGB bytes (top row first) of an 8-bit bitmap seen through its colour table.
std::vector<std::uint8_t> RgbBytes(const IndexedBitmap& bitmap);

// An 8-bit bitmap with the given rows of pixel values.
IndexedBitmap MakeBitmap(const std::vector<std::vector<int>>& rows);
// An 8-bit bitmap whose pixels run through indices 0..colours-1 in diagonal stripes, with a
// colour table of distinct entries.
IndexedBitmap PatternBitmap(int width, int height, int colours);
// The rows of an 8-bit bitmap as pixel values.
std::vector<std::vector<int>> BitmapRows(const IndexedBitmap& bitmap);
// Same size and the same index in every pixel.
bool SamePixels(const IndexedBitmap& a, const IndexedBitmap& b);

// A Python interpreter that has Pillow (the system's first), or "" when none has.
std::string PythonWithPillow();

// Runs a shell command; returns its exit status and fills output with what it printed.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Writes script into dir as make.py and runs it with python, the folder as its one argument
// (the script writes its files there); returns the exit status, output as RunCommand.
int RunPythonScript(const std::string& python, const TempDir& dir, const std::string& script,
                    std::string* output = nullptr);

} // namespace gf::test
