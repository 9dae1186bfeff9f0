#include "PryxShared/View/Components/PZControl.h"

namespace pz::View::Components
{
namespace
{
// The exact state, then its variant bits alone.
template <typename Map>
const typename Map::mapped_type* FindForState(const Map& map, int32_t state)
{
    if (const auto found = map.find(state); found != map.end())
        return &found->second;
    if (const auto found = map.find(state & 0x3f); found != map.end())
        return &found->second;
    return nullptr;
}
} // namespace

const PZControl::Image& PZControl::FindStateImage() const
{
    const auto* image = FindForState(stateImages, GetControlState());
    return image != nullptr ? *image : defaultImage;
}

std::optional<juce::String> PZControl::FindStateOptionalText() const
{
    if (const auto* text = FindForState(stateOptionalTexts, GetControlState()))
        return *text;
    if (const auto found = stateOptionalTexts.find(1); found != stateOptionalTexts.end())
        return found->second;
    return std::nullopt;
}

juce::String PZControl::FindStateText() const
{
    if (const auto* text = FindForState(stateTexts, GetControlState()))
        return *text;
    if (const auto found = stateTexts.find(1); found != stateTexts.end())
        return found->second;
    return {};
}
} // namespace pz::View::Components
