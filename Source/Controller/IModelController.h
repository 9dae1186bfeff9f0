#pragma once

// What the main component's commands, the views and the script API ask of the document controller.
#include "PryxShared/Utils/Result.h"
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx
{
class Project;
class ProjectAttributes;
class PryxDocument;
class PryxUndoManager;

class IModelController
{
public:
    virtual ~IModelController() = default;

    // A current document exists and nothing long is running.
    virtual bool IsReady() const = 0;
    virtual bool IsBusy() const = 0;
    virtual bool IsSaving() const = 0;

    // Makes the document (may be null) current and deletes the previous one.
    virtual void SetDocument(std::unique_ptr<PryxDocument> document) = 0;
    // Act on the staged document while there is one, else on the current one.
    virtual void SetDocumentFile(const juce::String& path) = 0;
    virtual juce::String GetDocumentFile() const = 0;
    virtual juce::String GetAudioFolder() const = 0;

    // The save prompt; true when closing the current document may go on.
    virtual bool AskToSaveChanges() = 0;
    virtual pz::Result NewProject() = 0;
    virtual pz::Result BuildProcessingGraph() = 0;
    virtual pz::Result ReleaseDocumentViews() = 0;
    virtual pz::Result CloseDocument() = 0;
    // Opens or creates a project; the third argument is not read.
    virtual pz::Result Open(const juce::String& path, bool openExisting, bool unused, bool askToSave) = 0;
    virtual pz::Result NewProjectFromTemplate(const juce::String& templateFile) = 0;
    // A new project at the file with one audio track holding the audio file.
    virtual pz::Result NewProjectWithAudio(const juce::String& projectFile, const juce::String& audioFile, const juce::String& name) = 0;
    // A throw-away project around one audio file (asks to save the current one first).
    virtual pz::Result OpenAudioPreview(const juce::String& audioFile, const juce::String& name) = 0;
    // Null and 1 without a project.
    virtual pz::Result GetProjectAttributes(ProjectAttributes*& attributes) = 0;

    virtual pz::Result BeginBusy() = 0;
    virtual pz::Result EndBusy() = 0;
    virtual void NotifyProjectChanged() = 0;
    // May be called from any thread; while busy it changes nothing and answers the busy count.
    virtual int SetChangedFlag(bool changed) = 0;
    virtual bool HasChanged() const = 0;

    virtual void SetCurrentTrack(const juce::Uuid& trackId) = 0;
    virtual juce::Uuid GetCurrentTrack() const = 0;

    virtual bool IsMetronomeOn() const = 0;
    virtual int ToggleMetronome() = 0;

    virtual Project* GetProject() const = 0;
    virtual pz::Result GetProjectId(juce::Uuid& id) const = 0;
    virtual pz::Result GetOnlineSongId(juce::Uuid& id) const = 0;
    virtual pz::Result SetOnlineSongId(const juce::Uuid& id) = 0;
    virtual pz::Result GetRevisionId(juce::Uuid& id) const = 0;
    virtual pz::Result SetRevisionId(const juce::Uuid& id) = 0;
    virtual pz::Result GetParentRevisionId(juce::Uuid& id) const = 0;
    virtual pz::Result SetParentRevisionId(const juce::Uuid& id) = 0;
    virtual pz::Result GetProjectName(juce::String& name) const = 0;
    virtual pz::Result SetProjectName(const juce::String& name) = 0;

    // The latest content end in samples; 60 seconds without a project.
    virtual Time GetProjectEnd() const = 0;
    virtual pz::Result UpdateProjectEnd() = 0;
    virtual void SuspendProjectEndUpdates() = 0;
    virtual void ResumeProjectEndUpdates() = 0;

    virtual PryxUndoManager& GetUndoManager() = 0;
    // 1 when there was nothing to undo or redo, or the step failed.
    virtual pz::Result Undo() = 0;
    virtual pz::Result Redo() = 0;
};
} // namespace pryx
