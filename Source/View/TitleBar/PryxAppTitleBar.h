#pragma once

// The strip along the top of the main window: logo, menu bar, the notifications button and, when
// the window draws its own frame, the minimise, maximise and close buttons. It is the window's
// caption: presses on its free area move the window.
#include "PryxShared/View/Components/Button.h"
#include "View/TitleBar/PryxAppToolbarBase.h"

#include <memory>

namespace pryx::View
{
class MainWindow;

struct TitleBarLayout
{
    juce::Rectangle<int> logo, menuBar, notifications, minimise, maximise, close;
};

// Where the parts go in a title bar of width x height; custom = the window draws its own frame.
TitleBarLayout LayoutTitleBar(int width, int height, bool custom, int menuBarWidth);

class PryxAppTitleBar : public PryxAppToolbarBase<AppTitleBarAppViewTypeId>
{
public:
    PryxAppTitleBar();
    ~PryxAppTitleBar() override;

    juce::String GetTitle() const override { return "Title Bar"; }
    int32_t GetDockOrder(pz::View::Docking::DockPosition) const override { return 4; }

    // The bell lives in its own component; the title bar only places it.
    void SetNotificationsButton(std::unique_ptr<juce::Component> button);
    juce::Component* GetNotificationsButton() const { return notificationsButton.get(); }

    // The menu bar over this model (the main component); without one the bar shows no menus.
    void SetMenuBarModel(juce::MenuBarModel* model);
    juce::MenuBarComponent* GetMenuBar() const { return menuBar.get(); }

    // Which title-bar area (WindowFrame::TitleBarArea) lies at a point in title-bar coordinates.
    int GetWindowControlAt(juce::Point<int> point) const;
    void UpdateMaximiseButton();

    juce::Button& GetMinimiseButton() { return minimiseButton; }
    juce::Button& GetMaximiseButton() { return maximiseButton; }
    juce::Button& GetCloseButton() { return closeButton; }

    void resized() override;
    void paint(juce::Graphics&) override {}
    void moved() override { UpdateMaximiseButton(); }
    void lookAndFeelChanged() override;

protected:
    juce::String onInit() override;
    bool OnMouseDown(const juce::MouseEvent& e) override;
    bool OnMouseDrag(const juce::MouseEvent& e) override;
    bool OnMouseUp(const juce::MouseEvent& e) override;
    bool OnMouseDoubleClick(const juce::MouseEvent& e) override;

private:
    MainWindow* GetWindow() const;
    bool IsCustomFrame() const;
    int MeasureMenuBar() const;
    void GiveMenuBarColours();

    std::unique_ptr<juce::Component> notificationsButton;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    pz::View::Components::Button logoButton;
    int menuBarWidth = 0;
    pz::View::Components::Button minimiseButton { pz::View::Components::Button::IconWindowMinimise };
    pz::View::Components::Button maximiseButton { pz::View::Components::Button::IconWindowMaximise };
    pz::View::Components::Button closeButton { pz::View::Components::Button::IconWindowClose };
    juce::MenuBarModel* menuModel = nullptr;
};
} // namespace pryx::View
