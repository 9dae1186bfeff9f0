#pragma once

// The application-level command controller: owns the selection controller and the clipboard
// and carries the edit commands that span several kinds of objects.
#include "Controller/IAppController.h"
#include "Controller/SelectionController.h"

#include <atomic>
#include <mutex>

namespace juce
{
class Component;
}

namespace pryx
{
class PryxController;

class AppController : public IAppController
{
public:
    explicit AppController(PryxController& owner);
    ~AppController() override;

    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    void OnApplicationFocusChanged() override;
    void RequestCancel(int activityKind) override;
    bool TakeCancelRequest() override;
    void SetShiftHeldAtStart(bool held) override { shiftHeldAtStart = held; }
    bool WasShiftHeldAtStart() const override { return shiftHeldAtStart; }
    void SetPluginSafeMode(bool on) override { pluginSafeMode = on; }
    bool IsPluginSafeMode() const override { return pluginSafeMode; }
    int IsRunningEmulated() const override { return runningEmulated; }
    juce::String GetAppModeText() const override;
    bool CheckIfProcessArchitectureChanged() override;
    SelectionController& GetSelectionController() override { return selectionController; }
    void AddSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override;
    void RemoveSelectionListener(pz::Utils::Listener<ESelectionHint>* listener) override;
    std::vector<ClipboardEntry>& GetClipboard() override { return clipboard; }
    juce::Uuid GetArrangerRowId() const override;
    juce::Uuid GetLyricsRowId() const override;
    juce::Uuid GetTempoRowId() const override;
    void SetRippleEditing(bool enabled) override { rippleEditing = enabled; }
    bool IsRippleEditingEnabled() const override { return rippleEditing; }
    void SetPunchRecordEnabled(bool enabled) override;
    bool IsPunchRecordEnabled() const override;

    // The focus decision of OnApplicationFocusChanged, apart from asking the system.
    void ApplyFocusChange(bool inForeground);

private:
    // Nothing plays, records, previews or samples, and the arranger is idle.
    bool IsEngineIdle() const;

    PryxController& owner;
    std::recursive_mutex startScreenMutex;
    std::atomic<bool> cancelLatch { false };
    SelectionController selectionController;
    std::vector<ClipboardEntry> clipboard;
    bool shiftHeldAtStart = false;
    std::atomic<bool> pluginSafeMode { false };
    int runningEmulated = 0;
    std::shared_ptr<juce::Component> preferencesWindow;
    bool rippleEditing = false;
};
} // namespace pryx
