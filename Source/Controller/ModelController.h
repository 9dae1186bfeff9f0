#pragma once

// The document controller: owns the open project document and the project's undo history, and
// creates, opens, replaces and closes documents.
#include "Controller/ControllerHints.h"
#include "Controller/IModelController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Engine/Source/EngineController.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace juce
{
class PluginDescription;
} // namespace juce

namespace pryx
{
class IProjectServices;
class PryxController;
class PryxDocument;
class Transport;

// The document controller's own notifications on its broadcaster.
inline constexpr auto EControllerHint_BusyEnded = static_cast<EControllerHint>(1);
inline constexpr auto EControllerHint_DocumentClosing = static_cast<EControllerHint>(2);
inline constexpr auto EControllerHint_ProjectSaved = static_cast<EControllerHint>(4);

class ModelController : public IModelController,
                        public IEngineListener,
                        public ICurrentProject,
                        public pz::Utils::Broadcaster<EControllerHint>
{
public:
    explicit ModelController(PryxController& owner);
    ~ModelController() override;

    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    // ---- state ----
    bool IsReady() const override;
    bool IsBusy() const override { return busyCount.load() > 0; }
    bool IsSaving() const override { return savingCount.load() > 0; }

    // ---- documents ----
    void SetDocument(std::unique_ptr<PryxDocument> document) override;
    void SetDocumentFile(const juce::String& path) override;
    juce::String GetDocumentFile() const override;
    juce::String GetAudioFolder() const override;
    // The current document, or null; its project is the project everywhere.
    PryxDocument* GetDocument() const { return document.get(); }
    // The document under construction while Open (or a template save) runs, else null.
    PryxDocument* GetStagedDocument() const { return stagedDocument.get(); }
    // A new document on a graph of its own, with the program's file titles for the given path.
    std::unique_ptr<PryxDocument> CreateDocument(const juce::String& path) const;

    bool AskToSaveChanges() override;
    pz::Result NewProject() override;
    pz::Result BuildProcessingGraph() override;
    pz::Result ReleaseDocumentViews() override;
    pz::Result CloseDocument() override;
    pz::Result Open(const juce::String& path, bool openExisting, bool unused, bool askToSave) override;
    pz::Result NewProjectFromTemplate(const juce::String& templateFile) override;
    // 1 when the project was made but the audio file could not be imported.
    pz::Result NewProjectWithAudio(const juce::String& projectFile, const juce::String& audioFile, const juce::String& name) override;
    // 9 for a path that is not an existing file, 4 for a file name that gives no folder name, 10
    // when the user keeps the current project.
    pz::Result OpenAudioPreview(const juce::String& audioFile, const juce::String& name) override;
    pz::Result GetProjectAttributes(ProjectAttributes*& attributes) override;
    // Project files opened since start (new projects not counted).
    int32_t GetOpenedCount() const { return openedCount; }

    // ---- busy state and changed flag ----
    pz::Result BeginBusy() override;
    pz::Result EndBusy() override;
    void NotifyProjectChanged() override;
    int SetChangedFlag(bool changed) override;
    bool HasChanged() const override;
    // What views mark as unsaved: the document's own changed flag (false without a document).
    bool HasUnsavedChanges() const { return HasChanged(); }

    // Counts the controller busy while it lives; nested scopes end the busy period once.
    class BusyScope
    {
    public:
        explicit BusyScope(ModelController& controller);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ModelController& controller;
    };

    // ---- project access ----
    void SetCurrentTrack(const juce::Uuid& trackId) override;
    juce::Uuid GetCurrentTrack() const override;
    bool IsMetronomeOn() const override;
    int ToggleMetronome() override;
    Project* GetProject() const override;
    Project* GetCurrentProject() const override { return GetProject(); }
    pz::Result GetProjectId(juce::Uuid& id) const override;
    // The online identities kept in the project attributes; the setters mark the document changed.
    pz::Result GetOnlineSongId(juce::Uuid& id) const override;
    pz::Result SetOnlineSongId(const juce::Uuid& id) override;
    pz::Result GetRevisionId(juce::Uuid& id) const override;
    pz::Result SetRevisionId(const juce::Uuid& id) override;
    pz::Result GetParentRevisionId(juce::Uuid& id) const override;
    pz::Result SetParentRevisionId(const juce::Uuid& id) override;
    pz::Result GetProjectName(juce::String& name) const override;
    pz::Result SetProjectName(const juce::String& name) override;

    Time GetProjectEnd() const override;
    pz::Result UpdateProjectEnd() override;
    void SuspendProjectEndUpdates() override;
    void ResumeProjectEndUpdates() override;

    // ---- undo ----
    PryxUndoManager& GetUndoManager() override { return *undoManager; }
    pz::Result Undo() override;
    pz::Result Redo() override;
    // The command names: "Undo " / "Redo " and the transaction's name.
    juce::String GetUndoCommandName() const;
    juce::String GetRedoCommandName() const;

    // Kept for the command-line hand-over: opens an existing file with the save prompt.
    pz::Result OpenProject(const juce::String& path, bool addToRecent, const juce::Uuid& projectId, bool showProgress);

    // Remembers a saved document as the last project, closes it and clears the history.
    void Shutdown();

    void OnEngineInitialized(bool initialized) override;

    // ==== saving (owner: save) ====
    // Saves the current document to its file; the first save of a project asks for one. 1 without
    // a document.
    pz::Result Save();
    // Always asks for the file.
    pz::Result SaveAs();
    // The one routine behind every save: 0 saved; 1 without a document, when the user cancelled or
    // when the file could not be written (the user was told and the document stays changed). A
    // template (".qot", ".qok") is written with a save count of 0 and leaves the open project on
    // its own file and folders.
    pz::Result SaveModel(const juce::File& file, PryxDocument* document);
    // A template named after `name` (one folder in the templates folder); empty asks for the file.
    pz::Result SaveProjectTemplate(const juce::String& name);
    // Not built: the interchange writer does not exist yet (Result_NotImpl).
    pz::Result ExportInterchangeFile();
    // Projects folder / name / name.qop (with "(n)" when unique and taken); becomes the document's file.
    juce::String MakeDocumentFile(const juce::String& name, bool unique);
    // The project's preview audio in its media folder, named by the project id.
    juce::File GetProjectPreviewFile() const;
    // "Audio" beside the document file / the dashed id, with the given extension, else the one of
    // a file already there, else "mp3". Empty for a null id or an empty file.
    juce::String GetMediaFile(const juce::Uuid& id, const juce::String& documentFile, const juce::String& extension) const;
    // Reads only the attributes of a project file: 0 (fresh attributes for ""), 9 missing or a
    // folder, 1 not compatible, or the stream's failure.
    pz::Result ReadProjectAttributes(const juce::File& file, std::shared_ptr<ProjectAttributes>& attributes);
    // ==== end saving ====

    // ==== missing plug-ins and media (owner: save) ====
    // Plug-in descriptions ordered by identity; complete in "Controller/Document/PluginLoadState.h".
    class PluginDescriptionSet;
    // Plug-ins that were refused in the safe-mode question or did not load.
    PluginDescriptionSet& GetSkippedPlugins();
    // The safe-mode question for a plug-in about to load; false when it is to be skipped.
    bool ShouldLoadPlugin(const juce::PluginDescription& description);
    // Tells the user (top controller hint 31) which plug-ins of the current project are missing.
    void ReportMissingPlugins();
    void ClearPluginLoadState();
    // Tries every plug-in of the project that is not loaded again; answers how many loaded.
    int LoadMissingPlugins();

    // Finds a missing media file: beside the last located one, else asks the user (file or folder,
    // searched with its subfolders). False when the user gave up.
    bool LocateMissingMediaFile(juce::String& path);
    // Missing media by the clip's stored path, with the file found for it (none: still missing).
    std::map<juce::String, juce::File>& GetMediaLocationMap() { return mediaLocationMap; }
    void ClearMissingMediaState();
    // For a project just read: every audio clip whose file is missing is looked for (once per file)
    // and plays what was found; the rest stay silent and listed. Answers how many stay missing.
    int FindMissingMedia(Project& project);

    // The project's media-file registry (its attributes' assets).
    juce::Uuid GetMediaFileId(const juce::String& fileName);
    void RemoveUnusedMediaFileIds(std::set<juce::String> names);
    // ==== end missing plug-ins and media ====

    // ==== document services (owner: view) ====
    static constexpr auto AutomationRecordingChangedHint = static_cast<EControllerHint>(3);
    // The latest of the tempo map's last node, the tracks' clip ends and their lanes' last nodes,
    // stored as the project's timeline end; 9 without a project.
    pz::Result UpdateTimelineEnd();
    // Micro-ticks 0 without a project.
    Time GetTimelineEnd(bool recompute);
    // The project's time display format, announced as project hint 12; 1 without a project.
    pz::Result SetTimeFormat(int32_t format);
    // 2 without a project.
    int32_t GetTimeFormat() const;
    // The view's grid, or with snapping suspended (unless forced) no grid {0, 7, 0}.
    GridMode GetGridMode(int32_t viewId, bool force) const;
    // Stores and announces the view's grid (project hint 14); a grid other than none is also
    // remembered as the view's last grid.
    void SetGridMode(int32_t viewId, const GridMode& mode);
    // The view's last grid other than none; adaptive quarter notes before the first.
    GridMode GetLastGridMode(int32_t viewId) const;
    void SetSnapSuspended(bool suspended) { snapSuspended.store(suspended); }
    bool IsSnapSuspended() const { return snapSuspended.load(); }
    // The project listens to the processor's notifications; 9 without a project.
    pz::Result AddProjectAsProcessorListener(class IProcessor& processor);
    pz::Result RemoveProjectAsProcessorListener(class IProcessor& processor);
    // Project hints 24 and 19 without payload; nothing (9 for hint 24) without a project.
    pz::Result NotifyProjectHint24();
    void NotifyProjectHint19();
    // While set, nothing counts as soloed (solo override) or muted (mute override), for the track
    // controller and for the render alike: one process-wide atomic each, which the offline render
    // sets and clears from its own thread and render threads read without waiting.
    void SetSoloOverride(bool on);
    bool GetSoloOverride() const;
    void SetMuteOverride(bool on);
    bool GetMuteOverride() const;
    // The output sink's meters by index: 0 pre-effects, 1 post-effects, 2 output, 3 input. A
    // client is made by its meter and released to it; 9 without a project, sink or meter.
    pz::Result AddMasterMeterClient(int32_t meterIndex, class CVUMeterClient** client);
    pz::Result RemoveMasterMeterClient(int32_t meterIndex, class CVUMeterClient* client);
    pz::Result ResetMasterMeters();
    // Imports an audio or MIDI file onto a new track at the project start: 9 for a path that is
    // not an existing file, 1 when the import failed.
    pz::Result ImportFile(const juce::String& path, int32_t unused);
    // An audio or MIDI track with clips exists.
    bool HasAudioOrMidiTracks() const;
    bool IsRendering() const;
    // Places a media file on the track at the sample position (clamped to 2^52 - 1).
    void AddMediaFileToTrack(const juce::String& path, const juce::Uuid& trackId, int64_t positionSamples);
    // Switches automation recording (mode 1 off, 2 recording) and announces
    // AutomationRecordingChanged; 1 without a project.
    pz::Result ToggleAutomationRecording();
    // Recording mode with a project, and not while busy unless forced.
    bool IsAutomationRecording(bool force) const;
    int32_t GetAutomationRecordingMode() const;
    // Automation by owner kind: 0 and 1 a track's, 2 a clip's, 3 the tempo's. Get gives none, and
    // Add and Remove 1, for any other kind. Adding to a track or clip first moves the parameter to
    // the automation's value at the play position while the transport stands.
    std::shared_ptr<class Automation> GetAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const struct UPID& upid) const;
    pz::Result AddAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const class Automation& automation);
    pz::Result RemoveAutomation(int32_t ownerKind, const juce::Uuid& ownerId, const struct UPID& upid);
    // The tempo row for the tempo, else the first track (or, for a MIDI controller, clip) holding
    // automation of the parameter; null when none does.
    juce::Uuid GetAutomationOwnerId(const struct UPID& upid) const;
    void AddControllerListener(pz::Utils::Listener<EControllerHint>* listener) { listener->StartListening(this); }
    void RemoveControllerListener(pz::Utils::Listener<EControllerHint>* listener) { listener->StopListening(this); }
    void BroadcastControllerHint(EControllerHint hint, const std::any& payload) { Broadcast(hint, payload); }
    // ==== end document services ====

