#include "View/AppNotifications/AppNotificationComponent.h"

#include "Config/IAppConfig.h"
#include "Notifications/AppNotificationController.h"
#include "PryxShared/Platform/Launcher.h"
#include "PryxShared/View/Presentation/ImageCache.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"
#include "View/AppNotifications/NotificationIcons.h"

#include <cmath>

namespace pryx::View::AppNotifications
{
namespace
{
constexpr int BackgroundColour = 2015;
constexpr int MessageColour = 2026;
constexpr int TitleColour = 2029;
constexpr int SeparatorColour = 3;
constexpr float LayoutMaxHeight = 10000000.0f;

juce::TextLayout LayOut(const juce::String& text, const juce::Font& font, juce::Colour colour, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centredLeft);
    attributed.append(text, font, colour);
    juce::TextLayout layout;
    layout.createLayout(attributed, maxWidth, LayoutMaxHeight);
    return layout;
}

std::unique_ptr<juce::Drawable> MenuIcon(std::string_view svg)
{
    return pz::View::Presentation::ImageCache::GetImage(svg.data(), svg.size());
}

// Links come from whoever posted the notice: only web addresses go to the browser.
bool IsWebAddress(const juce::URL& url)
{
    const auto scheme = url.getScheme();
    return scheme.equalsIgnoreCase("http") || scheme.equalsIgnoreCase("https");
}
} // namespace

juce::Colour ThemeColour(const juce::Component& component, int32_t colourId)
{
    if (const auto* themed = dynamic_cast<const pz::View::Presentation::LookAndFeel*>(&component.getLookAndFeel()))
        return pz::View::Presentation::FindThemeColour(*themed, colourId);
    return {};
}

AppNotificationComponent::AppNotificationComponent(AppNotificationController& owner) : controller(owner)
{
}

AppNotificationComponent::~AppNotificationComponent()
{
    if (silenceWhenDiscarded && notification != nullptr)
        if (auto* config = GetAppConfig())
            config->SuppressNotification(notification->GetId().toString());
}

void AppNotificationComponent::SetNotification(const AppNotificationPtr& notice)
{
    if (notice == nullptr)
        return;
    notification = notice;
    Update();
}

void AppNotificationComponent::Update()
{
    if (notification == nullptr)
        return;

    const juce::Font font;
    titleLayout = LayOut(notification->GetTitle(), font.boldened(), ThemeColour(*this, TitleColour), TitleWidth);
    messageLayout = LayOut(notification->GetMessage(), font, ThemeColour(*this, MessageColour), MessageWidth);

    const auto cross = Icons::Cross();
    closeButton.SetSvgImage(cross.data(), cross.size());
    closeButton.SetTooltips(juce::translate("Close"), juce::translate("Options"));
    closeButton.SetOnClick([this] { Close(); });
    closeButton.SetMenuCallbacks([this](juce::PopupMenu& menu) { FillCloseMenu(menu); },
                                 [this](int itemId) { MenuItemChosen(itemId); });
    closeButton.setSize(36, 15);
    addAndMakeVisible(closeButton);

    actionButtons.clear();
    const juce::Font labelFont(12.0f);
    const auto buttonFill = findColour(juce::Label::textColourId).withAlpha(0.2f);
    for (const auto& action : notification->GetActions())
    {
        auto button = std::make_unique<pz::View::Components::Button>();
        button->setButtonText(action->GetLabel());
        button->setTooltip(action->GetTooltip());
        button->setColour(pz::View::Components::Button::backgroundColourId, buttonFill);
        button->onClick = [this, action] { RunAction(action); };
        button->setSize(static_cast<int>(std::ceil(labelFont.getStringWidthFloat(action->GetLabel()))) + 14, 20);
        addAndMakeVisible(*button);
        actionButtons.emplace_back(std::move(button), action);
    }

    const int height = (actionButtons.empty() ? 45 : 80) + static_cast<int>(messageLayout.getHeight());
    setSize(getWidth(), height);
}

void AppNotificationComponent::Close()
{
    if (notification != nullptr)
        controller.RemoveNotification(notification);
}

