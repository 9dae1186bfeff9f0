#pragma once

// The application controller as the main command table, the edit targets, menus, views and
// scripts reach it.
#include "Controller/SelectionController.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace pryx
{
// One entry of the program's clipboard: a payload and the context it was copied in.
struct ClipboardEntry
{
    std::shared_ptr<void> payload;
    int context = 0;
};

class IAppController
{
public:
    virtual ~IAppController() = default;

    // The program's windows gained or lost the foreground.
    virtual void OnApplicationFocusChanged() = 0;
    // Activity kinds 7 to 18 set the cancel latch; others are ignored.
    virtual void RequestCancel(int activityKind) = 0;
    // Answers the latch and clears it.
    virtual bool TakeCancelRequest() = 0;
    virtual void SetShiftHeldAtStart(bool held) = 0;
    virtual bool WasShiftHeldAtStart() const = 0;
    // Plug-in safe mode: while on, each saved plug-in is asked about before it loads.
    virtual void SetPluginSafeMode(bool on) = 0;
    virtual bool IsPluginSafeMode() const = 0;
    // 1 when the process runs emulated on a processor of another architecture, else 0.
    virtual int IsRunningEmulated() const = 0;
    virtual juce::String GetAppModeText() const = 0;
    virtual bool CheckIfProcessArchitectureChanged() = 0;
    virtual SelectionController& GetSelectionController() = 0;
    virtual void AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) = 0;
    virtual void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) = 0;
    virtual std::vector<ClipboardEntry>& GetClipboard() = 0;
    virtual juce::Uuid GetArrangerRowId() const = 0;
    virtual juce::Uuid GetLyricsRowId() const = 0;
    virtual juce::Uuid GetTempoRowId() const = 0;
    virtual void SetRippleEditing(bool enabled) = 0;
    virtual bool IsRippleEditingEnabled() const = 0;
    virtual void SetPunchRecordEnabled(bool enabled) = 0;
    virtual bool IsPunchRecordEnabled() const = 0;
};
} // namespace pryx
