// How the base look and feel draws and lays out labels, and the text boxes of styled combo boxes.
#include "PryxShared/View/Presentation/LookAndFeel.h"

#include "PryxShared/View/Components/ComponentProperties.h"

#include <cmath>

namespace pz::View::Presentation
{
namespace
{
constexpr float labelCornerSize = 4.0f;

bool IsEditing(const juce::Label& label)
{
    return label.getCurrentTextEditor() != nullptr;
}

// Own colour only: a colour set on an ancestor must not leak into the label.
juce::Colour OwnColour(const juce::Label& label, int colourId)
{
    return label.findColour(colourId, false);
}

juce::Colour TimesAlpha(juce::Colour colour, float factor)
{
    const int alpha = juce::jmin(255, juce::roundToInt(static_cast<float>(colour.getAlpha()) * factor));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

// The combo box's text box: a framework label whose editor the look and feel places and prepares.
class ComboBoxTextBox : public juce::Label
{
public:
    void resized() override
    {
        juce::Label::resized();
        if (auto* editor = getCurrentTextEditor())
            if (auto* lookAndFeel = dynamic_cast<LookAndFeel*>(&getLookAndFeel()))
                editor->setBounds(lookAndFeel->GetLabelEditorBounds(*this));
    }

    void editorShown(juce::TextEditor* editor) override
    {
        juce::Label::editorShown(editor);
        if (auto* lookAndFeel = dynamic_cast<LookAndFeel*>(&getLookAndFeel()))
            lookAndFeel->PrepareLabelEditor(*this, *editor);
    }
};
} // namespace

const juce::Component* FindStyledOwner(const juce::Label& label)
{
    if (const auto* box = dynamic_cast<const juce::ComboBox*>(label.getParentComponent()))
        if (FindStyleId(*box).value_or(0) >= 2)
            return box;
    if (FindStyleId(label).value_or(0) >= 2)
        return &label;
    return nullptr;
}

void LookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (FindStyleId(label))
        PaintStyledLabel(g, label);
    else
        juce::LookAndFeel_V2::drawLabel(g, label);
}

juce::Font LookAndFeel::getLabelFont(juce::Label& label)
{
    const auto* owner = FindStyledOwner(label);
    if (owner == nullptr)
        return label.getFont();
    const auto& style = GetStyle(FindStyleId(*owner), GetInteractionState(*owner));
    return GetFontForTextStyle(Utils::IDpi::GetDefault(), style.textStyle.value_or(4));
}

juce::Rectangle<int> LookAndFeel::GetLabelEditorBounds(juce::Label& label)
{
    const auto* owner = FindStyledOwner(label);
    const auto bounds = label.getLocalBounds();
    if (owner == nullptr || owner != &label)
        return bounds;
    return GetStyledTextBounds(Utils::IDpi::GetDefault(), 1, bounds.toFloat(), &label, label.getTitle(),
                               label.getText(), FindStyleId(label), GetInteractionState(label))
        .toNearestInt();
}

void LookAndFeel::PrepareLabelEditor(juce::Label& label, juce::TextEditor& editor)
{
    if (FindStyledOwner(label) == nullptr)
        return;
    editor.setIndents(0, 0);
    editor.setBorder(juce::BorderSize<int>(0));
    editor.resized();
}

void LookAndFeel::DrawLabel(juce::Graphics& g, Components::Label& label)
{
    if (FindStyleId(label))
    {
        PaintStyledLabel(g, label);
        return;
    }

    const bool editing = IsEditing(label);
    const auto background = OwnColour(label, editing ? juce::Label::backgroundWhenEditingColourId
                                                     : juce::Label::backgroundColourId);
    const auto textColour = OwnColour(label, editing ? juce::Label::textWhenEditingColourId
                                                     : juce::Label::textColourId);
    const auto text = label.GetDisplayText();
    const auto bounds = label.getLocalBounds().toFloat();

    g.setColour(background);
    g.fillRoundedRectangle(bounds, labelCornerSize);

    auto colour = textColour;
    if (!editing)
    {
        const auto area = label.getBorderSize().subtractedFrom(label.getLocalBounds());
        const float alphaFactor = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont(label);
        g.setColour(TimesAlpha(textColour, alphaFactor));
        g.setFont(font);
        if (!label.HasAlternateTextLayout())
        {
            g.drawText(text, area, label.getJustificationType(), true);
        }
        else if (text.isNotEmpty() && area.getX() < g.getClipBounds().getRight())
        {
            g.drawSingleLineText(text, area.getX(), juce::roundToInt(font.getAscent()),
                                 label.getJustificationType());
        }
        colour = TimesAlpha(OwnColour(label, juce::Label::outlineColourId), alphaFactor);
    }
    else if (label.isEnabled())
    {
        colour = OwnColour(label, juce::Label::outlineColourId);
    }

    g.setColour(colour);
    g.drawRoundedRectangle(bounds, labelCornerSize, 1.0f);

    if (label.GetLabelStyle() == 5)
    {
        g.setColour(textColour);
        juce::Path frame;
        frame.addRectangle(0.5f, 0.5f, juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                           juce::jmax(0.0f, bounds.getHeight() - 1.0f));
        g.strokePath(frame, juce::PathStrokeType(1.0f));
    }
}

juce::Label* LookAndFeel::createComboBoxTextBox(juce::ComboBox& box)
{
    auto* label = new ComboBoxTextBox();
    initPZComboBoxTextBox(box, *label);
    return label;
}

void LookAndFeel::initPZComboBoxTextBox(juce::ComboBox& box, juce::Label& label)
{
    if (!FindStyleId(box))
        return;
    SetStyleId(label, 1);
    label.onEditorHide = [weakBox = juce::Component::SafePointer<juce::ComboBox>(&box)]
    {
        if (auto* owner = weakBox.getComponent())
            owner->repaint(0, 0, owner->getWidth(), owner->getHeight());
    };
}
} // namespace pz::View::Presentation
