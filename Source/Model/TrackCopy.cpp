// The duplication factory lives apart from the base class so that only it depends on the kinds.
#include "Engine/Source/IRecorderSource.h"
#include "Model/AudioTrack.h"
#include "Model/BusTrack.h"
#include "Model/ITrackKindServices.h"
#include "Model/MidiTrack.h"
#include "Model/Track.h"
#include "Model/TrackGroup.h"

namespace pryx
{
std::shared_ptr<IPryxTrack> Track::CreateCopy(const IPryxTrack& source, std::shared_ptr<IProcessorGraph> graph,
                                              bool shareProcessors, int32_t copyFlag)
{
    std::shared_ptr<IPryxTrack> copy;
    switch (source.GetType())
    {
        case TrackType_Audio:
            if (auto* audio = dynamic_cast<const AudioTrack*>(&source))
                copy = std::make_shared<AudioTrack>(*audio, std::move(graph), shareProcessors, copyFlag != 0);
            break;
        case TrackType_Instrument:
            if (auto* midi = dynamic_cast<const MidiTrack*>(&source))
                copy = std::make_shared<MidiTrack>(*midi, std::move(graph), shareProcessors, copyFlag != 0);
            break;
        case TrackType_Bus:
            if (auto* bus = dynamic_cast<const BusTrack*>(&source))
                copy = std::make_shared<BusTrack>(*bus, std::move(graph), shareProcessors);
            break;
        case TrackType_Folder:
            if (auto* folder = dynamic_cast<const TrackGroup*>(&source))
                copy = std::make_shared<TrackGroup>(*folder, std::move(graph), shareProcessors);
            break;
        default:
            break;
    }
    if (copy == nullptr)
        return nullptr;

    // The automatic arm belongs to the selected track only, never to its copy.
    if (source.IsOfType(TrackType_Audio | TrackType_Instrument) && source.GetId() == GetTrackKindServices()->GetAutoArmedTrackId())
        if (auto recorder = copy->GetAudioRecorder())
            if (auto arm = recorder->GetArmParameter())
                arm->SetValue(0.0, false);
    return copy;
}
} // namespace pryx
