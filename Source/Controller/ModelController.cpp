#include "Controller/ModelController.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ClipController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxController.h"
#include "Controller/SelectionController.h"
#include "Controller/UserPrompts.h"
#include "Controller/ViewController.h"
#include "Engine/Source/MetronomeProcessorSource.h"
#include "Controller/Document/PluginLoadState.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/AudioTrack.h"
#include "Model/IProjectServices.h"
#include "Model/MidiTrack.h"
#include "Model/PryxDocument.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace pryx
{
namespace
{
constexpr int64_t MaxProjectEndSamples = 4503599627370495; // 2^52 - 1
// The project's general "something changed" notification, without payload.
constexpr auto ProjectChangedHint = static_cast<EProjectChangeHint>(25);

juce::String ApplicationVersion()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationVersion();
    return PRYX_VERSION_STRING;
}
} // namespace

// The project's link to this controller: the changed mark is the current document's.
class ModelController::DocumentServices final : public DefaultProjectServices
{
public:
    explicit DocumentServices(ModelController& controllerToUse) : controller(controllerToUse) {}
    bool IsDocumentChanged() override { return controller.HasChanged(); }
    void SetDocumentChanged(bool changed) override { controller.SetChangedFlag(changed); }
    juce::String GetTrackTemplateExtension() override { return GetAppConfig()->GetTrackTemplateExtension(); }

private:
    ModelController& controller;
};

ModelController::ModelController(PryxController& ownerController)
    : owner(ownerController),
      undoManager(std::make_unique<PryxUndoManager>()),
      documentServices(std::make_shared<DocumentServices>(*this))
{
    // Saved plug-ins of the document being opened: asked about in safe mode, failures kept.
    PluginProcessor::SetLoadObserver({ [this](const juce::PluginDescription& description) {
                                          auto* app = owner.GetAppController();
                                          return app == nullptr || ! app->IsPluginSafeMode() || ShouldLoadPlugin(description);
                                      },
                                       [this](const juce::PluginDescription& description) { GetSkippedPlugins().insert(description); } });
}

ModelController::~ModelController()
{
    PluginProcessor::SetLoadObserver({});
    // The engine was stopped by the top controller; the documents only go.
    ShareProject(false);
    undoManager.reset();
    stagedDocument.reset();
    document.reset();
}

EngineController* ModelController::GetEngineController() const { return owner.GetEngineController(); }

Transport* ModelController::GetTransport() const
{
    auto* engine = GetEngineController();
    return engine != nullptr ? engine->GetTransport() : nullptr;
}

bool ModelController::IsReady() const { return document != nullptr && busyCount.load() < 1; }