void AppNotificationComponent::RunAction(const std::shared_ptr<AppNotificationAction>& chosen)
{
    // The callback may run a loop that rebuilds the list and deletes this row: keep what it needs.
    const auto notice = notification;
    const auto action = chosen;
    if (notice == nullptr || action == nullptr)
        return;

    auto& owner = controller;
    if (action->GetDismissOnClick())
    {
        owner.RemoveNotification(notice);
        if (owner.IsEmpty())
            owner.HideList();
    }
    if (const auto& url = action->GetUrl(); ! url.isEmpty() && IsWebAddress(url))
        pz::Platform::Launcher::OpenInBrowser(url.toString(true));
    if (const auto callback = action->GetCallback())
        callback();
}

void AppNotificationComponent::FillCloseMenu(juce::PopupMenu& menu)
{
    if (notification == nullptr)
        return;
    menu.addItem(juce::PopupMenu::Item(juce::translate("Copy text")).setID(CopyTextItem).setImage(MenuIcon(Icons::Copy())));
    if (notification->IsSuppressible())
    {
        menu.addSeparator();
        if (silenceWhenDiscarded)
            menu.addItem(juce::PopupMenu::Item(juce::translate("Unsilence this notification"))
                             .setID(SilenceItem)
                             .setImage(MenuIcon(Icons::Bell())));
        else
            menu.addItem(juce::PopupMenu::Item(juce::translate("Silence this notification in the future"))
                             .setID(SilenceItem)
                             .setImage(MenuIcon(Icons::BellCrossedOut())));
    }
    menu.addSeparator();
    menu.addItem(juce::PopupMenu::Item(juce::translate("Close")).setID(CloseItem).setImage(MenuIcon(Icons::Cross())));
}

void AppNotificationComponent::MenuItemChosen(int itemId)
{
    if (notification == nullptr)
        return;
    switch (itemId)
    {
        case CopyTextItem:
            juce::SystemClipboard::copyTextToClipboard(notification->GetTitle() + "\n\n" + notification->GetMessage());
            break;
        case SilenceItem:
            if (notification->IsSuppressible())
                silenceWhenDiscarded = ! silenceWhenDiscarded;
            break;
        case CloseItem: Close(); break;
        default: break;
    }
}

void AppNotificationComponent::paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    if (width < 1 || height < 1)
        return;

    g.fillAll(ThemeColour(*this, BackgroundColour));
    if (notification == nullptr)
        return;
    if (! controller.IsEmpty())
    {
        g.setColour(ThemeColour(*this, SeparatorColour));
        g.fillRect(0, height - 1, width, 1);
    }

    const int top = juce::jmin(height, 25);
    titleLayout.draw(g, juce::Rectangle<int>(10, 10, juce::jmax(width - 20, 0), juce::jmax(top - 20, 0)).toFloat());
    int below = height - top;
    if (! actionButtons.empty())
        below -= juce::jmin(below, 40);
    messageLayout.draw(g, juce::Rectangle<int>(10, top + 10, juce::jmax(width - 20, 0), juce::jmax(below - 20, 0)).toFloat());
}

void AppNotificationComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    const int closeWidth = juce::jmin(width, closeButton.getWidth());
    closeButton.setBounds(width - closeWidth, juce::jmin(height, 5), closeWidth, closeButton.getHeight());

    const int room = height - juce::jmin(height, 5) - juce::jmin(height - 5, 25);
    const int gap = juce::jmin(room, 5);
    const int band = juce::jmin(room - gap, 40);
    const int y = height - gap - band;

    int x = juce::jmax(width - 14, 0);
    for (auto it = actionButtons.rbegin(); it != actionButtons.rend(); ++it)
    {
        auto& button = *it->first;
        const int w = juce::jmin(x, button.getWidth());
        x -= w;
        button.setBounds(x + 7, y + 7, w, juce::jmax(band - 14, 0));
        x -= juce::jmin(x, 5);
    }
}
} // namespace pryx::View::AppNotifications
