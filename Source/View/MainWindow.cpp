#include "View/MainWindow.h"

#include "Commands/PryxCommandManager.h"
#include "Config/IAppConfig.h"
#include "PryxApplication.h"

namespace pryx::View
{
MainWindow::MainWindow(const juce::String& title)
    : juce::DocumentWindow(title, juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar(true);
    setResizable(true, true);
    setSize(defaultWidth, defaultHeight);

    if (auto* commandManager = pryx::GetCommandManager())
    {
        keyMappings = commandManager->getKeyMappings();
        addKeyListener(keyMappings);
    }
}

MainWindow::~MainWindow()
{
    DetachKeyMappings();
    StoreWindowState();
    clearContentComponent();
}

void MainWindow::RestoreWindowState()
{
    const juce::String stored(pryx::GetAppConfig()->GetWindowState());
    if (stored.isEmpty() || ! restoreWindowStateFromString(stored))
        centreWithSize(getWidth() > 0 ? getWidth() : defaultWidth, getHeight() > 0 ? getHeight() : defaultHeight);
}

void MainWindow::StoreWindowState()
{
    pryx::GetAppConfig()->SetWindowState(getWindowStateAsString().toStdString());
}

void MainWindow::DetachKeyMappings()
{
    if (keyMappings != nullptr)
        removeKeyListener(keyMappings);
    keyMappings = nullptr;
}

void MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}
} // namespace pryx::View
