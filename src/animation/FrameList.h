#pragma once
// The frame list of the animation window: each frame is the text of one list item,
// "(X =%3d, Y =%3d) %4dms", whose numbers sit at fixed character positions (X at 5..7, Y at
// 13..15, the wait at 18..21, counting from 1). A 16-character text is the older form without a
// wait. The list also keeps which items are selected and which one is current, so the window's
// list box only mirrors it.
#include "bitmap/Types.h"

#include <string>
#include <vector>

namespace gf {

// The cell of a frame whose text does not parse.
inline constexpr Point NoFrameCell{-1, -1};
// The wait of a frame whose text does not parse: it flashes by.
inline constexpr int UnparsedFrameWait = 1;
// Length of the older frame text without a wait.
inline constexpr std::size_t OldFrameTextLength = 16;
// Largest cell coordinate the three-character fields can hold.
inline constexpr int MaxFrameCellCoordinate = 999;

std::string FormatFrameText(Point cell, int wait);
// The numbers at their fixed positions (leading blanks allowed); NoFrameCell or
// UnparsedFrameWait when a field is missing or not a number.
Point ParseFrameCell(const std::string& text);
int ParseFrameWait(const std::string& text);
// The older 16-character form gains " %4dms" with the given wait; other texts stay as they are.
std::string UpgradeFrameText(const std::string& text, int wait);

class TFrameList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const std::string& Item(int i) const { return items_[static_cast<std::size_t>(i)]; }
    const std::vector<std::string>& Items() const { return items_; }

    // (X, Y) of item i; NoFrameCell when i is outside the list or a number does not parse.
    Point FrameCell(int i) const;
    // The wait of item i; UnparsedFrameWait when i is outside the list or it does not parse.
    int FrameWait(int i) const;

    // Appends a frame; the previously current item is deselected and the new one becomes
    // current and selected. A cell beyond what the text can hold is refused (false).
    bool AddFrame(Point cell, int wait);
    // Appends a stored text as it is (settings).
    void AddText(const std::string& text);
    // Removes the last frame; the last remaining one becomes current.
    void RemoveLast();
    // Removes every selected frame; the last remaining one becomes current.
    void DeleteSelected();
    void Clear();
    // Every selected frame gets the new wait with its own cell; the selection stays.
    void SetWaitOfSelected(int wait);

    bool Selected(int i) const { return selected_[static_cast<std::size_t>(i)]; }
    void SetSelected(int i, bool on) { selected_[static_cast<std::size_t>(i)] = on; }
    int SelectedCount() const;
    // First selected item, or -1.
    int FirstSelected() const;
    // The current item (the list box's focus), -1 when the list is empty.
    int Current() const { return current_; }
    void SetCurrent(int i) { current_ = i >= 0 && i < Count() ? i : -1; }
    // The last item becomes current and the only one selected (after loading).
    void SelectLast();

private:
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int current_ = -1;
};

} // namespace gf
