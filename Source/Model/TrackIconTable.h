#pragma once

// The built-in icons a track can show: id, display name and SVG text, built once.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace pryx
{
struct TrackIconEntry
{
    // Points into the program's constant data: entries showing the same picture share one text, so
    // the shared image cache parses it once.
    std::string_view svg;
    // Filled while the image cache exists.
    std::shared_ptr<juce::Drawable> drawable;
    juce::String name;
    // 0 for the older set with ids 1 to 16, 1 for the track icons.
    int group = 0;
};

// Ids 1 to 70 without 62, 63 and 64.
std::map<int32_t, TrackIconEntry>& GetTrackIconTable();
// Every id of the table once, in the order the icons are presented.
const std::vector<int32_t>& GetTrackIconOrder();
} // namespace pryx
