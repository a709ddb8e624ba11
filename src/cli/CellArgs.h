#pragma once
// The words the frame commands share: a cell size "WxH" and cells "X,Y[:MS]" in cell units, and
// the check that every cell lies on the sheet.
#include "animation/FrameExport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gf {

inline constexpr int DefaultCellWait = 200;
inline constexpr int MaxCellWait = 655350; // the longest GIF delay

// A whole number, signed, spanning all of text.
std::optional<int> WholeNumber(std::string_view text);
// A whole non-negative number spanning all of text.
std::optional<int> CellNumber(std::string_view text);
// "WxH" with whole numbers, either of which may be 0 or negative: the caller judges the size.
std::optional<std::pair<int, int>> ParseCellSize(const std::string& text);
// "X,Y" or "X,Y:MS", MS 1..MaxCellWait (DefaultCellWait when left out).
std::optional<TFrame> ParseCellSpec(const std::string& text);

// A word that is not an option: the first is the sheet's path, every later one a cell. Returns
// "" when taken, otherwise why the word is no cell.
std::string TakeSheetOrCell(const std::string& word, std::string& sheetPath,
                            std::vector<TFrame>& frames, std::vector<std::string>& specs);

// The message for the first frame whose cell lies outside the sheet (specs are the words the
// frames were given as), or "" when every cell is on it.
std::string CellsOutsideSheet(const std::string& sheetPath, const TFrameSheet& sheet,
                              const std::vector<TFrame>& frames,
                              const std::vector<std::string>& specs);

} // namespace gf
