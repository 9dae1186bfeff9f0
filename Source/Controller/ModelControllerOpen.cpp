// Creating and opening projects: the one routine behind new project, open, new from template and
// the imports.
#include "Controller/ModelController.h"

#include "Config/IAppConfig.h"
#include "Controller/IAppController.h"
#include "Controller/Online/ZBXController.h"
#include "Controller/ClipController.h"
#include "Controller/Document/SaveTemporaries.h"
#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Model/IPryxTrack.h"
#include "Controller/UserPrompts.h"
#include "Model/ProjectAttributes.h"
#include "Model/PryxDocument.h"
#include "Notifications/AppNotificationController.h"
#include "Time/Transport.h"

namespace pryx
{
namespace
{
// The busy count raised for the whole of Open, lowered on every way out.
class BusyCount
{
public:
    explicit BusyCount(std::atomic<int32_t>& counter) : count(counter) { count.fetch_add(1); }
    ~BusyCount()
    {
        int32_t value = count.load();
        while (value > 0 && ! count.compare_exchange_weak(value, value - 1))
        {
        }
    }
    BusyCount(const BusyCount&) = delete;
    BusyCount& operator=(const BusyCount&) = delete;

private:
    std::atomic<int32_t>& count;
};

// Plug-in safe mode for the length of one open.
class SafeModeScope
{
public:
    SafeModeScope(IAppController* appController, bool on) : app(appController)
    {
        if (app != nullptr)
            app->SetPluginSafeMode(on);
    }
    ~SafeModeScope()
    {
        if (app != nullptr)
            app->SetPluginSafeMode(false);
    }
    SafeModeScope(const SafeModeScope&) = delete;
    SafeModeScope& operator=(const SafeModeScope&) = delete;

private:
    IAppController* app;
};

struct FileKinds
{
    bool browse = false;
    bool isTemplate = false;
    bool interchange = false;
    bool online = false;
    bool thirdKind = false;

