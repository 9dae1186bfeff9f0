#pragma once

// Small processors and a three-stage block driver for the tests of processors and pins.
#include "ChunkTestSupport.h"
#include "EngineTestSupport.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pryx::test
{
inline constexpr RenderFlags Stage1 = RenderFlag::Prepare;
inline constexpr RenderFlags Stage2 = RenderFlag::Render | RenderFlag::PassMarker;
inline constexpr RenderFlags Stage3 = RenderFlag::Finish | RenderFlag::Compensated;

// A source that writes `level` into every channel before the base step (so the capture points
// see it) and doubles the block after it, counting its stage-2 runs.
class LevelSource : public Processor
{
public:
    LevelSource(IEngineController& engine, float levelValue, int outputs = 1)
        : Processor(0, outputs, engine), level(levelValue)
    {
    }

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const bool render = (flags & RenderFlag::Render) != 0;
        if (render && !stageDone2.load())
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), level, buffer.getNumSamples());
        const pz::Result result = Processor::Process(times, flags, buffer);
        if (render && result == pz::Result_Success)
        {
            if (doubleAfter)
                buffer.applyGain(2.0f);
            renders.fetch_add(1);
        }
        return result;
    }

    float level;
    bool doubleAfter = true;
    std::atomic<int> renders { 0 };
};

// A source that plays one impulse of 1.0 at sample 0 of the first rendered block.
class ImpulseSource : public Processor
{
public:
    explicit ImpulseSource(IEngineController& engine) : Processor(0, 1, engine) {}

    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override
    {
        const pz::Result result = Processor::Process(times, flags, buffer);
        if ((flags & RenderFlag::Render) != 0 && result == pz::Result_Success && !fired)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample(ch, 0, 1.0f);
            fired = true;
        }
        return result;
    }

    bool fired = false;
};

// Puts the model's overrides and the pre-roll mode back when a test ends, however it ends.
struct ModelServicesReset
{
    ~ModelServicesReset()
    {
        ProcessorModelServices::SetSoloOverride(false);
        ProcessorModelServices::SetMuteOverride(false);
        ProcessorModelServices::SetPreRollMode(0);
    }
};

// Connects output pin `from` of source to input pin `to` of destination the way the graph does.
inline pz::Result Wire(Processor& source, int from, Processor& destination, int to)
{
    if (const pz::Result r = source.Connect(&destination, to, false, from); r != pz::Result_Success)
        return r;
    return destination.Connect(&source, from, true, to);
}

// Renders one block through an output pin in the sink's three stages; answers the stage-2 block.
inline juce::AudioBuffer<float> PullBlock(ProcessorOutputPin& pin, int channels, int samples, int64_t position = 0)
{
    BufferTimes times { position, 0 };
    juce::AudioBuffer<float> block(channels, samples);
    for (RenderFlags stage : { Stage1, Stage2, Stage3 })
    {
        RenderFlags flags = stage;
        juce::AudioBuffer<float> out(channels, samples);
        pin.Render(times, flags, out);
        if (stage == Stage2)
            block.makeCopyOf(out);
    }
    return block;
}
} // namespace pryx::test
