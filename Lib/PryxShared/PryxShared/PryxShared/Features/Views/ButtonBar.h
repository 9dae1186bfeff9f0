#pragma once

// The row (or column) of dialog buttons under the program's dialogs: OK, Deny, up to three custom
// buttons and Cancel chosen by flags, an optional help button that triggers a command and one
// optional extra component. A click ends the enclosing dialog's modal state with the button's id.
// ViewWithButtonBar is the standard dialog body: an optional titled header, the content, the bar.
// Message thread only.
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Help/IHelpProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pz::Features
{
struct ButtonBarConfig
{
    // Bits of the buttons wanted: OK 1, Deny 2, Custom1 4, Custom2 8, Custom3 16.
    int32_t buttons = 1;
    // Negative: no help button.
    int32_t helpCommandId = -1;
    bool showHeader = false;
    bool noCancel = false;
    bool vertical = false;
};

class ButtonBar : public View::PryxComponentT<juce::Component>, private juce::Button::Listener
{
public:
    enum ButtonId : int32_t
    {
        CancelId = 0,
        OkId = 1,
        DenyId = 2,
        Custom1Id = 4,
        Custom2Id = 8,
        Custom3Id = 16,
    };

    class BarButton : public View::Components::Button
    {
    public:
        explicit BarButton(int32_t buttonId);
        // Keeps the colours set at construction when the look and feel changes.
        void lookAndFeelChanged() override {}

        const int32_t id;
        // 0 or more: a click ends the dialog with this value and tells nobody.
        int32_t modalResult = -1;
        int32_t reserved = 0;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void ButtonClicked(int32_t id) {}
        virtual void ButtonPressed(int32_t id) {}
    };

    ButtonBar(ButtonBarConfig config, std::unique_ptr<juce::Component> extraComponent = nullptr);
    ~ButtonBar() override;

    // The ids of the buttons a flags value makes, in bar order, without Cancel; none for a value
    // the bar does not know.
    static std::vector<int32_t> ButtonIdsFor(int32_t flags);
    static juce::String DefaultText(int32_t id);
    static std::unique_ptr<BarButton> MakeBarButton(int32_t id);

    int GetPreferredHeight() const;
    void SetButtonText(int32_t id, const juce::String& text, const juce::String& tooltip = {});
    void SetModalResult(int32_t id, int32_t value);
    void SetCustom1Enabled(bool enabled);

    BarButton* FindButton(int32_t id) const;
    const std::vector<std::unique_ptr<BarButton>>& GetButtons() const noexcept { return buttons; }
    View::Components::Button& GetHelpButton() noexcept { return helpButton; }
    bool HasHelpButton() const noexcept { return config.helpCommandId >= 0; }
    juce::Component* GetExtraComponent() const noexcept { return extra.get(); }

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    void resized() override;
    void paint(juce::Graphics& g) override;
    bool OnMouseDown(const juce::MouseEvent& e) override;

private:
    void buttonClicked(juce::Button* button) override;
    void EndDialog(int result);
    void LayoutRow();
    void LayoutColumn();
    bool HasCancel() const;
    // Calls each listener still registered; stops when a listener deletes the bar.
    template <typename Call>
    void Notify(Call&& call);

    std::vector<std::unique_ptr<BarButton>> buttons;
    std::unique_ptr<juce::Component> extra;
    View::Components::Button helpButton;
    ButtonBarConfig config;
    std::vector<Listener*> listeners;
};

class ViewWithButtonBar : public View::PryxComponentT<juce::Component>, public View::Help::IHelpProvider
{
public:
    static constexpr int HeaderHeight = 50;

    ViewWithButtonBar(std::unique_ptr<juce::Component> content, ButtonBarConfig config,
                      std::unique_ptr<juce::Component> extraComponent = nullptr, const juce::String& title = {});
    ~ViewWithButtonBar() override;

    void SetButtonText(int32_t id, const juce::String& text, const juce::String& tooltip = {});
    void SetCustom1Enabled(bool enabled);
    // Wraps the content: its width, and its height plus margins, header and bar.
    void UpdateSize();

    ButtonBar& GetButtonBar() noexcept { return bar; }
    juce::Component* GetContent() const noexcept { return content.get(); }
    juce::Rectangle<int> GetHeaderArea() const noexcept { return headerArea; }

    juce::String onInit() override;
    void visibilityChanged() override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    int32_t GetHelpTopicId() override;

private:
    ButtonBar bar;
    juce::Component header;
    View::Components::Label titleLabel;
    std::unique_ptr<juce::Component> content;
    juce::String title;
    bool showHeader = false;
    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> barArea;
};
} // namespace pz::Features
