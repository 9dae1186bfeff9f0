#pragma once

// What the processors of a document's graph need of the engine that owns them. Every processor
// keeps the engine it was built with.
#include "Engine/Source/RenderTypes.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <mutex>

namespace juce
{
class AudioFormat;
}

namespace pryx
{
class TimeManager;
class IPryxTimer;
class ITransport;
class ProcessorGraph;
class EngineScheduler;

class IEngineController
{
public:
    // Told when an offline bounce starts, progresses and ends.
    class BounceProgressListener
    {
    public:
        virtual ~BounceProgressListener() = default;
        virtual void OnBounceStarted() = 0;
        virtual void OnBounceFinished(bool cancelled) = 0;
        // percent 0 to 100; setting *cancel to true stops the bounce.
        virtual void OnBounceProgress(float percent, bool* cancel) = 0;
    };

    virtual ~IEngineController() = default;

    // Valid while the engine lives.
    virtual TimeManager* GetTimeManager() = 0;
    virtual IPryxTimer* GetTimer() = 0;
    virtual ITransport* GetTransport() = 0;

    // The current document's graph; empty when none.
    virtual std::shared_ptr<ProcessorGraph> GetProcessorGraph() = 0;
    virtual EngineScheduler& GetScheduler() = 0;

    // The current device set-up (44100 Hz and 441 samples until a device runs).
    virtual const AudioSetup& GetAudioSetup() const = 0;
    virtual bool IsOfflineRendering() const = 0;
    virtual bool IsRecordingEngaged() const = 0;
    // Device input + output latency minus the engine's own and the configured compensation.
    virtual int64_t GetRecordingLatency() const = 0;

    // Makes buffer refer to the offline render buffer, or to the device's output channels
    // (inputSide false) or its input channels from firstChannel on.
    virtual pz::Result ProvideRenderBuffer(juce::AudioBuffer<float>& buffer, bool inputSide, int firstChannel,
                                           int channelCount) = 0;
    // The piece of the device block being rendered; the input side is handed out from its start,
    // so a block rendered in pieces records each input sample once. Called by the sink per piece.
    virtual void SetRenderSegment(int64_t start, int64_t length) = 0;
    virtual juce::AudioFormat* FindFormatForFileExtension(const juce::String& extension) = 0;

    // Held by the message thread around graph changes and by the render entry around each block.
    virtual std::recursive_mutex& GetEngineMutex() = 0;
    // The pan-law kind the pins' gain stage uses.
    virtual int32_t GetPanLaw() const = 0;
    virtual void SetPanLaw(int32_t kind) = 0;
    virtual bool ShouldStopTransportOnDropout() const = 0;
};
} // namespace pryx
