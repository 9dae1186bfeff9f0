#include "View/Widgets/PryxTableHeaderComponent.h"

#include <algorithm>

namespace pryx::View
{
int PryxTableHeaderComponent::AddColumnRange(int32_t first, int32_t last)
{
    if (first > last)
        std::swap(first, last);
    // Two inclusive ranges share an id exactly when each starts before the other ends.
    const bool overlaps = std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
        return first <= range.second && range.first <= last;
    });
    if (overlaps)
        return 1;
    ranges.emplace_back(first, last);
    return 0;
}

bool PryxTableHeaderComponent::IsInColumnRange(int32_t columnId) const
{
    return std::any_of(ranges.begin(), ranges.end(), [columnId](const auto& range) {
        return columnId >= range.first && columnId <= range.second;
    });
}

void PryxTableHeaderComponent::paint(juce::Graphics& g)
{
    juce::TableHeaderComponent::paint(g);
    g.setColour(findColour(juce::TableHeaderComponent::outlineColourId));
    g.drawRect(getLocalBounds(), 1);
}
} // namespace pryx::View
