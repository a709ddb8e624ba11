#pragma once
// What the animation window keeps between runs, under the settings key "Animation": the wait
// box's value, the frame texts in list order and the playback zoom.
//
// The store itself is reached through two small interfaces, so the reading rules can be held
// and tested without the settings library: reading goes value by value in a fixed order and the
// first missing or mistyped value ends it silently; writing stops at the first failure.
#include "animation/FrameList.h"

#include <string>

namespace gf {

inline constexpr char AnimationSettingsKey[] = "Animation";
inline constexpr int MinFrameWait = 50;
inline constexpr int MaxFrameWait = 1000;
inline constexpr int FrameWaitStep = 5;
inline constexpr int DefaultFrameWait = 200;
inline constexpr int MinPlaybackZoom = 1;
inline constexpr int MaxPlaybackZoom = 4;

class IAnimationSettingsReader {
public:
    virtual ~IAnimationSettingsReader() = default;
    // Whether the key is there at all.
    virtual bool KeyExists() const = 0;
    // false when the value is missing or of another type.
    virtual bool ReadInteger(const std::string& name, int& value) = 0;
    virtual bool ReadString(const std::string& name, std::string& value) = 0;
};

class IAnimationSettingsWriter {
public:
    virtual ~IAnimationSettingsWriter() = default;
    // false when the value could not be written.
    virtual bool WriteInteger(const std::string& name, int value) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
};

struct TAnimationSettings {
    int WaitTime = DefaultFrameWait; // the wait box, kept within MinFrameWait..MaxFrameWait
    TFrameList Frames;               // the last frame current and selected when there are any
    int PlaybackZoom = MinPlaybackZoom;
};

// Values "WaitTime", "ItemsCount", "Items0", "Items1", ..., "ZoomSize". A 16-character frame
// text gains the wait box's value. A zoom below 1 becomes 1 (and one above 4 becomes 4).
TAnimationSettings LoadAnimationSettings(IAnimationSettingsReader& reader);
// Writes the same values; "Items" values beyond the count are left as they are.
void SaveAnimationSettings(IAnimationSettingsWriter& writer, int waitTime, const TFrameList& frames,
                           int playbackZoom);

} // namespace gf