std::unique_ptr<PryxDocument> ModelController::CreateDocument(const juce::String& path) const
{
    auto* config = GetAppConfig();
    const juce::String projectExtension = config->GetProjectFileExtension();
    const juce::File file(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
    const bool isTemplate = file.hasFileExtension(config->GetProjectTemplateExtension());
    const bool isInterchange = file.hasFileExtension(config->GetInterchangeFileExtension());

    const juce::String pattern = OpenDialogPattern(file);

    const juce::String openTitle = isTemplate ? "New Project from Template" : isInterchange ? "Open Quarlon Interchange File" : "Open Project";
    const juce::String saveTitle = isTemplate ? "Save Project Template" : "Save Project";

    std::shared_ptr<ProcessorGraph> graph;
    TimeManager* timeManager = nullptr;
    if (auto* engine = GetEngineController())
    {
        graph = std::make_shared<ProcessorGraph>(*engine);
        timeManager = engine->GetTimeManager();
    }
    if (timeManager == nullptr)
        return nullptr;
    auto document = std::make_unique<PryxDocument>(graph, *timeManager, documentServices, "." + projectExtension, pattern, openTitle,
                                                   saveTitle, juce::String(config->GetApplicationName()), ApplicationVersion());
    document->SetViewStateExchange([&owner = owner](pz::UlvoPersist::UlvoPersistDDX& ddx) {
        auto* views = owner.GetViewController();
        return views != nullptr ? views->PersistViewState(ddx) : pz::Result_Error;
    });
    return document;
}

juce::String ModelController::OpenDialogPattern(const juce::File& file)
{
    if (file.getFileNameWithoutExtension() == "*")
        return "*" + file.getFileExtension();
    auto* config = GetAppConfig();
    return "*." + config->GetProjectFileExtension() + ";*." + config->GetInterchangeFileExtension() + ";*."
         + config->GetOnlineProjectFileExtension() + ";*." + config->GetMlFileExtension();
}

void ModelController::ShareProject(bool share)
{
    ICurrentProject* source = share ? this : nullptr;
    if (auto* tracks = owner.GetTrackController())
        tracks->SetProjectSource(source);
    if (auto* clips = owner.GetClipController())
        clips->SetProjectSource(source);
}

void ModelController::AttachPlaybackToTransport(bool attach)
{
    auto* transport = GetTransport();
    // The playback controller never registers itself: it hears the transport only while listed here.
    ITransport::Listener* listener = owner.GetPlaybackController();
    if (transport == nullptr || listener == nullptr)
        return;
    if (attach)
        transport->AddListener(listener);
    else
        transport->RemoveListener(listener);
}

void ModelController::ClearSelection() const
{
    if (auto* app = owner.GetAppController())
        app->GetSelectionController().ClearSelection(255, false);
}

void ModelController::SetDocument(std::unique_ptr<PryxDocument> newDocument)
{
    if (newDocument == nullptr && document == nullptr)
        return;

    if (auto* app = owner.GetAppController())
        app->GetClipboard().clear();

    if (document != nullptr)
    {
        // A running recording becomes clips of the project it was made in.
        if (auto* playback = owner.GetPlaybackController())
            playback->FinishRecordingNow();
        if (auto* views = owner.GetViewController())
            views->ShutdownMainComponent();
        ClearSelection();
        BroadcastBlocking(EControllerHint_DocumentClosing);
    }

    AttachPlaybackToTransport(false);

    auto* engine = GetEngineController();
    std::unique_lock<std::recursive_mutex> lock;
    if (engine != nullptr)
    {
        lock = std::unique_lock<std::recursive_mutex>(engine->GetEngineMutex());
        if (engine->IsInitialized())
            engine->Shutdown();
    }

    // The actions in the history point into the project that goes.
    undoManager->clearUndoHistory();
    ShareProject(false);
    if (document != nullptr)
        if (auto* parts = document->GetFileParts())
            parts->AttachTransport(nullptr);

    auto previous = std::move(document);
    document = std::move(newDocument);
    previous.reset();

    if (document == nullptr || engine == nullptr)
        return;

    ShareProject(true);
    engine->GetTimeManager()->InstallClipClock();
    auto* project = document->GetProject();
    auto graph = project != nullptr ? std::dynamic_pointer_cast<ProcessorGraph>(project->GetProcessorGraph()) : nullptr;
    if (graph != nullptr)
    {
        if (const auto result = engine->Initialize(graph); result != pz::Result_Success)
            pz::Error::LogResult(result, __FILE__, "pryx::ModelController::SetDocument", __LINE__);
    }
    if (auto* parts = document->GetFileParts())
        parts->AttachTransport(engine->GetTransport());
    AttachPlaybackToTransport(true);

    if (project != nullptr)
    {
        const Time end = project->GetDuration();
        double seconds = end.IsSeconds() ? end.GetValue() : end.IsInvalid() ? 0.0 : engine->GetTimeManager()->ToSeconds(end).GetValue();
        if (! (seconds >= 0.0))
            seconds = 0.0;
        double rate = engine->GetTimeManager()->GetSampleRate();
        if (rate <= 0.0)
            rate = 44100.0;
        const double samples = std::min(seconds * rate, static_cast<double>(MaxProjectEndSamples));
        engine->GetTransport()->SetEndPosition(Time::FromSamples(static_cast<int64_t>(samples)));
    }
}

void ModelController::SetDocumentFile(const juce::String& path)
{
    auto* target = stagedDocument != nullptr ? stagedDocument.get() : document.get();
    if (target != nullptr)
        target->setFile(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
}

juce::String ModelController::GetDocumentFile() const
{
    const auto* target = stagedDocument != nullptr ? stagedDocument.get() : document.get();
    return target != nullptr ? target->getFile().getFullPathName() : juce::String();
}

juce::String ModelController::GetAudioFolder() const
{
    const auto* target = stagedDocument != nullptr ? stagedDocument.get() : document.get();
    const auto* project = target != nullptr ? target->GetProject() : nullptr;
    return project != nullptr ? project->GetAudioFolder() : juce::String();
}

bool ModelController::AskToSaveChanges()
{
    if (document == nullptr || ! document->hasChangedSinceSaved())
        return true;

    juce::String name;
    GetProjectName(name);
    const auto answer = GetUserPrompts().AskYesNoCancel("Save Current Project", "Do you want to save changes to \n" + name + "?");
    if (answer == IUserPrompts::Answer::Cancel)
        return false;
    if (answer == IUserPrompts::Answer::No)
    {
        SetChangedFlag(false);
        return true;
    }

    // The current document goes to its own file (a staged document is not the one asked about).
    // A failed save was reported by SaveModel.
    if (SaveModel(document->getFile(), document.get()) != pz::Result_Success)
        return false;
    SetChangedFlag(false);
    return true;
}

pz::Result ModelController::NewProject()
{
    if (! owner.AreControllersCreated())
        return pz::Result_State;
    if (! AskToSaveChanges())
        return pz::Result_State;
    auto* engine = GetEngineController();
    if (engine == nullptr)
        return pz::Result_State;
    const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
    return Open({}, false, false, true);
}

pz::Result ModelController::ReleaseDocumentViews()
{
    if (auto* views = owner.GetViewController())
        views->ShutdownMainComponent();
    ClearSelection();
    BroadcastBlocking(EControllerHint_DocumentClosing);
    return pz::Result_Success;
}

pz::Result ModelController::CloseDocument()
{
    SetDocument(nullptr);
    return pz::Result_Success;
}

pz::Result ModelController::GetProjectAttributes(ProjectAttributes*& attributes)
{
    auto* project = GetProject();
    attributes = project != nullptr ? &project->GetAttributes() : nullptr;
    return attributes != nullptr ? pz::Result_Success : pz::Result_Error;
}

pz::Result ModelController::BeginBusy()
{
    busyCount.fetch_add(1);
    return pz::Result_Success;
}

pz::Result ModelController::EndBusy()
{
    BroadcastBlocking(EControllerHint_BusyEnded);
    if (auto* project = GetProject())
        project->Broadcast(ProjectChangedHint);
    int32_t count = busyCount.load();
    while (count > 0 && ! busyCount.compare_exchange_weak(count, count - 1))
    {
    }
    return pz::Result_Success;
}

ModelController::BusyScope::BusyScope(ModelController& modelController) : controller(modelController)
{
    if (controller.busyScopeDepth++ == 0)
        controller.BeginBusy();
}

ModelController::BusyScope::~BusyScope()
{
    if (--controller.busyScopeDepth == 0)
        controller.EndBusy();
}

void ModelController::NotifyProjectChanged()
{
    SetChangedFlag(true);
    if (auto* project = GetProject())
        project->Broadcast(ProjectChangedHint);
}

int ModelController::SetChangedFlag(bool changed)
{
    if (const int32_t busy = busyCount.load(); busy >= 1)
        return busy;
    if (document == nullptr)
        return 0;
    if (document->hasChangedSinceSaved() != changed)
        document->setChangedFlag(changed);
    return 0;
}

bool ModelController::HasChanged() const { return document != nullptr && document->hasChangedSinceSaved(); }

void ModelController::SetCurrentTrack(const juce::Uuid& trackId)
{
    auto* project = GetProject();
    if (project != nullptr && ! trackId.isNull() && project->HasTrack(trackId))
        project->SetCurrentTrackId(trackId);
}

juce::Uuid ModelController::GetCurrentTrack() const
{
    auto* project = GetProject();
    if (project == nullptr)
        return juce::Uuid::null();
    const juce::Uuid id = project->GetCurrentTrackId();
    return project->HasTrack(id) ? id : juce::Uuid::null();
}

bool ModelController::IsMetronomeOn() const
{
    auto* parts = document != nullptr ? document->GetFileParts() : nullptr;
    auto metronome = parts != nullptr ? parts->GetMetronome() : nullptr;
    return metronome != nullptr && metronome->IsMetronomeOn();
}

int ModelController::ToggleMetronome()
{
    auto* parts = document != nullptr && document->GetProject() != nullptr ? document->GetFileParts() : nullptr;
    if (parts == nullptr)
        return 0;
    if (auto metronome = parts->GetMetronome())
        metronome->ToggleMetronome();
    return SetChangedFlag(true);
}

Project* ModelController::GetProject() const { return document != nullptr ? document->GetProject() : nullptr; }

pz::Result ModelController::GetProjectId(juce::Uuid& id) const
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    id = project->GetAttributes().GetProjectUuid();
    return pz::Result_Success;
}

pz::Result ModelController::GetIdAttribute(juce::Uuid& id, const juce::Uuid& (ProjectAttributes::*getter)() const) const
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    id = (project->GetAttributes().*getter)();
    return pz::Result_Success;
}

