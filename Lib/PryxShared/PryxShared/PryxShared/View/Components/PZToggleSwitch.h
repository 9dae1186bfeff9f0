#pragma once

// The animated switch: a two-state toggle with a sliding knob (optionally labelled by its first
// item) or a segmented control whose highlight slides to the selected item. Selection changes are
// broadcast and reported through onSelectionChanged. Message thread only.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
class RangedAudioParameter;
}

namespace pz::View::Components
{
class PZToggleSwitchParameterAttachment;

enum class PZToggleSwitchNotificationHint : int32_t
{
    SelectionChanged = 0, // no payload
};

// Short view animations: 150 ms along the ease-out curve, cubic Bezier (0, 0, 0.58, 1).
namespace ViewAnimation
{
inline constexpr double DurationMs = 150.0;
// The eased progress for a linear progress of 0 to 1.
float EaseOut(float linear);
} // namespace ViewAnimation

class PZToggleSwitch : public PryxComponentT<juce::Component>,
                       public pz::Utils::UINotificationBroadcaster<PZToggleSwitchNotificationHint>
{
public:
    class PZToggleSwitchItem : public juce::Component, public juce::TooltipClient
    {
    public:
        PZToggleSwitchItem(PZToggleSwitch& owner, std::optional<int> id, std::shared_ptr<juce::Drawable> image,
                           std::string text, std::string tooltip = {});

        std::optional<int> GetId() const noexcept { return id; }
        juce::Drawable* GetImage() const noexcept { return image.get(); }
        juce::String GetText() const { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }
        void SetTooltipText(std::string utf8) { tooltip = std::move(utf8); }
        juce::String getTooltip() override;
        // The switch draws its items.
        void paint(juce::Graphics&) override {}

    private:
        PZToggleSwitch& owner;
        std::optional<int> id;
        std::shared_ptr<juce::Drawable> image;
        std::string text;
        std::string tooltip;
    };

    enum Mode
    {
        ModeCleared = 0,
        ModeToggle = 1,
        ModeLabelledToggle = 2,
        ModeSegmented = 3,
    };

    // A plain toggle: two blank items, the first selected.
    PZToggleSwitch();
    ~PZToggleSwitch() override;

    int AddItem(std::optional<int> itemId, std::shared_ptr<juce::Drawable> image, const juce::String& text);
    int AddItem(std::optional<int> itemId, const juce::String& text) { return AddItem(itemId, nullptr, text); }
    int AddItem(std::optional<int> itemId, std::shared_ptr<juce::Drawable> image)
    {
        return AddItem(itemId, std::move(image), {});
    }
    int AddBlankItem();
    void Clear();
    void MakeToggle();

    void SetSelectedItem(PZToggleSwitchItem* item, bool notify);
    // Negative or past the end selects no item.
    void SetSelectedIndex(int index, bool notify);
    void SelectItemById(std::optional<int> itemId);
    int GetSelectedIndex() const;
    // The selected index over (count - 1); -1 / (count - 1) with none selected; 0 below two items.
    float GetPosition() const;
    void SetPosition(float position);
    // Toggle layout: (toggle width, height); segmented: (width, track height within the height).
    std::pair<int, int> GetIdealSize() const;
    void SetTooltip(const juce::String& text);
    // Mirrors the switch onto the parameter (see PZToggleSwitchParameterAttachment) for as long as
    // the switch lives or until the next call; null detaches.
    void AttachParameter(juce::RangedAudioParameter* parameter, bool inverted = false);
    PZToggleSwitchParameterAttachment* GetParameterAttachment() const noexcept { return parameterAttachment.get(); }

    // 0 small, 1 medium, 2 large (the default).
    void SetSwitchSize(int newSize);
    int GetSwitchSize() const noexcept { return size; }
    int GetMode() const noexcept { return mode; }
    bool IsToggleLayout() const noexcept { return mode == ModeToggle || mode == ModeLabelledToggle; }
    int GetItemCount() const noexcept { return static_cast<int>(items.size()); }
    PZToggleSwitchItem* GetItem(int index) const;
    PZToggleSwitchItem* GetSelectedItem() const noexcept { return selected; }
    juce::Rectangle<float> GetHighlightBounds() const noexcept { return highlight; }
    bool IsAnimating() const noexcept { return mouseDownAnimator.running || mouseUpAnimator.running; }

    // Moves running animations to this time (milliseconds); the display frame callback calls it.
    // An animation's clock starts at the first frame after it was started.
    void AdvanceAnimations(double nowMs);

    std::function<void()> onSelectionChanged;
    int itemStyleId = 1021;

    bool OnMouseDown(const juce::MouseEvent& e) override;
    bool OnMouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    struct Animator
    {
        bool running = false;
        std::optional<double> startMs;
        juce::Rectangle<float> from, to;
    };

    PZToggleSwitchItem* ItemOf(const juce::MouseEvent& e) const;
    int IndexOf(const PZToggleSwitchItem* item) const;
    int TrackHeight() const;
    int TrackWidth() const;
    void StartMouseUpAnimation();
    void StartMouseDownAnimation();
    void Advance(Animator& animator, double nowMs);

    std::unique_ptr<PZToggleSwitchParameterAttachment> parameterAttachment;
    int mode = ModeToggle;
    std::vector<std::unique_ptr<PZToggleSwitchItem>> items;
    PZToggleSwitchItem* selected = nullptr;
    PZToggleSwitchItem* pressed = nullptr;
    juce::Rectangle<float> highlight;
    Animator mouseDownAnimator, mouseUpAnimator;
    int size = 2;
    juce::VBlankAttachment frames;
};
} // namespace pz::View::Components
