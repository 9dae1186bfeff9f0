#pragma once

// Small pieces the track kinds with a track source (audio, instrument) share.
#include "Engine/Source/IMixerSource.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/Processor.h"
#include "Model/Track.h"
#include "Model/TrackImageCache.h"

#include <cstdint>

namespace pryx
{
// The strip settings a copied track takes over from the original.
inline void CopyMixerValues(const IMixerSource& from, IMixerSource& to)
{
    to.SetVolume(from.GetVolume());
    to.SetPan(from.GetPan());
    to.SetMute(from.IsMuted());
    to.SetSolo(from.IsSoloed());
    to.SetPhaseInverted(from.IsPhaseInverted());
}

// Whether any output pin of the processor is routed somewhere in the graph.
inline bool IsAnyOutputConnected(const IProcessorGraph& graph, const Processor& processor)
{
    for (int pin = 0; pin < processor.GetNumOutputPins(); ++pin)
        if (graph.IsOutputConnected(processor.GetProcessorId(), pin))
            return true;
    return false;
}

inline void SetDefaultImage(Track& track, int32_t type)
{
    if (auto* cache = TrackImageCache::getInstance())
        track.SetImage(cache->GetDefaultIcon(type));
}
} // namespace pryx
