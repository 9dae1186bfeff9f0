#include "PryxShared/View/Presentation/ResolveColour.h"

namespace pz::View::Presentation
{
juce::Colour FindSpecifiedColour(const juce::LookAndFeel& lookAndFeel, int32_t colourId)
{
    return lookAndFeel.isColourSpecified(colourId) ? lookAndFeel.findColour(colourId) : juce::Colour();
}

juce::Colour ResolveColour(const juce::Component* component, std::optional<int32_t> colourId)
{
    if (!colourId || *colourId == NoColourId)
        return {};
    if (component == nullptr)
        return FindSpecifiedColour(juce::LookAndFeel::getDefaultLookAndFeel(), *colourId);
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified(*colourId))
            return c->findColour(*colourId);
    return FindSpecifiedColour(component->getLookAndFeel(), *colourId);
}

juce::Colour ResolveColourId(const juce::Component* component, OptionalColourId colourId)
{
    return colourId.engaged ? ResolveColour(component, colourId.id) : juce::Colour();
}
} // namespace pz::View::Presentation
