#pragma once

// One row of the in-app notification list: bold title, wrapped message, the notice's action
// buttons along the bottom and a close button whose arrow opens the row's options. A row asked to
// silence its notice adds the notice's id to the silenced list when the row goes. Message thread only.
#include "Notifications/IAppNotification.h"
#include "PryxShared/View/Components/Button.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/SplitButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pryx
{
class AppNotificationController;
}

namespace pryx::View::AppNotifications
{
class AppNotificationComponent : public pz::View::PryxComponentT<juce::Component>
{
public:
    // Ids of the options menu.
    enum MenuItem
    {
        CopyTextItem = 1,
        SilenceItem = 2,
        CloseItem = 3
    };

    explicit AppNotificationComponent(AppNotificationController& controller);
    ~AppNotificationComponent() override;

    // A null notice is ignored.
    void SetNotification(const AppNotificationPtr& notice);
    const AppNotificationPtr& GetNotification() const noexcept { return notification; }
    // Lays the texts out, makes the buttons and sets the row's height.
    void Update();
    // Removes the notice from the controller.
    void Close();

    void FillCloseMenu(juce::PopupMenu& menu);
    void MenuItemChosen(int itemId);
    bool IsSilencedWhenDiscarded() const noexcept { return silenceWhenDiscarded; }

    pz::View::Components::SplitButton& GetCloseButton() noexcept { return closeButton; }
    int GetNumActionButtons() const noexcept { return static_cast<int>(actionButtons.size()); }
    pz::View::Components::Button& GetActionButton(int index) { return *actionButtons.at(static_cast<size_t>(index)).first; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr int TitleWidth = 315;
    static constexpr int MessageWidth = 330;

private:
    void RunAction(const std::shared_ptr<AppNotificationAction>& action);

    AppNotificationController& controller;
    AppNotificationPtr notification;
    juce::TextLayout titleLayout;
    juce::TextLayout messageLayout;
    pz::View::Components::SplitButton closeButton;
    std::vector<std::pair<std::unique_ptr<pz::View::Components::Button>, std::shared_ptr<AppNotificationAction>>>
        actionButtons;
    bool silenceWhenDiscarded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppNotificationComponent)
};

// The colour of a theme colour id in the component's look and feel; transparent black without one.
juce::Colour ThemeColour(const juce::Component& component, int32_t colourId);
} // namespace pryx::View::AppNotifications
