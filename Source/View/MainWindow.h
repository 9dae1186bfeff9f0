#pragma once

// The program's main window. It shows the main component (owned by the view controller) and
// keeps its size and position in the setting "WindowState".
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow(const juce::String& title);
    // Stores the placement once more.
    ~MainWindow() override;

    // Restores the size and position stored in "WindowState", else centres the window.
    void RestoreWindowState();
    // Writes the current placement to "WindowState".
    void StoreWindowState();
    // Stops the command manager's key mappings from reaching the window.
    void DetachKeyMappings();

    void closeButtonPressed() override;

    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 800;

private:
    juce::KeyPressMappingSet* keyMappings = nullptr;
};
} // namespace pryx::View
