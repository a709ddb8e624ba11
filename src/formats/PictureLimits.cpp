/*
 * Keeps the process-wide pixel limit in a relaxed atomic and judges picture sizes against it.
 * PictureSizeProblem does the arithmetic for any given limit and returns text, with no exceptions.
 * CheckPictureSize passes it the current limit and turns non-empty text into EInvalidGraphic for a
 * side below 1, or EPictureTooLarge otherwise.
 */
#include "formats/PictureLimits.h"

#include <atomic>
#include <cmath>

namespace gf {

namespace {

std::atomic<std::uint64_t> maxPixels{DefaultMaxPixels};

// The limit as a square when it is one ("16384 x 16384"), else as a count.
std::string LimitText(std::uint64_t limit) {
    // Rounding the root absorbs floating error: 268435456 gives side 16384, and 16384 * 16384
    // equals the limit, so the square form is added.
    const auto side = static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(limit))));
    std::string text = "the limit of " + std::to_string(limit) + " pixels";
    if (side * side == limit)
        text += " (" + std::to_string(side) + " x " + std::to_string(side) + ")";
    return text;
}

} // namespace

std::uint64_t MaxPixels() {
    return maxPixels.load(std::memory_order_relaxed);
}

void SetMaxPixels(std::uint64_t pixels) {
    maxPixels.store(pixels ? pixels : DefaultMaxPixels, std::memory_order_relaxed);
}

std::string PictureSizeProblem(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
    if (width < 1)
        return "width " + std::to_string(width);
    if (height < 1)
        return "height " + std::to_string(height);
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    // Dividing before multiplying rules out a wrapped product: with h = 3, any w above UINT64_MAX
    // / 3 fails here instead of overflowing into a small w * h.
    const bool fits = w <= maxPixels && h <= maxPixels && w <= UINT64_MAX / h;
    if (fits && w * h <= maxPixels)
        return {};
    std::string text = std::to_string(w) + " x " + std::to_string(h);
    // The pixel count is printed only when the product did not overflow.
    if (w <= UINT64_MAX / h)
        text += " (" + std::to_string(w * h) + " pixels)";
    return text + " is larger than " + LimitText(maxPixels);
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    std::string problem = PictureSizeProblem(width, height, MaxPixels());
    if (problem.empty())
        return;
    if (width < 1 || height < 1)
        throw EInvalidGraphic(problem);
    throw EPictureTooLarge("picture " + problem);
}

} // namespace gf
