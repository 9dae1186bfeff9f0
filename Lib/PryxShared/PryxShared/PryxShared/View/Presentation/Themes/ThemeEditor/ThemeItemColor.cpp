#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColor.h"

#include "PryxShared/View/Components/CallOutBox.h"
#include "PryxShared/View/Components/ColourSelector.h"
#include "PryxShared/View/Presentation/DrawTransparencyCheckerboard.h"
#include "PryxShared/View/Presentation/ImageCache.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
// Drawn in black so the swatch button can recolour them.
const char resetIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M12.6 4.2A6 6 0 1 0 14 8h-1.5a4.5 4.5 0 1 1-1.05-2.9L9.5 7H14V2.5z" fill="#000000"/></svg>)";
const char warningIcon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M8 1.5L15.2 14.5H0.8ZM8 3.6L2.6 13.3H13.4Z" fill="#000000" fill-rule="evenodd"/>
<path d="M7.3 6h1.4v4.3H7.3zM7.3 11.1h1.4v1.4H7.3z" fill="#000000"/></svg>)";

constexpr int kButtonSize = 18;
constexpr int kNameStripHeight = 20;

const juce::String transparencyWarning =
    "Using transparency is not recommended. It can cause display/performance issues.";
const juce::String hiddenButtonWarning =
    "This color will not be visible because the 'Show Button Backgrounds' option is off.";

ColorScheme& SchemeInUse()
{
    auto* editor = IThemeEditor::GetCurrent();
    return editor != nullptr ? editor->GetColorScheme() : ColorScheme::GetInstance();
}

bool IsOnly(const juce::ModifierKeys& mods, juce::ModifierKeys::Flags button)
{
    return mods.getRawFlags() == button;
}
} // namespace

ThemeItemColor::ThemeItemColor(ThemeItem& item)
    : ThemeItemComponent(&item),
      themeItem(item),
      warningButton(std::make_unique<ThemeItemSwatchButton>(
          juce::Colour(0xff171717u), juce::Colour(0xffffff00u), juce::Colour(0xff171717u),
          ImageCache::GetSvgImage(warningIcon, sizeof(warningIcon) - 1))),
      resetButton(std::make_unique<ThemeItemSwatchButton>(
          juce::Colour(0xff171717u), juce::Colour(0xff3d3d3du), juce::Colour(0xffebebebu),
          ImageCache::GetSvgImage(resetIcon, sizeof(resetIcon) - 1)))
{
    resetButton->setTooltip("Reset");
    resetButton->SetClickAction([this] {
        if (auto* editor = IThemeEditor::GetCurrent())
            editor->ResetItem(themeItem);
        else
            themeItem.Reset();
        UpdateWarnings();
    });
    addChildComponent(*resetButton);
    addChildComponent(*warningButton);
    UpdateWarnings();
}

ThemeItemColor::~ThemeItemColor()
{
    stopTimer(ApplyTimerId);
    stopTimer(SingleClickTimerId);
    if (selector != nullptr)
        selector->removeChangeListener(this);
}

void ThemeItemColor::OnItemChanged()
{
    UpdateWarnings();
    repaint();
}

void ThemeItemColor::UpdateWarnings()
{
    const bool modified = themeItem.IsModified();
    resetButton->setVisible(modified);

    juce::StringArray warnings;
    if (modified)
    {
        const auto colour = themeItem.GetColour().value_or(juce::Colour(0x00000000u));
        if (colour.getAlpha() != 0xff)
            warnings.add(transparencyWarning);
        if (!SchemeInUse().GetSettings().GetShowButtonBackgrounds()
            && themeItem.HasFlags(ThemeItem::BackgroundFlag | ThemeItem::ButtonFlag))
            warnings.add(hiddenButtonWarning);
        warningButton->setTooltip(warnings.joinIntoString("\n"));
    }
    warningButton->setVisible(!warnings.isEmpty());
}

