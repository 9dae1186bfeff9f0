#include "PryxShared/View/Components/ComboBox.h"

#include "PryxShared/View/Components/ComponentProperties.h"

namespace pz::View::Components
{
namespace
{
constexpr int captionLabelStyle = 13;
constexpr int sideMargin = 5;
constexpr int arrowWidth = 20;
constexpr int rowTop = 2;
constexpr int gapWidth = 5;
constexpr int minTextWidth = 10;

void SetStyleOfDescendants(juce::Component& parent, std::optional<int32_t> styleId)
{
    for (auto* child : parent.getChildren())
    {
        SetStyleId(*child, styleId);
        SetStyleOfDescendants(*child, styleId);
    }
}

const juce::PopupMenu::Item* FindIn(const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == itemId && item.subMenu == nullptr)
            return &item;
    }
    return nullptr;
}
} // namespace

ComboBox::ComboBox()
{
    getSelectedIdAsValue().addListener(&selectionListener);
}

ComboBox::~ComboBox()
{
    getSelectedIdAsValue().removeListener(&selectionListener);
    captionLabel.reset();
    selectedItemIcon.reset();
    leadingIcon.reset();
    onShowPopup = nullptr;
}

void ComboBox::SelectionListener::valueChanged(juce::Value&)
{
    if (owner.getSelectedId() != owner.iconItemId)
        owner.UpdateSelectedItemIcon();
}

void ComboBox::setSelectedId(int newItemId, juce::NotificationType notification)
{
    if (newItemId != 0 && newItemId == getSelectedId())
        return;
    juce::ComboBox::setSelectedId(newItemId, notification);
    UpdateSelectedItemIcon();
}

void ComboBox::focusOfChildComponentChanged(FocusChangeType)
{
    repaint();
}

void ComboBox::showPopup()
{
    if (onShowPopup)
        onShowPopup();
    juce::ComboBox::showPopup();
}

juce::Label* ComboBox::GetTextLabel() const
{
    for (auto* child : getChildren())
        if (child != captionLabel.get())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
    return nullptr;
}

const juce::PopupMenu::Item* ComboBox::FindItem(int itemId) const
{
    auto* menu = const_cast<ComboBox*>(this)->getRootMenu();
    return menu != nullptr ? FindIn(*menu, itemId) : nullptr;
}

void ComboBox::UpdateSelectedItemIcon()
{
    iconItemId = getSelectedId();
    std::unique_ptr<DrawableImage> icon;
    if (const auto* item = FindItem(iconItemId); item != nullptr && item->image != nullptr)
        icon = std::make_unique<DrawableImage>(item->image->createCopy());
    selectedItemIcon = std::move(icon);
    if (selectedItemIcon != nullptr)
        addAndMakeVisible(*selectedItemIcon);
    resized();
}

void ComboBox::AddItem(int itemId, const std::shared_ptr<juce::Drawable>& image, const juce::String& text)
{
    juce::PopupMenu::Item item(text);
    item.setID(itemId).setEnabled(true).setTicked(false);
    if (image != nullptr)
        item.setImage(image->createCopy());
    getRootMenu()->addItem(std::move(item));
}

void ComboBox::SetLeadingIcon(std::unique_ptr<juce::Component> icon)
{
    leadingIcon = std::move(icon);
    if (leadingIcon != nullptr)
        addAndMakeVisible(*leadingIcon);
    resized();
}

void ComboBox::SetCaption(const juce::String& text)
{
    setTitle(text);
    if (text.isNotEmpty())
    {
        if (captionLabel != nullptr)
        {
            captionLabel->setText(text, juce::dontSendNotification);
        }
        else
        {
            captionLabel = std::make_unique<Label>(text, captionLabelStyle);
            addAndMakeVisible(*captionLabel);
            updateChildStyles();
        }
    }
    else
    {
        captionLabel.reset();
    }
    resized();
}

void ComboBox::updateChildStyles()
{
    SetStyleOfDescendants(*this, GetStyleId(*this) ? std::optional<int32_t>(1) : std::nullopt);
}

void ComboBox::OnStyleIdChanged(std::optional<int32_t>)
{
    updateChildStyles();
}

void ComboBox::resized()
{
    auto* label = GetTextLabel();
    if (GetStyleId(*this))
    {
        // The look and feel lays the text out inside the style's margins; the icons stay put.
        if (label != nullptr && getWidth() > 0 && getHeight() > 0)
            getLookAndFeel().positionComboBoxText(*this, *label);
        return;
    }
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;
    int free = juce::jmax(0, juce::jmax(0, width - 2 * sideMargin) - arrowWidth);
    const int h = juce::jmax(0, height - 4);
    int x = sideMargin;

    if (leadingIcon != nullptr)
    {
        const int side = juce::jmin(free, h);
        leadingIcon->setBounds(x, rowTop, side, side);
        free -= side;
        const int gap = juce::jmin(free, gapWidth);
        free -= gap;
        x += side + gap;
    }
    if (captionLabel != nullptr)
    {
        const int share = static_cast<int>(static_cast<float>(free) * captionProportion + 0.5f);
        const int w = juce::jmin(free, juce::jmax(captionLabel->GetIdealWidth(), share));
        captionLabel->setBounds(x, rowTop, w, h);
        free -= w;
        const int gap = juce::jmin(free, gapWidth);
        free -= gap;
        x += w + gap;
    }
    if (selectedItemIcon != nullptr)
    {
        const int side = juce::jmin(free, h);
        selectedItemIcon->setBounds(x, rowTop, side, side);
        const int gap = juce::jmin(free - side, gapWidth);
        free -= side + gap;
        x += side + gap;
    }
    if (label != nullptr)
    {
        label->setVisible(free > minTextWidth);
        if (label->isVisible())
            label->setBounds(x, rowTop, free, h);
    }
}

juce::String ComboBox::getTooltip()
{
    auto* label = GetTextLabel();
    if (label == nullptr)
        return juce::ComboBox::getTooltip();
    const auto tooltip = label->getTooltip();
    return tooltip.isNotEmpty() ? tooltip : label->getText();
}
} // namespace pz::View::Components
