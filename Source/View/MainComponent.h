#pragma once

// The content of the main window. The program's views are not built yet; it is an empty
// surface that the window shows.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    // Stops its listeners and its views' listeners; called before it is deleted.
    void Shutdown();
    bool IsShutDown() const { return shutDown; }

    void paint(juce::Graphics& g) override;

private:
    bool shutDown = false;
};
} // namespace pryx::View
