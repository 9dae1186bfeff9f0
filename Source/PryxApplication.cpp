#include "PryxApplication.h"

#include "Commands/PryxCommandManager.h"
#include "Config/AppConfig.h"
#include "Config/ProgramLog.h"
#include "Controller/IAppController.h"
#include "Controller/ModelController.h"
#include "Controller/PryxController.h"
#include "Controller/ViewController.h"
#include "Notifications/AppNotificationController.h"
#include "PryxShared/Platform/ProcessSignals.h"
#include "PryxShared/Platform/SingleInstance.h"
#include "PryxShared/View/Utils/CommandManager.h"
#include "View/MainComponent.h"

#include <atomic>

namespace pryx
{
namespace
{
PryxApplication* theApplication = nullptr;
pz::Platform::SingleInstance* singleInstance = nullptr;
std::shared_ptr<juce::ApplicationCommandManager> sharedCommandManager;
} // namespace

PryxApplication* GetApplication() { return theApplication; }

PryxCommandManager* GetCommandManager()
{
    return theApplication != nullptr ? theApplication->GetCommandManager() : nullptr;
}

std::shared_ptr<juce::ApplicationCommandManager> GetSharedCommandManager() { return sharedCommandManager; }

void PryxApplication::SetSingleInstance(pz::Platform::SingleInstance* instance) noexcept { singleInstance = instance; }

PryxApplication::PryxApplication()
{
    theApplication = this;
}

PryxApplication::~PryxApplication()
{
    if (focusListenerAdded)
        juce::Desktop::getInstance().removeFocusChangeListener(this);
    if (controller != nullptr)
        controller->Shutdown();
    commandLineOptions.Clear();
    controller.reset();
    pz::View::SetCommandManager(nullptr);
    commandManager.reset();
    // The accessors must never hand out a destroyed application.
    if (theApplication == this)
        theApplication = nullptr;
}

const juce::String PryxApplication::getApplicationName() { return "Ostra"; }
const juce::String PryxApplication::getApplicationVersion() { return "1.1.0.150"; }

void PryxApplication::initialise(const juce::String&)
{
    // The framework's parameter text keeps Linux paths unquoted, and "/" starts an option: build
    // the text from the arguments themselves.
    ParseCommandLine(CommandLineOptions::BuildCommandLine(getCommandLineParameterArray()));

    // A first start with "open" has nobody to hand the file to: it starts and ends at once.
    if (HasOption("open"))
        quit();

    sharedCommandManager = std::make_shared<juce::ApplicationCommandManager>();

    if (controller != nullptr)
        controller->Shutdown();
    controller.reset();
    controller = std::make_unique<PryxController>();
    // The settings are ready now; everything from here on logs to the file rather than the console.
    if (auto* config = GetAppConfig())
        ProgramLog::Start(*config, getApplicationName() + " " + getApplicationVersion());

    pz::View::SetCommandManager(nullptr);
    commandManager.reset();
    commandManager = std::make_unique<PryxCommandManager>();
    // Shared views (a dialog's help button) trigger commands through it.
    pz::View::SetCommandManager(commandManager.get());
    // The framework's quit command with its default key; this object serves it when nothing else does.
    juce::ApplicationCommandInfo quitInfo(QuitCommandId);
    juce::JUCEApplication::getCommandInfo(QuitCommandId, quitInfo);
    commandManager->registerCommand(quitInfo);

    CheckVersionChange();
    controller->StartupController();

    // Logout or Ctrl+C in a terminal asks to quit like the window's close button.
    pz::Platform::ProcessSignals::Install([] {
        if (auto* app = GetApplication())
            app->systemRequestedQuit();
    });

    if (singleInstance != nullptr)
        singleInstance->StartListening([](const juce::String& commandLine) {
            if (auto* app = GetApplication())
                app->anotherInstanceStarted(commandLine);
        });

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
        juce::MessageManager::callAsync([] {
            if (auto* app = GetApplication())
                app->postInitializeApplication();
        });
}

pz::Result PryxApplication::postInitializeApplication()
{
    if (controller != nullptr)
        controller->OnApplicationInitialized();

    if (commandManager != nullptr)
        commandManager->LoadKeyMappings();

    if (auto* config = GetAppConfig())
        config->TrimProjectsCache();

    if (versionChanged && commandManager != nullptr)
    {
        releaseNotesPending = true;
        commandManager->invoke(juce::ApplicationCommandTarget::InvocationInfo(ViewReleaseNotesCommandId), true);
    }

    // Notices raised during start-up are shown once the window is there.
    if (controller != nullptr)
        if (auto* notifications = controller->GetAppNotificationController(); notifications != nullptr && notifications->GetCount() != 0)
            notifications->ShowList(false);

    juce::Desktop::getInstance().addFocusChangeListener(this);
    focusListenerAdded = true;
    return pz::Result_Success;
}

void PryxApplication::CheckVersionChange()
{
    if (versionCheckDone)
        return;

    auto* config = GetAppConfig();
    if (auto* appConfig = dynamic_cast<AppConfig*>(config))
    {
        // The settings object compares and stores the version itself while it starts.
        versionChanged = appConfig->IsVersionChanged();
    }
    else if (config != nullptr)
    {
        const auto version = getApplicationVersion().toStdString();
        versionChanged = config->GetLastRunBuildNumber() != version;
        if (versionChanged)
            config->SetLastRunBuildNumber(version);
    }
    versionCheckDone = true;
}

void PryxApplication::shutdown()
{
    pz::Platform::ProcessSignals::Uninstall();
    if (singleInstance != nullptr)
        singleInstance->StopListening();

    if (controller != nullptr)
    {
        controller->Shutdown();
        controller.reset();
    }
    sharedCommandManager.reset();
    ProgramLog::Stop();
}

void PryxApplication::systemRequestedQuit()
{
    // CanQuit runs the message loop (and may show the save prompt): a second request arriving
    // meanwhile (a signal, another click on close) must not ask again from inside the first.
    if (quitRequestRunning)
        return;
    {
        const juce::ScopedValueSetter<bool> running(quitRequestRunning, true);
        if (controller != nullptr && ! controller->CanQuit())
            return;
    }

    // Oldest first, as the modal manager's own cancel does.
    auto* modalManager = juce::ModalComponentManager::getInstance();
    juce::Array<juce::Component::SafePointer<juce::Component>> modals;
    for (int i = modalManager->getNumModalComponents(); --i >= 0;)
        modals.add(modalManager->getModalComponent(i));
    for (auto& modal : modals)
        if (modal != nullptr)
            modal->exitModalState(0);

    quit();
}

void PryxApplication::ParseCommandLine(const juce::String& commandLine)
{
    commandLineOptions.ParseCommandLine(commandLine);
}

void PryxApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    if (handOverRunning)
        return;
    const juce::ScopedValueSetter<bool> running(handOverRunning, true);

