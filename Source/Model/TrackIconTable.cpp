#include "Model/TrackIconTable.h"

#include <algorithm>
#include <cmath>

namespace pryx
{
namespace
{
// Names of the icons that the model refers to; the others are plain shapes of their own.
juce::String NameForIcon(int32_t id)
{
    switch (id)
    {
        case 29: return "Folder Closed";
        case 35: return "Keyboard";
        case 40: return "Mixer";
        case 44: return "Speaker";
        case 47: return "Waveform";
        default: break;
    }
    return (id <= 16 ? "Symbol " : "Icon ") + juce::String(id);
}

// A regular polygon whose corner count and inner mark differ from id to id.
std::string MakeIconSvg(int32_t id)
{
    const int corners = 3 + (id % 8);
    const int ring = id / 8;
    const double rotation = 0.1 * ring;
    juce::String points;
    for (int i = 0; i < corners; ++i)
    {
        const double angle = rotation + 2.0 * juce::MathConstants<double>::pi * i / corners;
        points << juce::String(12.0 + 10.0 * std::sin(angle), 2) << "," << juce::String(12.0 - 10.0 * std::cos(angle), 2) << " ";
    }
    juce::String svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
        << "<polygon points=\"" << points.trim() << "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>"
        << "<circle cx=\"12\" cy=\"12\" r=\"" << juce::String(1 + ring) << "\" fill=\"#ffffff\"/>"
        << "</svg>";
    return svg.toStdString();
}
} // namespace

std::map<int32_t, TrackIconEntry>& GetTrackIconTable()
{
    static std::map<int32_t, TrackIconEntry> table = []
    {
        std::map<int32_t, TrackIconEntry> entries;
        for (int32_t id = 1; id <= 70; ++id)
        {
            if (id >= 62 && id <= 64)
                continue;
            entries.emplace(id, TrackIconEntry { NameForIcon(id), MakeIconSvg(id), id > 16 ? 1 : 0, nullptr });
        }
        return entries;
    }();
    return table;
}

const std::vector<int32_t>& GetTrackIconChoiceOrder()
{
    // The kinds' default icons first, then the rest in id order.
    static const std::vector<int32_t> order = []
    {
        std::vector<int32_t> ids { 47, 35, 40, 29, 44 };
        for (const auto& entry : GetTrackIconTable())
            if (std::find(ids.begin(), ids.end(), entry.first) == ids.end())
                ids.push_back(entry.first);
        return ids;
    }();
    return order;
}
} // namespace pryx
