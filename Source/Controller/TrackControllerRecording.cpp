// The track controller's operations on every armed track at once, and the MIDI recorder's
// listeners. The walk over armed tracks follows the project's folder tree by reference: the
// processor sink calls it while it renders, so it must neither allocate nor lock.
#include "Controller/TrackController.h"

#include "Engine/Source/IEngineController.h"
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/IRecorderSource.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorPin.h"
#include "Model/Project.h"
#include "Model/TrackGroup.h"
#include "Time/TimeManager.h"

#include <algorithm>

namespace pryx
{
namespace
{
void VisitCollection(const TrackCollection& collection, uint32_t kindMask, TrackController::ArmedTrackVisitor& visitor)
{
    for (size_t i = 0; i < collection.size(); ++i)
    {
        const std::shared_ptr<IPryxTrack>& track = collection[i];
        if (track == nullptr)
            continue;
        // Folders and buses never report armed; only their contents matter.
        if ((static_cast<uint32_t>(track->GetType()) & kindMask) != 0 && track->IsArmed())
            visitor.Visit(*track);
        if (track->IsFolder())
            if (const auto* folder = dynamic_cast<const TrackGroup*>(track.get()))
                VisitCollection(folder->GetChildren(), kindMask, visitor);
    }
}

bool HasConnectedInput(const Processor& processor)
{
    for (const auto& pin : processor.GetInputPins())
        if (pin != nullptr && pin->IsConnected())
            return true;
    return false;
}

TimeManager* TimeManagerOf(const IPryxTrack& track)
{
    auto graph = track.GetProcessorGraph();
    auto* engine = graph != nullptr ? graph->GetEngineController() : nullptr;
    return engine != nullptr ? engine->GetTimeManager() : nullptr;
}

template <typename Function>
class FunctionVisitor final : public TrackController::ArmedTrackVisitor
{
public:
    explicit FunctionVisitor(Function& f) : function(f) {}
    void Visit(IPryxTrack& track) override { function(track); }

private:
    Function& function;
};

template <typename Function>
void ForEachArmed(const TrackController& controller, uint32_t kindMask, Function&& function)
{
    FunctionVisitor<std::remove_reference_t<Function>> visitor(function);
    controller.VisitArmedTracks(kindMask, visitor);
}
} // namespace

void TrackController::VisitArmedTracks(uint32_t kindMask, ArmedTrackVisitor& visitor) const
{
    if (Project* project = GetProject())
        VisitCollection(project->GetRootCollection(), kindMask, visitor);
}

int32_t TrackController::CountArmedTracks() const
{
    int32_t count = 0;
    ForEachArmed(*this, TrackType_Any, [&count](IPryxTrack&) { ++count; });
    return count;
}

int32_t TrackController::CollectArmedTrackSources(ArmedTrackSources& sources) const
{
    int32_t qualified = 0;
    ForEachArmed(*this, TrackType_Audio | TrackType_Instrument,
                 [&](IPryxTrack& track)
                 {
                     const std::shared_ptr<IMixerSource> source = track.GetMixerSource();
                     if (source == nullptr || HasConnectedInput(source->GetProcessor()))
                         return;
                     ++qualified;
                     const auto at = std::lower_bound(sources.begin(), sources.end(), source,
                                                      [](const auto& a, const auto& b) { return a.get() < b.get(); });
                     if (at != sources.end() && at->get() == source.get())
                         return;
                     // Growing would allocate on the render thread: the caller makes room and asks again.
                     if (sources.size() < sources.capacity())
                         sources.insert(at, source);
                 });
    return qualified;
}

void TrackController::StartArmedRecordersAt(const Time& time)
{
    ForEachArmed(*this, TrackType_Audio | TrackType_Instrument,
                 [&time](IPryxTrack& track)
                 {
                     if (auto recorder = track.GetRecorder())
                     {
                         Time at = time;
                         recorder->PunchInAt(juce::Uuid::null(), at);
                     }
                 });
}

void TrackController::StartArmedRecorders()
{
    ForEachArmed(*this, TrackType_Audio | TrackType_Instrument,
                 [](IPryxTrack& track)
                 {
                     if (auto recorder = track.GetRecorder())
                         recorder->PunchIn(juce::Uuid::null());
                 });
}

void TrackController::StopArmedRecordersAt(const Time& time)
{
    ForEachArmed(*this, TrackType_Audio | TrackType_Instrument,
                 [&time](IPryxTrack& track)
                 {
                     // The recorder ignores a second stop.
                     if (auto recorder = track.GetRecorder())
                         recorder->PunchOutAt(time);
                 });
}

void TrackController::StopArmedRecorders()
{
    Time now = Time::MakeInvalid();
    ForEachArmed(*this, TrackType_Audio | TrackType_Instrument,
                 [&now](IPryxTrack& track)
                 {
                     // The position is read once, before the first recorder stops.
                     if (now.IsInvalid())
                     {
                         auto* clock = TimeManagerOf(track);
                         now = clock != nullptr ? clock->GetNowTime() : Time::FromUTicks(0);
                     }
                     if (auto recorder = track.GetRecorder())
                         recorder->PunchOutAt(now);
                 });
}

bool TrackController::HasInstrument(const juce::Uuid&) const
{
    // Instrument tracks have no instrument chain yet, so no track holds a real instrument.
    return false;
}
} // namespace pryx
