#pragma once

// The recorder of a track: arm and input echo, the recording and its takes. Every audio and MIDI
// track owns one; the track model and the playback controller drive it on the message thread.
#include "Engine/Source/ProcessorParameter.h"
#include "Engine/Source/RoutingInfo.h"
#include "Model/ClipRegion.h"
#include "Time/Time.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace pryx
{
class IProcessor;
class Processor;

class IRecorderSource
{
public:
    using Take = std::vector<Region>;
    using TakeList = std::deque<Take>;

    virtual ~IRecorderSource() = default;

    virtual IProcessor* GetProcessor() = 0;
    // The routing of input pin 0: destination index = the input (0 none), output channel = the
    // first input channel (audio) or the MIDI channel filter, mono = mono input.
    virtual std::shared_ptr<IRoutingInfo> GetInputRouting() const = 0;
    virtual void SetInputEcho(int32_t mode) = 0;
    virtual int32_t GetInputEcho() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetInputEchoParameter() const = 0;
    virtual void SetArmed(bool on) = 0;
    virtual bool IsArmed() const = 0;
    virtual std::shared_ptr<IProcessorParameter> GetArmParameter() const = 0;
    virtual pz::Result StartRecording(const juce::Uuid& trackId) = 0;
    virtual pz::Result PunchIn(const juce::Uuid& trackId) = 0;
    // The position is converted to micro-ticks and written back.
    virtual pz::Result PunchInAt(const juce::Uuid& trackId, Time& position) = 0;
    virtual pz::Result PunchOutAt(const Time& position) = 0;
    virtual pz::Result PunchOut(const juce::Uuid& trackId) = 0;
    virtual pz::Result StopRecording(const juce::Uuid& trackId) = 0;
    virtual bool IsRecording() const = 0;
    virtual void SetRecordStart(const Time& position) = 0;
    virtual Time GetRecordStart() const = 0;
    virtual void AddRecordedSamples(int64_t samples) = 0;
    virtual int64_t GetRecordedSamples() const = 0;
    // The recorded samples measured from the record start, in micro-ticks.
    virtual int64_t GetRecordedLength() const = 0;
    virtual bool HasRecorded() const = 0;
    virtual int64_t GetRecordingLatency() const = 0;
    // Kind of source offsets and lengths: 2 seconds (audio), 3 micro-ticks (MIDI).
    virtual int32_t GetTakeTimeKind() const = 0;
    virtual int32_t GetPositionTimeKind() const = 0;
    // Newest take first.
    virtual TakeList GetTakes() const = 0;
    virtual void ClearTakes() = 0;
    // Newer takes hide older ones where they overlap.
    virtual std::vector<Region> FlattenTakes(const TakeList& takes) const = 0;
    virtual void DispatchParameterChanges(bool all) = 0;

    // The names the track model uses.
    virtual Processor& GetRecorderProcessor() = 0;
    int64_t GetRecordedSampleCount() const { return GetRecordedSamples(); }
};
} // namespace pryx
