#include "Controller/ViewController.h"

#include "Config/IAppConfig.h"
#include "View/MainComponent.h"
#include "View/MainWindow.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "PryxShared/Utils/Result.h"

namespace pryx
{
ViewController::ViewController(PryxController& ownerController) : owner(ownerController) {}

ViewController::~ViewController()
{
    DeleteMainComponent();
    mainWindow.reset();
}

pz::Result ViewController::CreateMainWindow()
{
    DeleteMainComponent();
    mainWindow.reset();

    mainComponent = std::make_unique<View::MainComponent>();
    mainWindow = std::make_unique<View::MainWindow>(juce::String(pryx::GetAppConfig()->GetApplicationName()));
    mainWindow->setContentNonOwned(mainComponent.get(), true);

    auto* config = pryx::GetAppConfig();
    const int timeoutMs = config->GetHungAppTimeoutSec() * 1000;
    if (config->GetEnableAppExceptionHandling() && timeoutMs > 0 && ! pz::Platform::ProcessInfo::IsDebuggerAttached())
        pz::Error::StartHangWatchdog(mainWindow.get(), timeoutMs,
                                     config->GetApplicationName()
                                         + " is not responding.\nIt may respond again if you wait.\n\nDo you want to end this session?");
    return pz::Result_Success;
}

void ViewController::DeleteMainComponent()
{
    if (mainWindow != nullptr && mainWindow->getContentComponent() == mainComponent.get())
        mainWindow->clearContentComponent();
    mainComponent.reset();
}
} // namespace pryx