void ThemeItemColor::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto colour = themeItem.GetColour().value_or(juce::Colour(0x00000000u));
    const bool modified = themeItem.IsModified();

    juce::Path shape;
    shape.addRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);
    if (colour.getAlpha() != 0xff)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(shape);
        DrawTransparencyCheckerboard(g, { 0.0f, 0.0f, w, h }, 3.0f, 1.0f);
    }
    g.setColour(colour);
    g.fillPath(shape);

    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(shape);
        g.setColour(juce::Colour(0xff171717u));
        g.fillRect(0.0f, h - kNameStripHeight, w, static_cast<float>(kNameStripHeight));
        g.setColour(juce::Colour(modified ? 0xffffffffu : 0xffbdbdbdu));
        g.drawFittedText(juce::String::fromUTF8(themeItem.GetName().c_str()), 3, getHeight() - kNameStripHeight,
                         std::max(0, getWidth() - 6), kNameStripHeight, juce::Justification::centred, 1, 1.0f);
    }

    g.setColour(juce::Colour(modified ? 0xff7d7d7du : 0xff3d3d3du));
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 3.0f, 1.0f);
}

void ThemeItemColor::resized()
{
    const juce::Rectangle<int> row(5, 5, getWidth() - 10, kButtonSize);
    const int resetWidth = std::min(kButtonSize, row.getWidth());
    resetButton->setBounds(row.getRight() - resetWidth, row.getY(), resetWidth, kButtonSize);
    const int warningWidth = std::max(0, std::min(kButtonSize, row.getWidth() - resetWidth));
    warningButton->setBounds(row.getX(), row.getY(), warningWidth, kButtonSize);
}

bool ThemeItemColor::OnMouseDown(const juce::MouseEvent& e)
{
    if (!IsOnly(e.mods, juce::ModifierKeys::leftButtonModifier))
        return false;
    if (e.getNumberOfClicks() == 1)
        startTimer(SingleClickTimerId, SingleClickMs);
    return true;
}

bool ThemeItemColor::OnMouseUp(const juce::MouseEvent& e)
{
    if (!IsOnly(e.mods, juce::ModifierKeys::rightButtonModifier))
        return false;
    themeItem.ShowContextMenu();
    return true;
}

bool ThemeItemColor::OnMouseDoubleClick(const juce::MouseEvent& e)
{
    if (!IsOnly(e.mods, juce::ModifierKeys::leftButtonModifier))
        return false;
    stopTimer(SingleClickTimerId);
    themeItem.Highlight();
    return true;
}

void ThemeItemColor::timerCallback(int timerId)
{
    if (timerId == SingleClickTimerId)
    {
        stopTimer(SingleClickTimerId);
        OpenSelector();
    }
    else if (timerId == ApplyTimerId)
    {
        stopTimer(ApplyTimerId);
        if (auto* editor = IThemeEditor::GetCurrent())
            editor->ApplyChanges();
    }
}

void ThemeItemColor::OpenSelector()
{
    auto* editor = IThemeEditor::GetCurrent();
    if (editor != nullptr)
        if (auto* undo = editor->GetUndoManager())
            undo->beginNewTransaction();

    auto content = std::make_unique<pz::View::Components::ColourSelector>(pz::View::Components::ColourSelector::AllOptions);
    content->setSize(SelectorWidth, SelectorHeight);
    content->SetCurrentColour(themeItem.GetColour().value_or(juce::Colour(0x00000000u)), juce::dontSendNotification);
    content->addChangeListener(this);
    selector = content.get();

    // The program's box: it ignores the tail of the click that opened it and owns the selector.
    auto& box = pz::View::Components::CallOutBox::LaunchAsynchronously(std::move(content), getScreenBounds(), nullptr);
    if (editor != nullptr && &box.getLookAndFeel() != &editor->GetEditorLookAndFeel())
        box.setLookAndFeel(&editor->GetEditorLookAndFeel());
}

void ThemeItemColor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* changed = dynamic_cast<pz::View::Components::ColourSelector*>(source);
    if (changed == nullptr)
        return;
    // GetCurrentColour is opaque already when the selector hides the alpha channel.
    if (themeItem.SetColour(changed->GetCurrentColour(), true))
        themeItem.BroadcastChanged();
    startTimer(ApplyTimerId, ApplyDelayMs);
}

juce::String ThemeItemColor::getTooltip()
{
    auto text = themeItem.GetDescription();
    if (text.empty() && themeItem.GetParent() != nullptr)
        text = themeItem.GetParent()->GetDescription();
    return juce::String::fromUTF8(text.c_str());
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
