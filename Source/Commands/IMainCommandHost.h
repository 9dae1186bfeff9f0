#pragma once

// What the main command table needs from the rest of the program: controller state for the
// enabled and ticked rules, and the operations behind each row. The main component provides it;
// an operation whose controller is not built yet answers false from CanPerform, and its row then
// shows disabled.
#include "Commands/PlayheadJumps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace pryx
{
class PryxCommandManager;
class SelectionController;
class TrackController;

namespace Commands
{
// Selection-type bits of the selection controller.
enum SelectionKind : int32_t
{
    Selection_Tracks = 1,
    Selection_Clips = 2,
    Selection_Notes = 4,
    Selection_Modules = 8,
    Selection_ArrangerSections = 16,
    Selection_LyricLines = 32,
    Selection_TimeRanges = 64,
};

class IMainCommandHost
{
public:
    virtual ~IMainCommandHost() = default;

    // Recording in progress, counting one asked for but not started.
    virtual bool IsRecording() const = 0;
    // The transport plays or records.
    virtual bool IsRunning() const = 0;
    // A bounce or export renders offline.
    virtual bool IsOfflineRendering() const = 0;
    virtual bool IsDocumentBusy() const = 0;
    // Any of the selection-type bits of mask holds a selection.
    virtual bool HasSelection(int32_t mask) const = 0;
    // Exactly one track and nothing else is selected.
    virtual bool IsSingleTrackOnlySelected() const = 0;

    // The state a toggle row shows: a setting, a shown view, the transport's loop...; also the
    // state a row's name depends on (28 numbers shown, 29 indexed, 30 single-threaded engine,
    // 38 brightness coloration).
    virtual bool IsOn(juce::CommandID id) const = 0;
    // The controller's own test of a row that has one (grouping, bounce, paste, merge, folders...).
    virtual bool Allows(juce::CommandID id) const = 0;
    // Whether the operation behind a plain row exists.
    virtual bool CanPerform(juce::CommandID id) const = 0;
    // Runs the operation behind a plain row; contextId is the command's context (null when none).
    virtual bool Perform(juce::CommandID id, const juce::ApplicationCommandTarget::InvocationInfo& info,
                         const juce::Uuid& contextId) = 0;

    // Sign-in state (0 signed out, 1 signed in, 2 offline, 3 expired) and the user name, when known.
    virtual int GetAccountState() const = 0;
    virtual juce::String GetUserName() const = 0;

    virtual PryxCommandManager* GetCommandManager() = 0;
    // Null when no document is open.
    virtual juce::UndoManager* GetUndoManager() = 0;
    virtual TrackController* GetTrackController() = 0;
    virtual SelectionController* GetSelectionController() = 0;
    // The engine's permission to stop the transport on a dropout; null without an engine.
    virtual std::atomic<bool>* GetStopOnDropoutPermission() = 0;

    // The transport's positions; empty without a transport.
    virtual std::optional<TransportPositions> GetTransportPositions() const = 0;
    virtual void Locate(int64_t samples) = 0;
    // Copies the transport's play-start position into its last set position.
    virtual void StorePlayStartAsLastSet() = 0;
};
} // namespace Commands
} // namespace pryx
