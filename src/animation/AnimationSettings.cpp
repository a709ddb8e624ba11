/*
 * Reads and writes the animation window's settings through the header's reader and writer
 * interfaces. Loading starts from defaults and reads values inside a lambda whose early return
 * stops at the first failure. Afterwards it always clamps the zoom and selects the last frame.
 * Saving writes the same names in the same order and stops at the first failed write.
 */
#include "animation/AnimationSettings.h"

#include <algorithm>

namespace gf {

TAnimationSettings LoadAnimationSettings(IAnimationSettingsReader& reader) {
    TAnimationSettings s;
    // Left at 0 when unread, which the clamp turns into 1.
    int zoom = 0;
    [&] {
        if (!reader.KeyExists())
            return;
        int wait = 0;
        if (!reader.ReadInteger("WaitTime", wait))
            return;
        // A stored wait of 20 becomes 50, and 5000 becomes 1000.
        s.WaitTime = std::clamp(wait, MinFrameWait, MaxFrameWait);
        int count = 0;
        if (!reader.ReadInteger("ItemsCount", count))
            return;
        for (int k = 0; k < count; ++k) {
            std::string text;
            if (!reader.ReadString("Items" + std::to_string(k), text))
                return;
            // Frames read before a failed read stay in the list.
            s.Frames.AddText(UpgradeFrameText(text, s.WaitTime));
        }
        reader.ReadInteger("ZoomSize", zoom);
    }();
    // A zoom the playback view cannot show is brought into its range.
    s.PlaybackZoom = std::clamp(zoom, MinPlaybackZoom, MaxPlaybackZoom);
    s.Frames.SelectLast();
    return s;
}

void SaveAnimationSettings(IAnimationSettingsWriter& writer, int waitTime, const TFrameList& frames,
                           int playbackZoom) {
    if (!writer.WriteInteger("WaitTime", waitTime) ||
        !writer.WriteInteger("ItemsCount", frames.Count()))
        return;
    for (int k = 0; k < frames.Count(); ++k)
        if (!writer.WriteString("Items" + std::to_string(k), frames.Item(k)))
            return;
    writer.WriteInteger("ZoomSize", playbackZoom);
}

} // namespace gf
