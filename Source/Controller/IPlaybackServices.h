#pragma once

// What the playback controller reaches of the rest of the program. The program's controller goes
// through the top controller; tests hand it an engine and a project of their own making.
#include "Time/Time.h"

#include <juce_core/juce_core.h>

namespace juce
{
class UndoManager;
}

namespace pryx
{
class ClipController;
class IEngineController;
class Project;
class SelectionController;
class TrackController;

class IPlaybackServices
{
public:
    virtual ~IPlaybackServices() = default;

    // Each may answer null (no engine, no open project, a controller not made yet).
    virtual IEngineController* GetEngine() const = 0;
    virtual Project* GetProject() const = 0;
    virtual TrackController* GetTrackController() const = 0;
    virtual ClipController* GetClipController() const = 0;
    virtual SelectionController* GetSelectionController() const = 0;
    virtual juce::UndoManager* GetUndoManager() const = 0;

    // The document controller's changed flag.
    virtual void SetChangedFlag(bool changed) = 0;
    // The end of the project's content; 60 seconds without a project.
    virtual Time GetProjectEnd() const = 0;

    // The current device of the process-wide device manager; empty when none.
    virtual juce::String GetDeviceName(bool isInput) const = 0;
    // The question "This operation will stop audio playback. Proceed?": true only for Yes.
    virtual bool ConfirmStopPlayback() = 0;
};
} // namespace pryx
