#include "View/TitleBar/PryxAppTitleBar.h"

#include "View/MainWindow.h"
#include "View/NotificationsButton.h"
#include "View/WindowFrame.h"

namespace pryx::View
{
namespace
{
// A rounded square with an open ring: the program's mark, drawn in the button's icon colour.
const char logoSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 1024">
<rect x="96" y="96" width="832" height="832" rx="192" fill="#E8EAED"/>
<circle cx="500" cy="500" r="250" fill="none" stroke="#202124" stroke-width="110"/>
<path d="M600 600 L790 790" stroke="#202124" stroke-width="120" stroke-linecap="round"/>
</svg>)";

constexpr int windowButtonWidth = 46;
constexpr int logoLeft = 4;
constexpr int logoWidth = 23;
constexpr int menuBarLeftWithLogo = 27;
constexpr int bellWidth = 23;
constexpr int menuBarBackgroundId = 4077;
constexpr int menuBarItemBackgroundId = 4078;
constexpr int menuBarTextId = 4079;
constexpr int menuBarActiveTextId = 4081;
} // namespace

TitleBarLayout LayoutTitleBar(int w, int h, bool custom, int menuBarWidth)
{
    TitleBarLayout layout;
    const int reserved = custom ? juce::jmin(w, 3 * windowButtonWidth) : 0;
    const int inner = w - reserved;
    int menuX = 0;
    if (custom)
    {
        const int x = juce::jmin(w, logoLeft);
        layout.logo = { x, 0, juce::jlimit(0, logoWidth, inner - x), h };
        menuX = menuBarLeftWithLogo;
    }
    layout.menuBar = { menuX, 0, juce::jlimit(0, menuBarWidth, inner - menuX), h };

    if (custom)
    {
        // From the right edge, each button taking what is left up to its width.
        int right = w;
        auto take = [&right] {
            const int width = juce::jmin(windowButtonWidth, right);
            right -= width;
            return juce::Rectangle<int>(right, 0, width, 0);
        };
        layout.close = take().withHeight(h);
        layout.maximise = take().withHeight(h);
        layout.minimise = take().withHeight(h);
        const int m = layout.minimise.getX();
        const int width = juce::jmin(juce::jmax(m - 33, 0), bellWidth);
        layout.notifications = { juce::jmax(m - 33, 0) - width + juce::jmin(m - 23, 10), 2, width, juce::jmax(h - 4, 0) };
    }
    else
    {
        const int a = juce::jmax(inner - 20, 0);
        const int width = juce::jmin(a, bellWidth);
        layout.notifications = { a - width + 10, 2, width, juce::jmax(h - 4, 0) };
    }
    return layout;
}

PryxAppTitleBar::PryxAppTitleBar()
{
    setOpaque(false);
    SetNotificationsButton(std::make_unique<NotificationsButton>());
}

PryxAppTitleBar::~PryxAppTitleBar()
{
    if (menuBar != nullptr)
        menuBar->setModel(nullptr);
}

void PryxAppTitleBar::SetNotificationsButton(std::unique_ptr<juce::Component> button)
{
    if (notificationsButton != nullptr)
        removeChildComponent(notificationsButton.get());
    notificationsButton = std::move(button);
    if (notificationsButton != nullptr)
        addAndMakeVisible(*notificationsButton);
    resized();
}

void PryxAppTitleBar::SetMenuBarModel(juce::MenuBarModel* model)
{
    menuModel = model;
    if (menuBar != nullptr)
    {
        menuBar->setModel(menuModel);
        resized();
    }
}

int PryxAppTitleBar::MeasureMenuBar() const
{
    if (menuBar == nullptr || menuModel == nullptr)
        return 0;
    // Item widths follow the bar's height and font, so they are measured at the final height.
    const auto names = menuModel->getMenuBarNames();
    int width = 0;
    for (int i = 0; i < names.size(); ++i)
        width += menuBar->getLookAndFeel().getMenuBarItemWidth(*menuBar, i, names[i]);
    return width;
}

void PryxAppTitleBar::lookAndFeelChanged()
{
    GiveMenuBarColours();
    resized();
}

void PryxAppTitleBar::GiveMenuBarColours()
{
    if (menuBar == nullptr)
        return;
    // A theme without menu-bar rows still shows readable menus: the popup menu's own colours.
    auto& lookAndFeel = getLookAndFeel();
    const struct
    {
        int id;
        int fallback;
    } rows[] = { { menuBarBackgroundId, -1 },
                 { menuBarItemBackgroundId, -1 },
                 { menuBarTextId, juce::PopupMenu::textColourId },
                 { menuBarActiveTextId, juce::PopupMenu::highlightedTextColourId } };
    for (const auto& row : rows)
    {
        if (lookAndFeel.isColourSpecified(row.id))
            menuBar->removeColour(row.id);
        else
            menuBar->setColour(row.id, row.fallback < 0 ? juce::Colours::transparentBlack : lookAndFeel.findColour(row.fallback));
    }
}

