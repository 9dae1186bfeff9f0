#include "PryxShared/View/Components/BubbleMessage.h"

namespace pz::View::Components
{
namespace
{
constexpr float unlimited = 10000000.0f;
constexpr int distanceToTarget = 10;
} // namespace

BubbleMessage::BubbleMessage(int fadeOutLengthMs) : juce::BubbleMessageComponent(fadeOutLengthMs)
{
    setAlwaysOnTop(true);
}

void BubbleMessage::Layout(juce::AttributedString text, juce::Justification justification)
{
    text.setLineSpacing(0.0f);
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(justification);
    if (singleLine)
    {
        layout.createLayout(text, unlimited, unlimited);
        float longest = 0.0f;
        for (int i = 0; i < layout.getNumLines(); ++i)
            longest = juce::jmax(longest, layout.getLine(i).getLineBoundsX().getLength());
        layout.createLayout(text, std::ceil(longest) + 1.0f);
    }
    else
    {
        layout.createLayout(text, static_cast<float>(WrapWidth), unlimited);
    }
}

void BubbleMessage::ShowAt(juce::Point<int> position, const juce::AttributedString& text,
                           juce::Justification justification)
{
    Layout(text, justification);
    const juce::Rectangle<int> target(position.x, position.y, 1, 1);
    setPosition(target, distanceToTarget);
    aboveTarget = getBottom() <= target.getY();
    repaint();
}

void BubbleMessage::ShowAt(juce::Point<int> position, const juce::String& text, juce::Justification justification)
{
    juce::AttributedString attributed;
    attributed.append(text, juce::Font(14.0f), findColour(juce::TooltipWindow::textColourId));
    ShowAt(position, attributed, justification);
}

void BubbleMessage::showAt(const juce::Rectangle<int>& area, const juce::AttributedString& text,
                           int millisecondsBeforeRemoving, bool removeWhenMouseClicked, bool deleteSelfAfterUse)
{
    Layout(text, text.getJustification());
    juce::BubbleMessageComponent::showAt(area, text, millisecondsBeforeRemoving, removeWhenMouseClicked,
                                         deleteSelfAfterUse);
    aboveTarget = getBottom() <= area.getY();
}

void BubbleMessage::getContentSize(int& width, int& height)
{
    width = static_cast<int>(20.0f + layout.getWidth());
    height = static_cast<int>(14.0f + layout.getHeight());
}

void BubbleMessage::paintContent(juce::Graphics& g, int width, int height)
{
    // Above its target the bubble's body sits one pixel higher in the outline.
    const float top = aboveTarget ? 6.0f : 7.0f;
    layout.draw(g, { 10.0f, top, static_cast<float>(width - 20), static_cast<float>(height - 14) });
}
} // namespace pz::View::Components
