#pragma once

// Owner of the main window and the main component, and of the flag that says the views'
// layout changed since the last save.
#include "PryxShared/Utils/Result.h"

#include <memory>

namespace pryx
{
class PryxController;

namespace View
{
class MainWindow;
class MainComponent;
} // namespace View

class ViewController
{
public:
    explicit ViewController(PryxController& owner);
    // Deletes the main component, then the main window (which stores its placement).
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Creates the main window with the main component in it, not yet visible.
    pz::Result CreateMainWindow();
    View::MainWindow* GetMainWindow() const { return mainWindow.get(); }
    View::MainComponent* GetMainComponent() const { return mainComponent.get(); }
    // Takes the main component out of the window and deletes it; the window stays.
    void DeleteMainComponent();

    void SetViewStateModified(bool modified) { viewStateModified = modified; }
    bool IsViewStateModified() const { return viewStateModified; }

private:
    PryxController& owner;
    std::unique_ptr<View::MainComponent> mainComponent;
    std::unique_ptr<View::MainWindow> mainWindow;
    bool viewStateModified = false;
};
} // namespace pryx
