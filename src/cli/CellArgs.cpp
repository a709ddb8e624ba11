/*
 * Turns command words into cell sizes and frames. WholeNumber accepts text only when all of it is
 * one signed integer, and CellNumber narrows that to values of 0 or more; the size and cell
 * parsers split on 'x', ',' and ':' and pass each piece to them. TakeSheetOrCell takes positional
 * words: the first fills the sheet path, and each later one becomes a frame stored next to its
 * original word. CellsOutsideSheet uses those parallel lists to quote the first bad word exactly
 * as it was typed.
 */
#include "cli/CellArgs.h"

#include <charconv>

namespace gf {

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    // from_chars stops at the first character that is not part of the number, so comparing end
    // rejects trailing text such as "12a". An empty piece, a leading space and a value beyond int
    // range all fail through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> CellNumber(std::string_view text) {
    const auto value = WholeNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> ParseCellSize(const std::string& text) {
    // Only the first 'x' splits the text, so "4x4x4" leaves the height text "4x4", which
    // WholeNumber rejects.
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = WholeNumber(std::string_view(text).substr(0, x));
    const auto h = WholeNumber(std::string_view(text).substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return std::pair{*w, *h};
}

std::optional<TFrame> ParseCellSpec(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    // The colon is looked for only after the comma, so y's text stops at the colon when there is
    // one. For example "3,2:150" gives x 3, y 2 and a wait of 150, while "3,2" keeps
    // DefaultCellWait of 200.
    const std::size_t colon = text.find(':', comma);
    const std::string_view s(text);
    const auto x = CellNumber(s.substr(0, comma));
    const auto y =
        CellNumber(s.substr(comma + 1, colon == std::string::npos ? s.npos : colon - comma - 1));
    std::optional<int> wait = DefaultCellWait;
    if (colon != std::string::npos)
        wait = CellNumber(s.substr(colon + 1));
    // An explicit wait of 0 gets through CellNumber but fails here. A colon with nothing after it
    // fails in CellNumber.
    if (!x || !y || !wait || *wait < 1 || *wait > MaxCellWait)
        return std::nullopt;
    return TFrame{{*x, *y}, *wait};
}

std::string CellsOutsideSheet(const std::string& sheetPath, const TFrameSheet& sheet,
                              const std::vector<TFrame>& frames,
                              const std::vector<std::string>& specs) {
    // specs[n] is indexed alongside frames[n]; TakeSheetOrCell pushes to both vectors together,
    // which keeps them the same length.
    for (std::size_t n = 0; n < frames.size(); ++n)
        if (!sheet.HoldsCell(frames[n].Cell))
            return sheetPath + ": cell " + specs[n] + " lies outside the sheet (" +
                   std::to_string(sheet.MaxCol() + 1) + "x" + std::to_string(sheet.MaxRow() + 1) +
                   " cells of " + std::to_string(sheet.CharaWidth) + "x" +
                   std::to_string(sheet.CharaHeight) + ")";
    return {};
}

std::string TakeSheetOrCell(const std::string& word, std::string& sheetPath,
                            std::vector<TFrame>& frames, std::vector<std::string>& specs) {
    // The path is still empty only until the first positional word arrives, so that word becomes
    // the path even if it looks like "1,2". An empty word leaves the path empty, and the next word
    // is taken as the path instead.
    if (sheetPath.empty()) {
        sheetPath = word;
        return {};
    }
    const auto frame = ParseCellSpec(word);
    if (!frame)
        return "a cell is X,Y or X,Y:MS (MS 1.." + std::to_string(MaxCellWait) + "), not '" + word +
               "'";
    frames.push_back(*frame);
    specs.push_back(word);
    return {};
}

} // namespace gf