    bool Imported() const { return interchange || online || thirdKind; }
};

FileKinds KindsOf(const juce::File& file)
{
    auto* config = GetAppConfig();
    FileKinds kinds;
    kinds.browse = file.getFileNameWithoutExtension() == "*";
    kinds.isTemplate = file.hasFileExtension(config->GetProjectTemplateExtension());
    kinds.interchange = file.hasFileExtension(config->GetInterchangeFileExtension());
    kinds.online = file.hasFileExtension(config->GetOnlineProjectFileExtension());
    kinds.thirdKind = file.hasFileExtension(config->GetMlFileExtension());
    return kinds;
}

juce::File AsFile(const juce::String& path) { return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File(); }
} // namespace

void ModelController::ReportOpenError(const juce::File& file, const juce::String& error) const
{
    const juce::String title = "Cannot Open Project";
    const juce::String message = "Unable to open the project " + file.getFileName() + "\n" + error;
    juce::Logger::writeToLog(title + ": " + message);
    auto* notifications = owner.GetAppNotificationController();
    auto notification = notifications != nullptr ? notifications->CreateNotification() : nullptr;
    if (notification == nullptr)
    {
        GetUserPrompts().ShowMessage(title, message);
        return;
    }
    notification->SetTitle(title);
    notification->SetMessage(message);
    notifications->PostNotification(notification);
}

pz::Result ModelController::Open(const juce::String& path, bool openExisting, bool, bool askToSave)
{
    if (! owner.AreControllersCreated() || busyCount.load() >= 1)
        return pz::Result_State;
    auto* engine = GetEngineController();
    if (engine == nullptr)
        return pz::Result_State;

    auto* config = GetAppConfig();
    auto* online = owner.GetZBXController();
    if (owner.IsInitialized() && openExisting && openedCount > 0)
        if (auto* notifications = owner.GetAppNotificationController())
            notifications->RemoveAll(true);

    if (askToSave && ! AskToSaveChanges())
        return pz::Result_State;

    const BusyCount busy(busyCount);
    if (auto* transport = GetTransport())
        transport->Stop(false, false);
    const std::lock_guard<std::recursive_mutex> engineLock(engine->GetEngineMutex());

    juce::File file = AsFile(path);
    const bool fileExists = openExisting && file.existsAsFile();
    ClearMissingMediaState();
    ClearPluginLoadState();
    // Shift held as the open starts asks about each saved plug-in before it loads.
    const SafeModeScope safeMode(owner.GetAppController(), juce::ModifierKeys::currentModifiers.isShiftDown());
    if (online != nullptr)
        online->ClearPendingTransferNames();

    FileKinds kinds = KindsOf(file);
    bool ordinary = ! (openExisting && kinds.Imported());

    juce::String location;
    if (kinds.browse)
    {
        if (file.getParentDirectory().isDirectory())
            location = file.getParentDirectory().getFullPathName();
    }
    else if (! openExisting || fileExists)
        location = file.getFullPathName();
    else
        location = juce::String(config->GetProjectsFolder(true));

    stagedDocument = CreateDocument(file.getFullPathName());
    if (stagedDocument == nullptr)
        return pz::Result_State;

    juce::Result outcome = juce::Result::ok();
    bool reportable = true;
    if (openExisting && ! fileExists)
    {
        const juce::File picked = GetUserPrompts().ChooseFileToOpen(
            kinds.isTemplate ? "New Project from Template" : kinds.interchange ? "Open QXF" : "Open Project", AsFile(location),
            OpenDialogPattern(file));
        if (picked == juce::File())
        {
            outcome = juce::Result::fail("User cancelled");
            reportable = false;
        }
        else
        {
            file = picked;
            kinds = KindsOf(file);
            ordinary = ! kinds.Imported();
            if (online != nullptr && ! kinds.thirdKind)
                online->ShowProjectLoadProgress(file, kinds.online);
            stagedDocument->NewProject(location);
            outcome = stagedDocument->loadFrom(file, false, false);
            if (outcome.wasOk() && ! kinds.isTemplate)
                config->AddRecentFile(file.getFullPathName().toStdString());
        }
    }
    else
    {
        stagedDocument->NewProject(location);
        if (openExisting)
        {
            if (online != nullptr && ! kinds.thirdKind)
                online->ShowProjectLoadProgress(file, kinds.online);
            outcome = stagedDocument->loadFrom(file, false, false);
        }
    }

    if (outcome.wasOk() && openExisting && stagedDocument->GetProject() != nullptr)
        FindMissingMedia(*stagedDocument->GetProject());

    pz::Result result = pz::Result_Success;
    if (outcome.failed())
    {
        if (reportable)
            ReportOpenError(file, outcome.getErrorMessage());
        if (online != nullptr)
            online->HideProjectLoadProgress();
        // The current document was never let go: the engine still runs its graph.
        stagedDocument.reset();
        result = pz::Result_Error;
    }
    else
    {
        if (openExisting && online != nullptr)
            online->SetProjectLoadStatus("Preparing Views...");
        {
            const BusyScope scope(*this);
            ClearSelection();
            undoManager->clearUndoHistory();

            if (kinds.isTemplate)
            {
                if (auto* project = stagedDocument->GetProject())
                {
                    auto& attributes = project->GetAttributes();
                    // Save count and the count after it: the first save of the new project asks for a file.
                    attributes.SetNumber4(0);
                    attributes.SetNumber5(0);
                    attributes.SetProjectUuid(juce::Uuid());
                    attributes.SetSongId(juce::Uuid());
                    attributes.SetParentRevisionId(juce::Uuid());
                    attributes.SetRevisionId(juce::Uuid());
                    attributes.SetAuxiliaryId(juce::Uuid());
                    attributes.SetPath({}, true);
                }
                stagedDocument->setFile(juce::File(juce::String(config->GetProjectsCacheFolder(true)))
                                            .getChildFile(file.getFileNameWithoutExtension())
                                            .withFileExtension(config->GetProjectFileExtension()));
            }

            // Imported and recorded audio goes beside the project file, or into the cache until the
            // first save gives the project a folder.
            if (auto* project = stagedDocument->GetProject(); project != nullptr && project->GetAudioFolder().isEmpty())
            {
                const juce::File documentFile = stagedDocument->getFile();
                const juce::File projectFolder = documentFile != juce::File() ? documentFile.getParentDirectory()
                                                                             : juce::File(juce::String(config->GetProjectsCacheFolder(true)));
                project->SetAudioFolder(projectFolder.getChildFile("Audio").getFullPathName());
            }

            SetDocument(std::move(stagedDocument));

            const juce::File current = document->getFile();
            if (kinds.interchange && ! ordinary)
            {
                BuildProcessingGraph();
                result = online != nullptr ? online->ImportInterchangeFile(current) : pz::Result_NotImpl;
            }
            else if (kinds.online && ! ordinary)
            {
                BuildProcessingGraph();
                result = online != nullptr ? online->ImportOnlineProject(current) : pz::Result_NotImpl;
            }
            else if (kinds.thirdKind && ! ordinary)
            {
                BuildProcessingGraph();
                result = ImportFile(current.getFullPathName(), 1);
            }
            else if (! openExisting)
            {
                BuildProcessingGraph();
            }
            if ((kinds.interchange || kinds.online) && ! ordinary && online != nullptr)
                online->HideProjectLoadProgress();

            if (result == pz::Result_Success && current != juce::File())
                SetDocumentFile(current.withFileExtension(config->GetProjectFileExtension()).getFullPathName());
            if (! ordinary)
                if (auto* project = document->GetProject())
                    project->SetProjectPath(current.getFullPathName());
            if (result == pz::Result_Success && (kinds.interchange || kinds.online) && ! ordinary)
                document->save(false, false);
            document->setChangedFlag(false);
        }

        if (openExisting)
        {
            if (kinds.isTemplate)
            {
                // The template's own picture becomes the new project's custom image.
                std::shared_ptr<ProjectAttributes> templateAttributes;
                auto* project = document->GetProject();
                if (project != nullptr && ReadProjectAttributes(file, templateAttributes) == pz::Result_Success && templateAttributes != nullptr
                    && ! templateAttributes->GetIconPath().empty()
                    && juce::File(juce::String::fromUTF8(templateAttributes->GetIconPath().c_str())).existsAsFile())
                {
                    project->GetAttributes().SetIconPath(templateAttributes->GetIconPath());
                    project->GetAttributes().SetImageChoice(3);
                }
            }
            if (! kinds.isTemplate && document->getFile().existsAsFile())
            {
                config->AddRecentFile((ordinary ? file : document->getFile()).getFullPathName().toStdString());
                // What an earlier run killed while saving this project left behind.
                if (ordinary && document->GetProject() != nullptr)
                    SaveTemporaries::RemoveStale(file, *document->GetProject());
                ReportMissingPlugins();
            }
            ++openedCount;
        }
    }

    if (online != nullptr)
    {
        online->HideProjectLoadProgress();
        online->ClearPendingTransferNames();
    }
    return result;
}

pz::Result ModelController::NewProjectFromTemplate(const juce::String& templateFile)
{
    juce::String path = templateFile;
    if (path.isEmpty())
        path = juce::File::getCurrentWorkingDirectory().getChildFile("*." + GetAppConfig()->GetProjectTemplateExtension()).getFullPathName();
    return Open(path, true, false, true);
}

pz::Result ModelController::NewProjectWithAudio(const juce::String& projectFile, const juce::String& audioFile, const juce::String& name)
{
    if (const auto result = Open(projectFile, false, false, true); result != pz::Result_Success)
    {
        CloseDocument();
        return result;
    }
    SetProjectName(name);
    auto* tracks = owner.GetTrackController();
    auto* clips = owner.GetClipController();
    const auto track = tracks != nullptr ? tracks->AddTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null()) : nullptr;
    if (track == nullptr || clips == nullptr)
        return pz::Result_Error;
    const juce::Uuid clip = clips->ImportMediaFileAt(track->GetId(), audioFile, 0, Time::MakeInvalid());
    // The project stands without the audio, but the caller asked for it.
    return clip.isNull() ? pz::Result_Error : pz::Result_Success;
}

