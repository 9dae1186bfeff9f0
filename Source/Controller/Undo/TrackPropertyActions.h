#pragma once

// Undoable edits of one property of one track. Each names its track by id and finds it again on
// every perform and undo, so an action outliving its track fails instead of touching a stale one.
#include "Controller/Undo/PryxUndoable.h"
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>

namespace juce
{
class Drawable;
}

namespace pryx
{
class TrackController;

// The name is read when the action is made; undo always writes that name back.
class UndoableSetTrackName final : public PryxUndoable<pz::Result>
{
public:
    UndoableSetTrackName(TrackController& tracks, const juce::Uuid& trackId, std::string newName);
    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    std::string newName;
    std::string formerName;
};

// The former colour is read on every perform. The middle colour is always the fixed grey.
class UndoableSetTrackColor final : public PryxUndoable<pz::Result>
{
public:
    UndoableSetTrackColor(TrackController& tracks, const juce::Uuid& trackId, uint32_t newColour);
    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    uint32_t newColour = 0;
    uint32_t formerColour = 0;
};

// Holds both images, so the former one stays alive for undo.
class UndoableSetTrackIcon final : public PryxUndoable<pz::Result>
{
public:
    UndoableSetTrackIcon(TrackController& tracks, const juce::Uuid& trackId, std::shared_ptr<juce::Drawable> newImage);
    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    std::shared_ptr<juce::Drawable> formerImage;
    std::shared_ptr<juce::Drawable> newImage;
};

// Switches of the track's strip: the former state is read when the action is made.
class UndoableSetTrackSwitch : public PryxUndoable<pz::Result>
{
public:
    using Getter = bool (TrackController::*)(const juce::Uuid&) const;
    using Setter = pz::Result (TrackController::*)(const juce::Uuid&, bool);

    bool perform() override;
    bool undo() override;

protected:
    UndoableSetTrackSwitch(TrackController& tracks, const juce::Uuid& trackId, bool newState, Getter get, Setter set);

private:
    TrackController& tracks;
    juce::Uuid trackId;
    Setter set;
    bool newState = false;
    bool formerState = false;
};

class UndoableSetTrackMute final : public UndoableSetTrackSwitch
{
public:
    UndoableSetTrackMute(TrackController& tracks, const juce::Uuid& trackId, bool newState);
};

class UndoableSetTrackSolo final : public UndoableSetTrackSwitch
{
public:
    UndoableSetTrackSolo(TrackController& tracks, const juce::Uuid& trackId, bool newState);
};

class UndoableSetTrackArm final : public UndoableSetTrackSwitch
{
public:
    UndoableSetTrackArm(TrackController& tracks, const juce::Uuid& trackId, bool newState);
};

class UndoableSetTrackInputEcho final : public PryxUndoable<pz::Result>
{
public:
    UndoableSetTrackInputEcho(TrackController& tracks, const juce::Uuid& trackId, int32_t newMode);
    bool perform() override;
    bool undo() override;

private:
    TrackController& tracks;
    juce::Uuid trackId;
    int32_t newMode = 0;
    int32_t formerMode = 0;
};
} // namespace pryx
