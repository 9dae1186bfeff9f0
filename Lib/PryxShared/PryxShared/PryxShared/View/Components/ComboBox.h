#pragma once

// The shared drop-down list: in one row a leading picture, a caption, the selected item's picture
// and its text, then the look and feel's arrow. Its style id goes on to its children as style 1
// (the box draws their text itself). Message thread only.
#include "PryxShared/View/Components/DrawableImage.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pz::View::Components
{
class ComboBox : public PryxComponentT<juce::ComboBox>
{
public:
    ComboBox();
    ~ComboBox() override;

    // JUCE 7's setter is not virtual: selections made through the menu reach the icon through the
    // selected-id value instead. Reselecting the current (non-zero) id does nothing.
    void setSelectedId(int newItemId, juce::NotificationType notification = juce::sendNotificationAsync);
    void showPopup() override;
    // The focus outline also follows the focus of the box's own editor.
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;

    void updateChildStyles();
    // Empty text removes the caption.
    void SetCaption(const juce::String& text);
    void UpdateSelectedItemIcon();
    void AddItem(int itemId, const std::shared_ptr<juce::Drawable>& image, const juce::String& text);

    // Shown first in the row; set by the boxes that use one.
    void SetLeadingIcon(std::unique_ptr<juce::Component> icon);

    juce::String getTooltip() override;
    juce::String onInit() override { return {}; }
    void OnStyleIdChanged(std::optional<int32_t> styleId) override;

    std::function<void()> onShowPopup;

    juce::Component* GetLeadingIcon() const noexcept { return leadingIcon.get(); }
    DrawableImage* GetSelectedItemIcon() const noexcept { return selectedItemIcon.get(); }
    Label* GetCaptionLabel() const noexcept { return captionLabel.get(); }
    // The framework's own label, showing the selected item's text.
    juce::Label* GetTextLabel() const;
    float GetCaptionProportion() const noexcept { return captionProportion; }
    void SetCaptionProportion(float proportion) { captionProportion = proportion; }

private:
    struct SelectionListener : juce::Value::Listener
    {
        explicit SelectionListener(ComboBox& box) : owner(box) {}
        void valueChanged(juce::Value&) override;
        ComboBox& owner;
    };

    const juce::PopupMenu::Item* FindItem(int itemId) const;

    int32_t reserved = 0;
    std::unique_ptr<juce::Component> leadingIcon;
    std::unique_ptr<DrawableImage> selectedItemIcon;
    std::unique_ptr<Label> captionLabel;
    float captionProportion = 0.25f;
    // The selection the icon was made for; menu selections arrive once more through the value.
    int iconItemId = 0;
    SelectionListener selectionListener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBox)
};
} // namespace pz::View::Components
