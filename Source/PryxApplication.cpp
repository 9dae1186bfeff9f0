#include "PryxApplication.h"

namespace pryx
{
namespace
{
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow(const juce::String& name)
        : juce::DocumentWindow(name, juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, true);
        centreWithSize(1280, 800);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};
} // namespace

const juce::String PryxApplication::getApplicationName() { return "Pryx"; }
const juce::String PryxApplication::getApplicationVersion() { return PRYX_VERSION_STRING; }

void PryxApplication::initialise(const juce::String&)
{
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
}

void PryxApplication::shutdown()
{
    mainWindow.reset();
}

void PryxApplication::systemRequestedQuit()
{
    quit();
}

void PryxApplication::anotherInstanceStarted(const juce::String&) {}
} // namespace pryx