private:
    class DocumentServices;

    pz::Result PerformUndoOrRedo(bool redo);
    EngineController* GetEngineController() const;
    Transport* GetTransport() const;
    // Every selection type cleared; nothing without a selection controller.
    void ClearSelection() const;
    // Hands the track and clip controllers this controller as their project source, or takes it back.
    void ShareProject(bool share);
    // The playback controller follows the transport only while the engine runs the current graph.
    void AttachPlaybackToTransport(bool attach);
    void ReportOpenError(const juce::File& file, const juce::String& error) const;
    // The open dialog's pattern: every openable kind, or for a browse request ("*.ext") its extension.
    static juce::String OpenDialogPattern(const juce::File& file);
    // Reads or writes one id attribute of the project; 9 without a project.
    pz::Result GetIdAttribute(juce::Uuid& id, const juce::Uuid& (ProjectAttributes::*getter)() const) const;
    pz::Result SetIdAttribute(const juce::Uuid& id, void (ProjectAttributes::*setter)(const juce::Uuid&));
    // The end of the project's track content in samples, clamped to 2^52 - 1.
    int64_t GetTrackContentEnd() const;

    PryxController& owner;
    std::unique_ptr<PryxDocument> document;
    std::unique_ptr<PryxDocument> stagedDocument;
    std::atomic<int32_t> savingCount { 0 };
    std::atomic<int32_t> busyCount { 0 };
    std::atomic<int32_t> projectEndSuspensions { 0 };
    std::atomic<bool> projectEndUpdatePending { false };
    std::unique_ptr<PryxUndoManager> undoManager;
    std::shared_ptr<IProjectServices> documentServices;
    int32_t openedCount = 0;
    // Nesting of busy scopes; message thread only.
    int busyScopeDepth = 0;
    bool engineReady = false;

    // ==== private: saving, missing plug-ins and media (owner: save) ====
    struct PluginLoadState;
    // Decides whether to ask, asks, and gives the file to write; false when the user cancelled.
    bool ChooseSaveFile(PryxDocument& document, juce::File& file);
    void ReportSaveFailure(const Project& project, const juce::File& target);
    static juce::File FindMediaFile(const juce::File& folder, const juce::Uuid& id, const juce::String& extension);
    PluginLoadState& GetPluginLoadState();
    // Adds the current project's hosted plug-ins that have no instance to the skipped set.
    void NoteUnloadedPlugins();

    std::map<juce::String, juce::File> mediaLocationMap;
    juce::String lastLocatedMediaFile;
    // Made on first use (shared, so the type may stay incomplete here).
    std::shared_ptr<PluginLoadState> pluginLoadState;
    // ==== end private: saving ====

    // ==== private: document services (owner: view) ====
    // The timeline end and the automation recording mode belong to one project: they start again
    // (micro-ticks 0, mode 1) when another project becomes current.
    struct ProjectServiceValues
    {
        const Project* project = nullptr;
        juce::Uuid projectId;
        Time timelineEnd = Time::FromUTicks(0);
        int32_t automationRecordingMode = 1;
    };
    ProjectServiceValues& GetProjectServiceValues() const;
    mutable ProjectServiceValues projectServiceValues;
    std::map<int32_t, GridMode> lastGridModes;
    std::atomic<bool> snapSuspended { false };
    // ==== end private: document services ====
};
} // namespace pryx