pz::Result ModelController::SetIdAttribute(const juce::Uuid& id, void (ProjectAttributes::*setter)(const juce::Uuid&))
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    (project->GetAttributes().*setter)(id);
    SetChangedFlag(true);
    return pz::Result_Success;
}

pz::Result ModelController::GetOnlineSongId(juce::Uuid& id) const { return GetIdAttribute(id, &ProjectAttributes::GetSongId); }
pz::Result ModelController::SetOnlineSongId(const juce::Uuid& id) { return SetIdAttribute(id, &ProjectAttributes::SetSongId); }
pz::Result ModelController::GetRevisionId(juce::Uuid& id) const { return GetIdAttribute(id, &ProjectAttributes::GetRevisionId); }
pz::Result ModelController::SetRevisionId(const juce::Uuid& id) { return SetIdAttribute(id, &ProjectAttributes::SetRevisionId); }
pz::Result ModelController::GetParentRevisionId(juce::Uuid& id) const
{
    return GetIdAttribute(id, &ProjectAttributes::GetParentRevisionId);
}
pz::Result ModelController::SetParentRevisionId(const juce::Uuid& id) { return SetIdAttribute(id, &ProjectAttributes::SetParentRevisionId); }

pz::Result ModelController::GetProjectName(juce::String& name) const
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    name = juce::String::fromUTF8(project->GetAttributes().GetName().c_str());
    return pz::Result_Success;
}

