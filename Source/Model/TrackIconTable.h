#pragma once

// The built-in icons a track can show: id, display name and SVG text, built once.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pryx
{
struct TrackIconEntry
{
    juce::String name;
    std::string svg;
    // 0 for the symbols with ids 1 to 16, 1 for the track icons.
    int flag = 0;
    // Filled while the image cache exists.
    std::shared_ptr<juce::Drawable> drawable;
};

// Ids 0 to 70; the table holds 1 to 70 without 62 to 64.
std::map<int32_t, TrackIconEntry>& GetTrackIconTable();
// The order in which the icons are offered to the user.
const std::vector<int32_t>& GetTrackIconChoiceOrder();
} // namespace pryx
