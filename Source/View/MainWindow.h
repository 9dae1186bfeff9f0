#pragma once

// The program's main window. It shows the main component (owned by the view controller), keeps
// its size and position in the setting "WindowState" and, unless the classic title bar is chosen,
// draws its own frame: the title bar inside the main component is its caption and buttons, and
// the outer 6 pixels resize it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx
{
class ModelController;
}

namespace pryx::View
{
class PryxAppTitleBar;

class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow(const juce::String& title, bool useOwnTitleBar);
    // Stores the placement once more.
    ~MainWindow() override;

    // Restores the placement stored in "WindowState"; without one the window fills the usable
    // area of its display.
    void RestoreWindowState();
    void RestorePlacement(const juce::String& windowState);
    // Writes the current placement to "WindowState".
    void StoreWindowState();
    // "fs " when full screen, then the restore bounds.
    juce::String GetPlacement() const;
    // Stops the command manager's key mappings from reaching the window and stops following the
    // project; called at shutdown while the controllers still exist.
    void DetachKeyMappings();

    // Keeps the title on the project's name and unsaved state.
    void WatchProject(ModelController* modelController);

    // "*My Song - Quarlon Ostra"; an empty path for a project never saved.
    void SetProjectTitle(const juce::String& projectPath, bool modified);

    bool IsUsingOwnTitleBar() const noexcept { return useOwnTitleBar; }
    // On this platform the maximised state of a window drawing its own frame is full screen.
    void ToggleMaximised();
    juce::Rectangle<int> GetRestoreBounds() const noexcept { return restoreBounds; }

    // Window control (WindowFrame::WindowControl) at a point in window coordinates.
    int GetWindowControlAt(juce::Point<int> point) const;

    // Caption handling, driven by the title bar.
    void BeginCaptionDrag(const juce::MouseEvent& e);
    void DragCaption(const juce::MouseEvent& e);
    void EndCaptionDrag();

    // Minimum size from the display the window is on.
    void UpdateMinimumSize();

    void closeButtonPressed() override;
    juce::BorderSize<int> getBorderThickness() override;
    void moved() override;
    void resized() override;

    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 768;

private:
    class ResizeZones;
    class ProjectTitle;

    PryxAppTitleBar* FindTitleBar() const;
    void RememberRestoreBounds();

    const juce::String appTitle;
    const bool useOwnTitleBar;
    juce::Rectangle<int> restoreBounds;
    juce::ComponentDragger dragger;
    bool draggingCaption = false;
    bool updatingLimits = false;
    std::unique_ptr<ResizeZones> resizeZones;
    std::unique_ptr<ProjectTitle> projectTitle;
    juce::KeyPressMappingSet* keyMappings = nullptr;
};
} // namespace pryx::View