pz::Result ModelController::SetProjectName(const juce::String& name)
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    project->GetAttributes().SetName(name.toStdString());
    SetChangedFlag(true);
    return pz::Result_Success;
}

int64_t ModelController::GetTrackContentEnd() const
{
    auto* project = GetProject();
    auto* engine = GetEngineController();
    if (project == nullptr || engine == nullptr)
        return 0;
    auto* time = engine->GetTimeManager();
    int64_t end = 0;
    const auto widen = [&](auto& clips) {
        if (clips == nullptr)
            return;
        clips->UpdateExtent();
        end = std::max(end, time->ToSamples(clips->GetEnd()).GetSamples());
    };
    for (const auto& track : project->GetAllTracks())
    {
        if (auto audio = std::dynamic_pointer_cast<AudioTrack>(track))
            widen(audio->GetClips());
        else if (auto midi = std::dynamic_pointer_cast<MidiTrack>(track))
            widen(midi->GetClips());
    }
    return std::clamp<int64_t>(end, 0, MaxProjectEndSamples);
}

Time ModelController::GetProjectEnd() const
{
    if (GetProject() == nullptr)
        return Time::FromSeconds(60.0);
    // The arranger and the lyrics hold no content yet, so their ends are 0.
    return Time::FromSamples(GetTrackContentEnd());
}

pz::Result ModelController::UpdateProjectEnd()
{
    auto* project = GetProject();
    if (project == nullptr)
        return pz::Result_NotFound;
    if (projectEndSuspensions.load() >= 1)
    {
        projectEndUpdatePending = true;
        return pz::Result_Success;
    }
    UpdateTimelineEnd();
    auto* engine = GetEngineController();
    if (engine == nullptr)
        return pz::Result_Success;
    const Time end = Time::FromSamples(GetTrackContentEnd());
    project->SetDuration(engine->GetTimeManager()->SamplesToSecondsTime(end));
    engine->GetTransport()->SetEndPosition(end);
    return pz::Result_Success;
}

void ModelController::SuspendProjectEndUpdates() { projectEndSuspensions.fetch_add(1); }

void ModelController::ResumeProjectEndUpdates()
{
    int32_t count = projectEndSuspensions.load();
    while (count > 0 && ! projectEndSuspensions.compare_exchange_weak(count, count - 1))
    {
    }
    if (count == 1 && projectEndUpdatePending.exchange(false))
        UpdateProjectEnd();
}

pz::Result ModelController::Undo() { return PerformUndoOrRedo(false); }

pz::Result ModelController::Redo() { return PerformUndoOrRedo(true); }

pz::Result ModelController::PerformUndoOrRedo(bool redo)
{
    // The render keeps its solo states while the step edits the graph; the graph's own flag is
    // reached through the engine and the graph is kept alive for the step.
    std::atomic<bool>* flag = nullptr;
    std::shared_ptr<ProcessorGraph> graph;
    if (auto* engine = GetEngineController())
        graph = engine->GetProcessorGraph();
    if (graph != nullptr)
        flag = &graph->GetSoloSuspension();
    return PerformUndoStep(*undoManager, flag, redo);
}

juce::String ModelController::GetUndoCommandName() const { return "Undo " + undoManager->getUndoDescription(); }

juce::String ModelController::GetRedoCommandName() const { return "Redo " + undoManager->getRedoDescription(); }

void ModelController::Shutdown()
{
    if (auto* engine = GetEngineController())
    {
        const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
        engine->RemoveEngineListener(this);
    }

    if (document != nullptr && busyCount.load() < 1 && document->getFile().existsAsFile())
    {
        auto* config = GetAppConfig();
        config->SetLastProjectPath(document->getFile().getFullPathName().toStdString());
        juce::Uuid id;
        if (GetProjectId(id) == pz::Result_Success)
            config->SetLastProjectUuid(id);
    }
    SetDocument(nullptr);
    undoManager->clearUndoHistory();
}

void ModelController::OnEngineInitialized(bool initialized) { engineReady = initialized; }
} // namespace pryx
