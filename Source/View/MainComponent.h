#pragma once

// The content of the main window and the model of its menu bar. The program's docked views are
// not built yet; below the title bar it is an empty surface.
#include "View/TitleBar/MainMenuModel.h"
#include "View/TitleBar/PryxAppTitleBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class MainComponent : public juce::Component, public MainMenuModel
{
public:
    MainComponent();
    ~MainComponent() override;

    // Stops its listeners and its views' listeners; called before it is deleted.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }

    PryxAppTitleBar& GetTitleBar() { return titleBar; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    PryxAppTitleBar titleBar;
    bool shutDown = false;
};
} // namespace pryx::View
