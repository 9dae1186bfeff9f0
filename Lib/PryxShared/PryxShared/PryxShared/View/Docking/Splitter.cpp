#include "PryxShared/View/Docking/Splitter.h"

#include "PryxShared/View/Presentation/LookAndFeel.h"

namespace pz::View::Docking
{
Splitter::Splitter(juce::Component* componentToResize, Edge edge)
    : juce::ResizableEdgeComponent(componentToResize, nullptr, edge)
{
    setRepaintsOnMouseActivity(true);
    setSize(4, 4);
}

bool Splitter::IsBeingDragged() const
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == this)
            return true;
    return false;
}

bool Splitter::IsHighlighted() const
{
    return isMouseOver(false) || IsBeingDragged();
}

juce::Colour Splitter::GetFillColour(juce::Colour base, bool highlighted)
{
    if (!highlighted)
        return juce::Colour();
    constexpr float factor = 0.8333333f;
    auto lift = [](juce::uint8 c) {
        return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) * factor);
    };
    return juce::Colour(lift(base.getRed()), lift(base.getGreen()), lift(base.getBlue()), base.getAlpha());
}

void Splitter::paint(juce::Graphics& g)
{
    juce::Colour base;
    if (auto* lookAndFeel = dynamic_cast<Presentation::LookAndFeel*>(&getLookAndFeel()))
        base = Presentation::FindThemeColour(*lookAndFeel, 2013);
    g.fillAll(GetFillColour(base, IsHighlighted()));
}
} // namespace pz::View::Docking
