/*
 * Frames live as fixed-column text and are parsed back on every read. FormatFrameText writes a
 * cell and a wait, and the parsers read them at 0-based columns 4, 12 and 17. TFrameList keeps
 * items_ and selected_ the same length, and removals set current_ to the last remaining item, or
 * -1.
 */
#include "animation/FrameList.h"

#include <cstdio>

namespace gf {

namespace {

// The whole number in characters [start, start + length) of text (0-based), as a Pascal-style
// conversion reads it: leading blanks, an optional sign, digits and nothing else.
bool ParseField(const std::string& text, std::size_t start, std::size_t length, int& value) {
    // A text that ends before the field starts has no field: a 16-character old-form text fails
    // the wait at 17 and reads as UnparsedFrameWait.
    if (start >= text.size())
        return false;
    const std::string field = text.substr(start, length);
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    // A field of blanks, or a sign with no digits, fails; so does a trailing blank or any other
    // non-digit.
    if (i == field.size())
        return false;
    int v = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        v = v * 10 + (field[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

std::string FormatFrameText(Point cell, int wait) {
    char text[64];
    // Cell (12, 3) with 50 ms gives "(X = 12, Y =  3)   50ms", putting X at 4..6, Y at 12..14 and
    // the wait at 17..20, with ")" at 15 ending the old form.
    std::snprintf(text, sizeof text, "(X =%3d, Y =%3d) %4dms", cell.X, cell.Y, wait);
    return text;
}

Point ParseFrameCell(const std::string& text) {
    Point cell;
    if (!ParseField(text, 4, 3, cell.X) || !ParseField(text, 12, 3, cell.Y))
        return NoFrameCell;
    return cell;
}

int ParseFrameWait(const std::string& text) {
    int wait = 0;
    return ParseField(text, 17, 4, wait) ? wait : UnparsedFrameWait;
}

std::string UpgradeFrameText(const std::string& text, int wait) {
    if (text.size() != OldFrameTextLength)
        return text;
    char tail[32];
    std::snprintf(tail, sizeof tail, " %4dms", wait);
    return text + tail;
}

Point TFrameList::FrameCell(int i) const {
    return i >= 0 && i < Count() ? ParseFrameCell(Item(i)) : NoFrameCell;
}

int TFrameList::FrameWait(int i) const {
    return i >= 0 && i < Count() ? ParseFrameWait(Item(i)) : UnparsedFrameWait;
}

bool TFrameList::AddFrame(Point cell, int wait) {
    // The cell is refused before any state changes, so a false return leaves selection and current
    // untouched.
    if (cell.X < 0 || cell.Y < 0 || cell.X > MaxFrameCellCoordinate ||
        cell.Y > MaxFrameCellCoordinate)
        return false;
    // Only the current item loses its selection; other selected items stay selected.
    if (current_ >= 0)
        selected_[static_cast<std::size_t>(current_)] = false;
    items_.push_back(FormatFrameText(cell, wait));
    selected_.push_back(true);
    current_ = Count() - 1;
    return true;
}

void TFrameList::AddText(const std::string& text) {
    items_.push_back(text);
    selected_.push_back(false);
}

void TFrameList::RemoveLast() {
    if (items_.empty())
        return;
    items_.pop_back();
    selected_.pop_back();
    current_ = Count() - 1;
}

void TFrameList::DeleteSelected() {
    std::vector<std::string> kept;
    for (int i = 0; i < Count(); ++i)
        if (!Selected(i))
            kept.push_back(Item(i));
    items_ = std::move(kept);
    // Indices shift after removal, so no selection is carried over.
    selected_.assign(items_.size(), false);
    current_ = Count() - 1;
}

void TFrameList::Clear() {
    items_.clear();
    selected_.clear();
    current_ = -1;
}

void TFrameList::SetWaitOfSelected(int wait) {
    for (int i = 0; i < Count(); ++i)
        if (Selected(i))
            items_[static_cast<std::size_t>(i)] = FormatFrameText(FrameCell(i), wait);
}

int TFrameList::SelectedCount() const {
    int n = 0;
    for (bool s : selected_)
        n += s;
    return n;
}

int TFrameList::FirstSelected() const {
    for (int i = 0; i < Count(); ++i)
        if (Selected(i))
            return i;
    return -1;
}

void TFrameList::SelectLast() {
    selected_.assign(items_.size(), false);
    current_ = Count() - 1;
    if (current_ >= 0)
        selected_.back() = true;
}

} // namespace gf
