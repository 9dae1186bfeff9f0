#include "Controller/Undo/TrackPropertyActions.h"

#include "Controller/TrackController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace pryx
{
namespace
{
constexpr uint32_t MiddleGrey = 0xFFC8C8C8;
}

UndoableSetTrackName::UndoableSetTrackName(TrackController& controller, const juce::Uuid& id, std::string name)
    : tracks(controller), trackId(id), newName(std::move(name)), formerName(controller.GetTrackName(id).toStdString())
{
}

bool UndoableSetTrackName::perform()
{
    result = tracks.SetTrackName(trackId, juce::String::fromUTF8(newName.c_str()));
    return result == pz::Result_Success;
}

bool UndoableSetTrackName::undo()
{
    return tracks.SetTrackName(trackId, juce::String::fromUTF8(formerName.c_str())) == pz::Result_Success;
}

UndoableSetTrackColor::UndoableSetTrackColor(TrackController& controller, const juce::Uuid& id, uint32_t colour)
    : tracks(controller), trackId(id), newColour(colour)
{
}

bool UndoableSetTrackColor::perform()
{
    result = pz::Result_Error;
    if (!tracks.HasTrack(trackId))
        return false;
    formerColour = tracks.GetTrackColor(trackId, 0);
    tracks.SetTrackColors(trackId, newColour, MiddleGrey, newColour);
    result = pz::Result_Success;
    return true;
}

bool UndoableSetTrackColor::undo()
{
    // A track removed since has nothing to put back.
    tracks.SetTrackColors(trackId, formerColour, MiddleGrey, formerColour);
    return true;
}

UndoableSetTrackIcon::UndoableSetTrackIcon(TrackController& controller, const juce::Uuid& id, std::shared_ptr<juce::Drawable> image)
    : tracks(controller), trackId(id), newImage(std::move(image))
{
}

bool UndoableSetTrackIcon::perform()
{
    result = pz::Result_Error;
    if (!tracks.HasTrack(trackId))
        return false;
    formerImage = tracks.GetTrackImage(trackId);
    result = tracks.ReplaceTrackImage(trackId, newImage);
    return result == pz::Result_Success;
}

bool UndoableSetTrackIcon::undo()
{
    tracks.ReplaceTrackImage(trackId, formerImage);
    return true;
}

UndoableSetTrackSwitch::UndoableSetTrackSwitch(TrackController& controller, const juce::Uuid& id, bool state,
                                               Getter get, Setter setter)
    : tracks(controller), trackId(id), set(setter), newState(state), formerState((controller.*get)(id))
{
}

bool UndoableSetTrackSwitch::perform()
{
    result = (tracks.*set)(trackId, newState);
    return result == pz::Result_Success;
}

bool UndoableSetTrackSwitch::undo() { return (tracks.*set)(trackId, formerState) == pz::Result_Success; }

UndoableSetTrackMute::UndoableSetTrackMute(TrackController& controller, const juce::Uuid& id, bool state)
    : UndoableSetTrackSwitch(controller, id, state, &TrackController::IsTrackMuted, &TrackController::SetTrackMute)
{
}

UndoableSetTrackSolo::UndoableSetTrackSolo(TrackController& controller, const juce::Uuid& id, bool state)
    : UndoableSetTrackSwitch(controller, id, state, &TrackController::IsTrackSoloed, &TrackController::SetTrackSolo)
{
}

UndoableSetTrackArm::UndoableSetTrackArm(TrackController& controller, const juce::Uuid& id, bool state)
    : UndoableSetTrackSwitch(controller, id, state, &TrackController::IsTrackArmed, &TrackController::SetTrackArmed)
{
}

UndoableSetTrackInputEcho::UndoableSetTrackInputEcho(TrackController& controller, const juce::Uuid& id, int32_t mode)
    : tracks(controller), trackId(id), newMode(mode), formerMode(controller.GetTrackInputEcho(id))
{
}

bool UndoableSetTrackInputEcho::perform()
{
    result = tracks.SetTrackInputEcho(trackId, newMode);
    return result == pz::Result_Success;
}

bool UndoableSetTrackInputEcho::undo() { return tracks.SetTrackInputEcho(trackId, formerMode) == pz::Result_Success; }
} // namespace pryx
