// The shared look and feel's popup menus, menu bars and combo boxes.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <cmath>

namespace pz::View::Presentation
{
namespace
{
const char comboChevron[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M14.3535 5.85349L8 12.207L1.64648 5.85349L2.35352 5.14645L8 10.7929L13.6465 5.14645L14.3535 5.85349Z" fill="#000000"/></svg>)";

juce::Font Scaled(juce::Font font, float factor)
{
    font.setHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() * factor));
    return font;
}
} // namespace

void PryxSharedLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.drawRect(0, 0, width, height, 1);
}

void PryxSharedLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    juce::PopupMenu::Item item(text);
    item.isSeparator = isSeparator;
    item.isEnabled = isActive;
    item.isTicked = isTicked;
    item.shortcutKeyDescription = shortcutKeyText;
    if (icon != nullptr)
        item.image = icon->createCopy();
    if (textColour != nullptr)
        item.colour = *textColour;
    if (hasSubMenu)
        item.itemID = 0;
    DrawPopupMenuItem(g, area, item, isHighlighted);
}

void PryxSharedLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         bool isHighlighted, const juce::PopupMenu::Item& item,
                                                         const juce::PopupMenu::Options&)
{
    DrawPopupMenuItem(g, area, item, isHighlighted);
}

void PryxSharedLookAndFeel::DrawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::PopupMenu::Item& item, bool isHighlighted)
{
    const auto textColourBase = findColour(juce::PopupMenu::textColourId);
    const auto font = GetDefaultFont();
    if (item.isSeparator)
    {
        float lineX = 5.0f;
        if (item.text.isNotEmpty())
        {
            const auto labelFont = Scaled(font, 0.9f);
            g.setFont(labelFont);
            g.setColour(textColourBase);
            g.drawText(item.text, area.withLeft(area.getX() + 5), juce::Justification::centredLeft, false);
            lineX = static_cast<float>(static_cast<int>(std::ceil(labelFont.getStringWidthFloat(item.text)))) + 10.0f;
        }
        g.setColour(textColourBase.withAlpha(static_cast<juce::uint8>(0x4c)));
        const float right = static_cast<float>(area.getRight()) - 5.0f;
        g.fillRect(static_cast<float>(area.getX()) + lineX, static_cast<float>(area.getCentreY()),
                   juce::jmax(0.0f, right - static_cast<float>(area.getX()) - lineX), 1.0f);
        return;
    }

    auto textColour = item.colour != juce::Colour() ? item.colour : textColourBase;
    if (isHighlighted && item.isEnabled)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(area.reduced(2));
    }
    else if (!item.isEnabled)
    {
        textColour = WithAlphaScaled(textColour, 0.5f);
    }
    g.setFont(font);

    const int square = juce::jmin(area.getWidth(), area.getHeight());
    const auto iconSquare = area.withWidth(square).toFloat();
    const auto pictureArea = iconSquare.reduced((static_cast<float>(area.getHeight()) - font.getHeight()) / 2.0f);
    if (item.image != nullptr)
    {
        auto picture = item.image->createCopy();
        if (dynamic_cast<juce::DrawableComposite*>(picture.get()) != nullptr)
        {
            picture->replaceColour(juce::Colours::black, textColourBase);
            picture->replaceColour(juce::Colours::white, textColourBase);
        }
        picture->drawWithin(g, pictureArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination,
                            item.isEnabled ? 1.0f : 0.5f);
    }
    else if (item.isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.setColour(textColourBase);
        g.fillPath(tick, tick.getTransformToScaleToFit(pictureArea, true));
    }

    auto textArea = area.withTrimmedLeft(square).toFloat();
    g.setColour(textColour);
    const bool hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);
    if (hasSubMenu)
    {
        const float j = 0.6f * font.getAscent();
        const float arrowWidth = juce::jmin(textArea.getWidth(), static_cast<float>(static_cast<int>(j)) + 5.0f);
        const float x = textArea.getRight() - arrowWidth;
        const float cy = static_cast<float>(area.getCentreY());
        juce::Path arrow;
        arrow.startNewSubPath(x, cy - j / 2.0f);
        arrow.lineTo(x + 0.6f * j, cy);
        arrow.lineTo(x, cy + j / 2.0f);
        g.strokePath(arrow, juce::PathStrokeType(2.0f));
        textArea.removeFromRight(arrowWidth);
    }
    textArea.removeFromRight(juce::jmin(6.0f, textArea.getWidth()));
    g.drawText(item.text, textArea, juce::Justification::centredLeft, false);
    if (item.shortcutKeyDescription.isNotEmpty())
    {
        auto shortcutFont = Scaled(font, 0.95f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.setColour(textColour.withAlpha(static_cast<juce::uint8>(0x99)));
        g.drawText(item.shortcutKeyDescription, textArea, juce::Justification::centredRight, false);
    }
}

void PryxSharedLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    g.setColour(juce::Colour(0x0a000000u));
    g.fillRect(area);
    g.setFont(GetDefaultFont().boldened());
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    g.drawText(sectionName, area.reduced(8, 0), juce::Justification::centredLeft, false);
}

void PryxSharedLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    const int quarter = juce::roundToInt(0.25 * idealWidth);
    if (isSeparator && text.isEmpty())
    {
        idealWidth += quarter;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 11 : 11;
    }
    else
    {
        auto font = GetDefaultFont();
        if (standardMenuItemHeight > 0 && font.getHeight() > static_cast<float>(standardMenuItemHeight) / 1.45f)
            font.setHeight(static_cast<float>(standardMenuItemHeight) / 1.45f);
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 28;
        idealWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(text))) + 2 * idealHeight;
    }
    idealWidth += quarter;
}

void PryxSharedLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                                  juce::MenuBarComponent& bar)
{
    g.setColour(ResolveColour(&bar, 4077));
    g.fillRect(0, 0, width, height);
}

void PryxSharedLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                            const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                            bool, juce::MenuBarComponent& bar)
{
    const bool active = bar.isEnabled() && (isMenuOpen || isMouseOverItem);
    g.fillAll(ResolveColour(&bar, active ? 4080 : 4078));
    g.setColour(ResolveColour(&bar, active ? 4081 : 4079));
    g.setFont(getMenuBarFont(bar, itemIndex, itemText));
    g.drawText(itemText, 0, 0, width, height, juce::Justification::centred, false);
}

void PryxSharedLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                         int, juce::ComboBox& box)
{
    if (const auto styleId = FindStyleId(box))
    {
        juce::String text;
        if (const auto* label = dynamic_cast<const juce::Label*>(box.getChildComponent(0)))
            text = label->getText();
        PaintStyledControl(g, Utils::IDpi::GetDefault(), &box, 10, box.getLocalBounds().toFloat(), {}, nullptr, text,
                           {}, styleId, GetInteractionState(box), 0);
        return;
    }

    auto background = box.findColour(juce::ComboBox::backgroundColourId);
    if (box.isEnabled() && box.isMouseOver(true))
        background = Darkened(background, 1.0f / 1.2f);
    if (isButtonDown)
        background = Darkened(background, 1.0f / 1.3f);
    const bool inChoice = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr;
    g.setColour(background);
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), inChoice ? 0.0f : 4.0f);

    if (auto arrow = ImageCache::GetSvgImage(comboChevron, sizeof(comboChevron) - 1))
    {
        SetCurrentColour(*arrow, box.findColour(juce::ComboBox::arrowColourId));
        const int m = juce::jmin(width, 24);
        const juce::Rectangle<float> area(static_cast<float>(width - m + 2), 2.0f,
                                          static_cast<float>(juce::jmax(0, m - juce::jmin(m, 8) - 4)),
                                          static_cast<float>(juce::jmax(0, height - 4)));
        arrow->drawWithin(g, area, juce::RectanglePlacement::centred, box.isEnabled() ? 0.7f : 0.2f);
    }
}

void PryxSharedLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    if (const auto styleId = FindStyleId(box))
    {
        const auto bounds = GetStyledTextBounds(Utils::IDpi::GetDefault(), 10, box.getLocalBounds().toFloat(), &box,
                                                label.getText(), {}, styleId, GetInteractionState(box));
        label.setBounds(bounds.getSmallestIntegerContainer().getIntersection(box.getLocalBounds().withY(
            bounds.toNearestInt().getY())));
        return;
    }
    label.setBounds(3, 1, box.getWidth() - 25, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

juce::PopupMenu::Options PryxSharedLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box,
                                                                               juce::Label& label)
{
    return juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu(box, label).withStandardItemHeight(0);
}

void PryxSharedLookAndFeel::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                                                juce::Label& label)
{
    if (const auto styleId = FindStyleId(box))
    {
        if (label.getCurrentTextEditor() == nullptr)
        {
            const auto& style = GetStyle(styleId, GetInteractionState(box));
            DrawItemText(g, Utils::IDpi::GetDefault(), {}, box.getTextWhenNothingSelected(),
                         label.getBounds().toFloat(), style.textStyle.value_or(0),
                         style.justification.value_or(juce::Justification::centredLeft),
                         ResolveColour(&box, style.foregroundColour), std::nullopt, std::nullopt, std::nullopt, 0);
        }
        return;
    }
    g.setColour(ResolveColour(&box, 0x30000300));
    const auto font = label.getFont();
    g.setFont(font);
    const auto area = label.getBorderSize().subtractedFrom(label.getBounds());
    g.drawFittedText(box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                     juce::jmax(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                     label.getMinimumHorizontalScale());
}
} // namespace pz::View::Presentation