juce::String PryxAppTitleBar::onInit()
{
    if (auto error = PryxAppToolbarBase::onInit(); error.isNotEmpty())
        return error;

    if (notificationsButton != nullptr)
        addAndMakeVisible(*notificationsButton);

    menuBar = std::make_unique<juce::MenuBarComponent>();
    GiveMenuBarColours();
    addAndMakeVisible(*menuBar);
    SetMenuBarModel(menuModel);

    minimiseButton.onClick = [this] {
        if (auto* window = GetWindow(); window != nullptr && ! window->isMinimised())
            window->setMinimised(true);
    };
    maximiseButton.setClickingTogglesState(true);
    maximiseButton.onClick = [this] {
        if (auto* window = GetWindow())
            window->ToggleMaximised();
        UpdateMaximiseButton();
    };
    closeButton.onClick = [] {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    };
    minimiseButton.setTooltip("Minimize");
    maximiseButton.setTooltip("Maximize");
    closeButton.setTooltip("Close");
    UpdateMaximiseButton();
    addAndMakeVisible(minimiseButton);
    addAndMakeVisible(maximiseButton);
    addAndMakeVisible(closeButton);

    logoButton.SetSvgImage(logoSvg, sizeof(logoSvg) - 1);
    logoButton.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(logoButton);
    return {};
}

MainWindow* PryxAppTitleBar::GetWindow() const { return findParentComponentOfClass<MainWindow>(); }

bool PryxAppTitleBar::IsCustomFrame() const
{
    auto* window = GetWindow();
    return window != nullptr && window->IsUsingOwnTitleBar();
}

void PryxAppTitleBar::resized()
{
    PryxAppToolbarBase::resized();
    if (! IsInitialised() && menuBar == nullptr)
        return;
    const bool custom = IsCustomFrame();
    if (menuBar != nullptr && menuBar->getHeight() != getHeight())
        menuBar->setSize(menuBar->getWidth(), getHeight());
    menuBarWidth = MeasureMenuBar();
    const auto layout = LayoutTitleBar(getWidth(), getHeight(), custom, menuBarWidth);
    logoButton.setVisible(custom);
    logoButton.setBounds(layout.logo);
    if (menuBar != nullptr)
        menuBar->setBounds(layout.menuBar);
    for (auto* button : { &minimiseButton, &maximiseButton, &closeButton })
        button->setVisible(custom);
    minimiseButton.setBounds(layout.minimise);
    maximiseButton.setBounds(layout.maximise);
    closeButton.setBounds(layout.close);
    if (notificationsButton != nullptr)
        notificationsButton->setBounds(layout.notifications);
    UpdateMaximiseButton();
}

void PryxAppTitleBar::UpdateMaximiseButton()
{
    if (auto* window = GetWindow(); window != nullptr && window->IsUsingOwnTitleBar())
        maximiseButton.setToggleState(window->isFullScreen(), juce::dontSendNotification);
}

int PryxAppTitleBar::GetWindowControlAt(juce::Point<int> p) const
{
    using namespace WindowFrame;
    auto over = [p](const juce::Component* c) { return c != nullptr && c->isVisible() && c->getBounds().contains(p); };
    if (! getLocalBounds().contains(p) || over(menuBar.get()))
        return AreaNone;
    if (over(&logoButton))
        return AreaLogo;
    if (over(notificationsButton.get()))
        return AreaNone;
    if (over(&minimiseButton))
        return AreaMinimise;
    if (over(&maximiseButton))
        return AreaMaximise;
    return over(&closeButton) ? AreaClose : AreaCaption;
}

bool PryxAppTitleBar::OnMouseDown(const juce::MouseEvent& e)
{
    if (auto* window = GetWindow())
        window->BeginCaptionDrag(e);
    return true;
}

bool PryxAppTitleBar::OnMouseDrag(const juce::MouseEvent& e)
{
    if (auto* window = GetWindow())
        window->DragCaption(e);
    UpdateMaximiseButton();
    return true;
}

bool PryxAppTitleBar::OnMouseUp(const juce::MouseEvent&)
{
    if (auto* window = GetWindow())
        window->EndCaptionDrag();
    return true;
}

bool PryxAppTitleBar::OnMouseDoubleClick(const juce::MouseEvent&)
{
    if (auto* window = GetWindow())
        window->ToggleMaximised();
    UpdateMaximiseButton();
    return true;
}
} // namespace pryx::View
