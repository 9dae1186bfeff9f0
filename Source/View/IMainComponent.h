#pragma once

// The view operations of the main window that commands, menus, controllers and other views call.
// Every operation on a view that does not exist does nothing (or answers false, or state 2).
#include "PryxShared/Utils/Broadcaster.h"
#include "View/ViewChangeHint.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace pryx::View
{
class IMainComponent
{
public:
    // 1 showing on screen, 2 not (also while the window is minimised).
    struct OwnedObject
    {
        virtual ~OwnedObject() = default;
    };

    enum ViewState : int32_t
    {
        Showing = 1,
        NotShowing = 2,
    };

    virtual ~IMainComponent() = default;

    // Runs once, at the next paint of the main component; a later call replaces an earlier one.
    virtual void CallAfterPaint(std::function<void()> callback) = 0;
    // Long operations mark the window busy; any thread.
    virtual bool IsBusy() const = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    // Objects that live as long as the window, or until released; storing under a used key deletes
    // the earlier object. Clearing from another thread is posted to the message thread.
    virtual void StoreOwnedObject(const juce::Uuid& key, std::unique_ptr<OwnedObject> object) = 0;
    virtual void ReleaseOwnedObject(const juce::Uuid& key) = 0;
    virtual OwnedObject* FindOwnedObject(const juce::Uuid& key) const = 0;
    virtual void ClearOwnedObjects() = 0;

    virtual void AddViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener) = 0;
    virtual void RemoveViewChangeListener(pz::Utils::Listener<EViewChangeHint>* listener) = 0;

    virtual bool IsSidePanelShown() const = 0;
    virtual void ShowSidePanel() = 0;
    virtual void HideSidePanel() = 0;
    virtual void ToggleSidePanel() = 0;
    virtual int32_t GetSidePanelState() const = 0;

    virtual bool IsInspectorShown() const = 0;
    virtual void ShowInspector() = 0;
    virtual void HideInspector() = 0;
    virtual void ToggleInspector() = 0;

    virtual bool IsLoopBrowserShown() const = 0;
    virtual void ShowLoopBrowser() = 0;
    virtual void HideLoopBrowser() = 0;
    virtual void ToggleLoopBrowser() = 0;

    virtual bool IsPianoRollShown() const = 0;
    virtual void ShowPianoRoll() = 0;
    virtual void HidePianoRoll() = 0;
    virtual void TogglePianoRoll() = 0;
    virtual int32_t GetPianoRollState() const = 0;

    virtual bool IsAudioClipEditorShown() const = 0;
    virtual void ShowAudioClipEditor() = 0;
    virtual void HideAudioClipEditor() = 0;
    virtual void ToggleAudioClipEditor() = 0;
    virtual int32_t GetAudioClipEditorState() const = 0;

    virtual bool IsTrackEditorShown() const = 0;
    virtual void ShowTrackEditor() = 0;
    virtual void HideTrackEditor() = 0;
    virtual void ToggleTrackEditor() = 0;
    virtual int32_t GetTrackEditorState() const = 0;

    virtual bool IsLyricsPrompterShown() const = 0;
    virtual void ShowLyricsPrompter() = 0;
    virtual void HideLyricsPrompter() = 0;
    virtual void ToggleLyricsPrompter() = 0;
    virtual int32_t GetLyricsPrompterState() const = 0;

    virtual bool IsAnyBottomEditorShown() const = 0;

    // The editors and the side panel follow a new selection; force opens the matching editor even
    // when no bottom editor is shown.
    virtual void FollowTrackSelection(bool force) = 0;
    virtual void FollowAudioClipSelection(bool force) = 0;
    virtual void FollowMidiClipSelection(bool force) = 0;
};
} // namespace pryx::View