    const auto kept = commandLineOptions;
    ParseCommandLine(commandLine);

    // Before start-up has completed the new command line stays: start-up opens its file.
    if (controller == nullptr || ! controller->IsInitialized())
        return;

    const auto path = GetFileToOpen();
    commandLineOptions = kept;

    // A path that does not exist counts as a folder and is ignored.
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path) || ! juce::File(path).existsAsFile())
        return;

    juce::MessageManager::callAsync([path] {
        if (auto* app = GetApplication())
            app->OpenHandedOverFile(path);
    });
}

void PryxApplication::OpenHandedOverFile(const juce::String& path)
{
    if (controller == nullptr)
        return;
    if (auto* model = controller->GetModelController())
        model->OpenProject(path, true, juce::Uuid::null(), true);
}

juce::ApplicationCommandTarget* PryxApplication::GetMainCommandTarget() const
{
    if (controller == nullptr)
        return nullptr;
    auto* views = controller->GetViewController();
    if (views == nullptr)
        return nullptr;
    return dynamic_cast<juce::ApplicationCommandTarget*>(views->GetMainComponent());
}

juce::ApplicationCommandTarget* PryxApplication::getNextCommandTarget()
{
    auto* main = GetMainCommandTarget();
    return main != nullptr ? main->getNextCommandTarget() : nullptr;
}

void PryxApplication::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    if (auto* main = GetMainCommandTarget())
        main->getAllCommands(commands);
    else
        commands.add(QuitCommandId);
}

void PryxApplication::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID != QuitCommandId)
        if (auto* main = GetMainCommandTarget())
        {
            main->getCommandInfo(commandID, result);
            return;
        }
    juce::JUCEApplication::getCommandInfo(commandID, result);
}

bool PryxApplication::perform(const InvocationInfo& info)
{
    // Ctrl+Q must not skip the unsaved-changes prompt and the checks of a running transport or
    // render: it takes the same path as closing the window.
    if (info.commandID == QuitCommandId)
    {
        systemRequestedQuit();
        return true;
    }
    if (auto* main = GetMainCommandTarget())
        return main->perform(info);
    return false;
}

void PryxApplication::globalFocusChanged(juce::Component*)
{
    const bool nowForeground = juce::Process::isForegroundProcess();
    if (foregroundKnown && nowForeground != foreground && controller != nullptr)
        if (auto* appController = controller->GetAppController())
            appController->OnApplicationFocusChanged();
    foreground = nowForeground;
    foregroundKnown = true;
}
} // namespace pryx
