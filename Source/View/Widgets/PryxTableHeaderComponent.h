#pragma once

// The header of the program's tables: the framework's header with an outline around it, and the
// column-id ranges its owner registers (for example the plug-in browser's name columns).
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace pryx::View
{
class PryxTableHeaderComponent : public juce::TableHeaderComponent
{
public:
    PryxTableHeaderComponent() = default;

    // Taken as (smaller, larger). 1 when any id of it already lies in a stored range, else 0.
    int AddColumnRange(int32_t first, int32_t last);
    // Bounds included.
    bool IsInColumnRange(int32_t columnId) const;
    const std::vector<std::pair<int32_t, int32_t>>& GetColumnRanges() const noexcept { return ranges; }

    void paint(juce::Graphics& g) override;

private:
    std::vector<std::pair<int32_t, int32_t>> ranges;
};
} // namespace pryx::View
