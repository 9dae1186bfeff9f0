#include "PryxShared/View/Components/ComponentProperties.h"

#include "PryxShared/View/Components/IPryxComponent.h"

namespace pz::View
{
namespace
{
std::optional<int> ReadInt(const juce::Component& component, const juce::Identifier& id)
{
    if (const auto* value = component.getProperties().getVarPointer(id))
        return static_cast<int>(*value);
    return std::nullopt;
}

void WriteInt(juce::Component& component, const juce::Identifier& id, std::optional<int> value)
{
    if (value)
        component.getProperties().set(id, *value);
    else
        component.getProperties().remove(id);
}
} // namespace

std::optional<int32_t> GetStyleId(const juce::Component& component)
{
    return ReadInt(component, PropertyIds::styleId);
}

void SetStyleId(juce::Component& component, std::optional<int32_t> styleId)
{
    if (GetStyleId(component) == styleId)
        return;
    WriteInt(component, PropertyIds::styleId, styleId);
    if (auto* pryxComponent = dynamic_cast<IPryxComponent*>(&component))
        pryxComponent->OnStyleIdChanged(styleId);
    component.repaint();
}

SizeLimits GetSizeLimits(const juce::Component& component)
{
    return { ReadInt(component, PropertyIds::minWidth), ReadInt(component, PropertyIds::minHeight),
             ReadInt(component, PropertyIds::maxWidth), ReadInt(component, PropertyIds::maxHeight) };
}

void SetSizeLimits(juce::Component& component, const SizeLimits& limits)
{
    WriteInt(component, PropertyIds::minWidth, limits.minWidth);
    WriteInt(component, PropertyIds::minHeight, limits.minHeight);
    WriteInt(component, PropertyIds::maxWidth, limits.maxWidth);
    WriteInt(component, PropertyIds::maxHeight, limits.maxHeight);
}

juce::Rectangle<int> ClampToSizeLimits(const juce::Component& component, juce::Rectangle<int> bounds)
{
    const auto limits = GetSizeLimits(component);
    auto clamp = [](int value, std::optional<int> low, std::optional<int> high) {
        if (high)
            value = std::min(value, *high);
        if (low)
            value = std::max(value, *low);
        return value;
    };
    return bounds.withSize(clamp(bounds.getWidth(), limits.minWidth, limits.maxWidth),
                           clamp(bounds.getHeight(), limits.minHeight, limits.maxHeight));
}

void SetBoundsWithinLimits(juce::Component& component, juce::Rectangle<int> bounds)
{
    component.setBounds(ClampToSizeLimits(component, bounds));
}
bool IsScrollBarDrawSuppressed(const juce::ScrollBar& scrollBar)
{
    return static_cast<bool>(scrollBar.getProperties().getWithDefault(PropertyIds::scrollBarDrawSuppressed, false));
}

void SetScrollBarDrawSuppressed(juce::ScrollBar& scrollBar, bool suppressed)
{
    if (suppressed == IsScrollBarDrawSuppressed(scrollBar))
        return;
    if (suppressed)
        scrollBar.getProperties().set(PropertyIds::scrollBarDrawSuppressed, true);
    else
        scrollBar.getProperties().remove(PropertyIds::scrollBarDrawSuppressed);
    scrollBar.repaint();
}
} // namespace pz::View