pz::Result ModelController::OpenAudioPreview(const juce::String& audioFile, const juce::String& name)
{
    const juce::File audio = AsFile(audioFile);
    if (! audio.existsAsFile())
        return pz::Result_NotFound;
    // The folder is named after an outside file: it must stay one plain folder inside "Preview".
    const juce::String baseName = juce::File::createLegalFileName(audio.getFileNameWithoutExtension());
    if (baseName.isEmpty() || baseName == "." || baseName == "..")
        return pz::Result_Param;
    const juce::File previews = juce::File(juce::String(GetAppConfig()->GetAppDataFolder(true, true))).getChildFile("Preview");
    const juce::File projectFolder = previews.getChildFile(baseName);
    if (! projectFolder.isAChildOf(previews))
        return pz::Result_Param;
    const juce::File target = projectFolder.getChildFile(baseName).withFileExtension(GetAppConfig()->GetProjectFileExtension());

    // The current project is dropped here: ask about its changes first.
    if (! AskToSaveChanges())
        return pz::Result_State;

    auto* engine = GetEngineController();
    if (engine == nullptr)
        return pz::Result_State;
    const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
    SetDocument(nullptr);
    if (projectFolder.isDirectory())
        projectFolder.deleteRecursively(false);
    const auto result = NewProjectWithAudio(target.getFullPathName(), audio.getFullPathName(), name);
    SetChangedFlag(false);
    if (projectFolder.isDirectory())
        projectFolder.deleteRecursively(false);
    return result;
}

pz::Result ModelController::OpenProject(const juce::String& path, bool, const juce::Uuid&, bool)
{
    return Open(path, true, false, true);
}

pz::Result ModelController::BuildProcessingGraph()
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_Error;
    project->GetOrCreateMasterBus();
    project->ReconnectAllTracks();
    if (auto* transport = GetTransport())
    {
        transport->Reset();
        transport->Locate(Time::FromSamples(int64_t(0)), 0, false, true, false);
    }
    return pz::Result_Success;
}
} // namespace pryx
