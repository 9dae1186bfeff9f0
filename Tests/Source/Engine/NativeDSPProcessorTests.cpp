#include "EngineTestSupport.h"
#include "ProcessorTestSupport.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorParameter.h"

#include "core/ErrorReport.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/ParamValueConversions.h"
#include "synth/MIDISynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace pryx::test
{
namespace
{
// Negates every sample and counts the frames it was given.
class NegatingEffect final : public WebEffect
{
public:
    int64_t framesProcessed = 0;
    // While above 0, each block outputs a ring of 0.5 whatever its input (a decaying tail).
    int ringingBlocks = 0;

protected:
    void internalProcessBlock(float* block) override
    {
        framesProcessed += 32;
        for (int i = 0; i < 64; ++i)
            block[i] = ringingBlocks > 0 ? 0.5f : -block[i];
        if (ringingBlocks > 0)
            --ringingBlocks;
    }
    void internalInit(bool) override {}
    void setParam(const std::string&, const std::string&) override {}
};

// A held note sounds as a constant 0.25 on both channels from the frame it starts.
class TestSynth final : public MIDISynth
{
public:
    int note = -1;
    void process(int32_t) override {}

protected:
    void render(float* buffer, int32_t numFrames) override
    {
        if (note < 0)
            return;
        for (int32_t i = 0; i < 2 * numFrames; ++i)
            buffer[i] += 0.25f;
    }
    void noteOn(const MIDIEvent& event) override { note = event.getNoteNumber(); }
    void noteOff(const MIDIEvent&) override { note = -1; }
    void killNote(const MIDIEvent&) override { note = -1; }
    void sustainReleased() override {}
    void allNotesOff() override { note = -1; }
    void allSoundOff() override { note = -1; }
    void pitchBendChanged(bool) override {}
};

std::shared_ptr<NegatingEffect> MakeNegatingEffect(uint32_t rate = 44100)
{
    auto effect = std::make_shared<NegatingEffect>();
    effect->init(rate, 2, true);
    return effect;
}

float InputAt(int64_t frame, int channel)
{
    return float((frame % 4000) + 1) * 1.0e-4f * (channel == 0 ? 1.0f : -0.5f);
}

// Runs `blocks` blocks of `blockSize` through the processor's render stage; answers the output
// of both channels, concatenated per channel.
std::vector<std::vector<float>> RunBlocks(NativeDSPProcessor& processor, int blockSize, int blocks,
                                          std::function<float(int64_t, int)> input = InputAt)
{
    std::vector<std::vector<float>> out(2);
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(ch, i, input(int64_t(b) * blockSize + i, ch));
        BufferTimes times { int64_t(b) * blockSize, 0 };
        RenderFlags flags = RenderFlag::Render;
        EXPECT_EQ(processor.Process(times, flags, buffer), pz::Result_Success);
        for (int ch = 0; ch < 2; ++ch)
            out[size_t(ch)].insert(out[size_t(ch)].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + blockSize);
    }
    return out;
}

void SetBlockSize(TestEngineController& engine, int blockSize, double rate = 44100.0)
{
    engine.audioSetup.sampleRate = rate;
    engine.audioSetup.blockSize = blockSize;
}

uint64_t EngineErrorCount()
{
    return getEngineErrorListener().getErrorCount();
}
} // namespace

//==============================================================================
TEST(NativeDSPProcessorTests, ReblocksToEngineBlocksWithAConstantDelayEqualToTheLatency)
{
    struct Case
    {
        int blockSize;
        int latency;
    };
    for (const Case c : { Case { 64, 0 }, Case { 100, 28 }, Case { 441, 31 }, Case { 512, 0 }, Case { 48, 16 } })
    {
        SCOPED_TRACE(c.blockSize);
        TestEngineController engine;
        SetBlockSize(engine, c.blockSize);
        auto processor = std::make_shared<NativeDSPProcessor>(engine);
        auto effect = MakeNegatingEffect();
        processor->SetEffect(effect);
        EXPECT_EQ(processor->GetKind(), 11);
        EXPECT_EQ(processor->GetLatency(), c.latency);

        const int blocks = 2 + 4000 / c.blockSize;
        const auto out = RunBlocks(*processor, c.blockSize, blocks);
        for (int ch = 0; ch < 2; ++ch)
            for (int64_t t = 0; t < int64_t(out[0].size()); ++t)
            {
                const float expected = t < c.latency ? 0.0f : -InputAt(t - c.latency, ch);
                ASSERT_EQ(out[size_t(ch)][size_t(t)], expected) << "channel " << ch << " frame " << t;
            }
        // Every frame that reached the output went through the effect exactly once.
        EXPECT_GE(effect->framesProcessed, int64_t(out[0].size()) - c.latency);
    }
}

TEST(NativeDSPProcessorTests, ANewBlockSizeChangesTheLatencyAndRestartsTheDelay)
{
    TestEngineController engine;
    SetBlockSize(engine, 64);
    auto processor = std::make_shared<NativeDSPProcessor>(engine);
    processor->SetEffect(MakeNegatingEffect());
    EXPECT_EQ(processor->GetLatency(), 0);

    AudioSetup setup = processor->GetAudioSetup();
    setup.blockSize = 100;
    processor->SetAudioSetup(setup);
    EXPECT_EQ(processor->GetLatency(), 28);
    const auto out = RunBlocks(*processor, 100, 10);
    EXPECT_EQ(out[0][27], 0.0f);
    EXPECT_EQ(out[0][28], -InputAt(0, 0));
    EXPECT_EQ(out[0][999], -InputAt(999 - 28, 0));
}

TEST(NativeDSPProcessorTests, BypassPassesTheDrySignalWithTheSameDelay)
{
    for (const int blockSize : { 64, 100, 441 })
    {
        SCOPED_TRACE(blockSize);
        TestEngineController engine;
        SetBlockSize(engine, blockSize);
        auto processor = std::make_shared<NativeDSPProcessor>(engine);
        processor->SetEffect(MakeNegatingEffect());
        const int latency = processor->GetLatency();
        processor->SetBypassed(true);

        const auto out = RunBlocks(*processor, blockSize, 12);
        EXPECT_EQ(processor->GetLatency(), latency);
        for (int ch = 0; ch < 2; ++ch)
            for (int64_t t = 0; t < int64_t(out[0].size()); ++t)
            {
                const float expected = t < latency ? 0.0f : InputAt(t - latency, ch);
                ASSERT_EQ(out[size_t(ch)][size_t(t)], expected) << "channel " << ch << " frame " << t;
            }
    }
}

TEST(NativeDSPProcessorTests, SwitchingBypassKeepsTheStreamContinuous)
{
    TestEngineController engine;
    SetBlockSize(engine, 100);
    auto processor = std::make_shared<NativeDSPProcessor>(engine);
    processor->SetEffect(MakeNegatingEffect());
    const int latency = processor->GetLatency();

    auto first = RunBlocks(*processor, 100, 5);
    processor->SetBypassed(true);
    auto second = RunBlocks(*processor, 100, 5, [](int64_t t, int ch) { return InputAt(t + 500, ch); });
    // Frames that were already processed come out wet, every later one dry; none is lost or repeated.
    first[0].insert(first[0].end(), second[0].begin(), second[0].end());
    for (int64_t t = latency; t < int64_t(first[0].size()); ++t)
    {
        const float magnitude = std::abs(first[0][size_t(t)]);
        ASSERT_EQ(magnitude, std::abs(InputAt(t - latency, 0))) << t;
    }
}

TEST(NativeDSPProcessorTests, BypassRunsTheTailOutOneBlockPerPassAndDropsIt)
{
    TestEngineController engine;
    SetBlockSize(engine, 441);
    auto processor = std::make_shared<NativeDSPProcessor>(engine);
    auto effect = MakeNegatingEffect();
    processor->SetEffect(effect);
    RunBlocks(*processor, 441, 4);

    effect->ringingBlocks = 200;
    processor->SetBypassed(true);
    const int64_t before = effect->framesProcessed;
    auto out = RunBlocks(*processor, 441, 1);
    EXPECT_TRUE(processor->IsFlushingTail());
    // One pass: one block of silence (448 frames), not the whole tail.
    EXPECT_EQ(effect->framesProcessed - before, 448);
    // The ringing never reaches the output: what comes out is the delayed dry input or the
    // frames processed before the switch.
    for (int i = 0; i < 441; ++i)
        ASSERT_NE(out[0][size_t(i)], 0.5f) << i;

    // Ten seconds of quiet after the ringing ends it: 200 ringing engine blocks fill 15 passes of
    // 448 frames, then 985 quiet passes make 20 * 44100 samples of stereo silence.
    int passes = 1;
    while (processor->IsFlushingTail() && passes < 2000)
    {
        RunBlocks(*processor, 441, 1);
        ++passes;
    }
    EXPECT_FALSE(processor->IsFlushingTail());
    EXPECT_EQ(passes, 15 + 985);

    // Switching bypass off processes again.
    processor->SetBypassed(false);
    const auto wet = RunBlocks(*processor, 441, 3);
    EXPECT_LT(wet[0][441 * 3 - 1], 0.0f);
}

TEST(NativeDSPProcessorTests, MidiReachesTheSynthAtItsSampleInTheBlock)
{
    for (const int blockSize : { 64, 100, 441 })
    {
        SCOPED_TRACE(blockSize);
        TestEngineController engine;
        SetBlockSize(engine, blockSize);
        auto processor = std::make_shared<NativeDSPProcessor>(engine);
        auto owned = std::make_unique<TestSynth>();
        auto* synth = owned.get();
        processor->SetSynth(std::move(owned));
        EXPECT_TRUE(processor->IsInstrument());
        EXPECT_EQ(processor->GetLatency(), 0);
        EXPECT_EQ(synth->getSampleRate(), 44100);

        const int onAt = blockSize / 3;
        const int offAt = 7;
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int b = 0; b < 3; ++b)
        {
            buffer.clear();
            auto& midi = processor->GetMidiBuffer();
            midi.clear();
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), onAt);
            if (b == 2)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), offAt);
            BufferTimes times { int64_t(b) * blockSize, 0 };
            RenderFlags flags = RenderFlag::Render;
            processor->Process(times, flags, buffer);
            out.insert(out.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + blockSize);
        }
        processor->GetMidiBuffer().clear();
        for (int t = 0; t < int(out.size()); ++t)
        {
            const bool sounding = t >= onAt && t < 2 * blockSize + offAt;
            ASSERT_EQ(out[size_t(t)], sounding ? 0.25f : 0.0f) << t;
        }
        // Exactly the block is rendered: the synth's clock follows the delivered frames.
        EXPECT_EQ(synth->getSampleClock(), 3 * blockSize);
    }
}

TEST(NativeDSPProcessorTests, BypassedInstrumentRendersNothingAndHearsNoMidi)
{
    TestEngineController engine;
    SetBlockSize(engine, 128);
    auto processor = std::make_shared<NativeDSPProcessor>(engine);
    auto owned = std::make_unique<TestSynth>();
    auto* synth = owned.get();
    processor->SetSynth(std::move(owned));
    processor->SetBypassed(true);
    processor->GetMidiBuffer().addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t(100)), 0);
    const auto out = RunBlocks(*processor, 128, 2, [](int64_t, int) { return 0.0f; });
    processor->GetMidiBuffer().clear();
    EXPECT_EQ(synth->note, -1);
    for (const float s : out[0])
        ASSERT_EQ(s, 0.0f);
}

TEST(NativeDSPProcessorTests, ABuiltInEffectIsMadeFromItsSlugWithItsParametersAndTexts)
{
    TestEngineController engine;
    SetBlockSize(engine, 512);
    auto processor = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    ASSERT_TRUE(processor->HasEngineObject());
    EXPECT_TRUE(processor->IsValid());
    EXPECT_EQ(processor->GetSlug(), "gain");
    EXPECT_FALSE(processor->IsInstrument());

    UPID id;
    ASSERT_EQ(processor->FindParameterIdByKey("gain", &id), pz::Result_Success);
    EXPECT_EQ(id.kind, 11);
    EXPECT_EQ(id.type, 19);
    EXPECT_EQ(id.index1, 0);
    EXPECT_FALSE(id.displayText.isEmpty());
    auto parameter = processor->FindParameter(id, false);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(processor->GetParameterType(parameter), NativeDSPProcessor::FloatParameter);
    EXPECT_EQ(processor->FindParameterIdByKey("no such slug", nullptr), pz::Result_NotFound);

    // The value text is the display value on the metadata's step with the unit, and reads back.
    const auto& meta = *processor->GetEffect()->getFloatParam("gain");
    const auto& m = meta.metaRef();
    const double value = m.minVal + 0.25 * (m.maxVal - m.minVal);
    const std::string text = parameter->valueToText(value);
    EXPECT_NE(text.find(m.displayUnit.empty() ? m.unit : m.displayUnit), std::string::npos) << text;
    double back = 0.0;
    ASSERT_EQ(processor->TextToValue(id, text, back), pz::Result_Success);
    EXPECT_NEAR(back, value, std::max(m.step, 1e-9) * 1.01) << text;
    EXPECT_EQ(processor->TextToValue(id, "loud", back), pz::Result_Error);

    // A value set on the processor reaches the engine parameter.
    ASSERT_EQ(processor->SetParameterValue(value, id), pz::Result_Success);
    EXPECT_NEAR(processor->GetEffect()->getFloatParamValue("gain"), value, 1e-6);
    EXPECT_EQ(processor->SetParameterValue(value, UPID(11, 19, 0, 99, "gone")), pz::Result_NotFound);

    // The visible list is sorted and names parameters of the processor.
    const auto& visible = processor->GetMappedParameters();
    EXPECT_FALSE(visible.empty());
    for (const auto& v : visible)
        EXPECT_NE(processor->FindParameter(v, false), nullptr);
}

TEST(NativeDSPProcessorTests, EveryMappedParameterReadsItsOwnTextBackAndReachesTheEngine)
{
    TestEngineController engine;
    const uint64_t reportsBefore = EngineErrorCount();
    int enums = 0, switches = 0;
    for (const char* slug : { "compressor", "threeBandEq2", "reverbHybrid", "gain" })
    {
        SCOPED_TRACE(slug);
        auto processor = std::make_shared<NativeDSPProcessor>(engine, std::string(slug));
        ASSERT_TRUE(processor->HasEngineObject());
        auto effect = processor->GetEffect();
        for (const auto& parameter : processor->GetParameters())
        {
            const UPID id = parameter->getUPID();
            if (id.kind != 11)
                continue;
            const std::string key = id.key.toStdString();
            SCOPED_TRACE(key);
            const auto& info = parameter->getInfo();
            switch (processor->GetParameterType(parameter))
            {
                case NativeDSPProcessor::FloatParameter:
                {
                    const auto& m = effect->getFloatParam(key)->metaRef();
                    EXPECT_EQ(info.minimum, m.minVal);
                    EXPECT_EQ(info.maximum, m.maxVal);
                    EXPECT_DOUBLE_EQ(info.step, (m.maxVal - m.minVal) / 1000.0);
                    EXPECT_EQ(parameter->getValue(), effect->getFloatParamValue(key));
                    double back = 0.0;
                    const double value = parameter->normalizedToValue(0.5);
                    ASSERT_EQ(processor->TextToValue(id, parameter->valueToText(value), back), pz::Result_Success);
                    // The text rounds the display value to the step; reading it back lands on that step.
                    if (m.step > 0.0)
                    {
                        EXPECT_NEAR(convertToDisplayValue(back, m), convertToDisplayValue(value, m), m.step * 0.5001)
                            << parameter->valueToText(value);
                    }
                    break;
                }
                case NativeDSPProcessor::EnumParameter:
                {
                    ++enums;
                    const auto choices = effect->getEnumParam(key)->getChoices();
                    ASSERT_FALSE(choices.empty());
                    EXPECT_EQ(info.maximum, double(choices.size() - 1));
                    for (size_t i = 0; i < choices.size(); ++i)
                    {
                        EXPECT_EQ(processor->ValueToText(id, double(i)), choices[i].name);
                        int index = -1;
                        EXPECT_EQ(processor->GetEnumChoiceIndex(key, choices[i].slug, &index), pz::Result_Success);
                        EXPECT_EQ(index, int(i));
                    }
                    EXPECT_EQ(processor->ValueToText(id, double(choices.size())), "");
                    std::string slugOut;
                    EXPECT_EQ(processor->GetEnumChoiceSlug(key, int(choices.size()), &slugOut), pz::Result_OutOfRange);
                    // The last choice only at the very top of the range.
                    processor->ApplyParameterValue(id, 1.0f);
                    EXPECT_EQ(effect->getEnumParamValue(key), choices.back().slug);
                    if (choices.size() > 1)
                    {
                        processor->ApplyParameterValue(id, 0.99f);
                        EXPECT_EQ(effect->getEnumParamValue(key), choices[choices.size() - 2].slug);
                    }
                    break;
                }
                case NativeDSPProcessor::SwitchParameter:
                {
                    ++switches;
                    EXPECT_EQ(processor->ValueToText(id, 1.0), "On");
                    EXPECT_EQ(processor->ValueToText(id, 0.0), "Off");
                    processor->ApplyParameterValue(id, 1.0f);
                    EXPECT_TRUE(effect->getBoolParamValue(key));
                    processor->ApplyParameterValue(id, 0.0f);
                    EXPECT_FALSE(effect->getBoolParamValue(key));
                    break;
                }
                default:
                    ADD_FAILURE() << "not a parameter of the effect";
            }
        }
    }
    std::cout << "enum parameters " << enums << ", switches " << switches << std::endl;
    EXPECT_EQ(EngineErrorCount(), reportsBefore);
}

TEST(NativeDSPProcessorTests, AParameterChangedByTheApplicationReachesTheEngineWhenDispatched)
{
    TestEngineController engine;
    auto processor = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    UPID id;
    ASSERT_EQ(processor->FindParameterIdByKey("gain", &id), pz::Result_Success);
    auto parameter = processor->FindParameter(id, false);
    const auto& m = processor->GetEffect()->getFloatParam("gain")->metaRef();
    const double value = m.minVal + 0.4 * (m.maxVal - m.minVal);
    parameter->setValue(value, IProcessorParameter::NotifyAll);
    processor->DispatchParameterChanges(true);
    EXPECT_NEAR(processor->GetEffect()->getFloatParamValue("gain"), value, std::max(m.step, 1e-6));
}

TEST(NativeDSPProcessorTests, AnUnknownIdentifierLeavesNoEngineObject)
{
    TestEngineController engine;
    auto processor = std::make_shared<NativeDSPProcessor>(engine, std::string("no-such-effect"));
    EXPECT_FALSE(processor->HasEngineObject());
    EXPECT_FALSE(processor->IsValid());
    EXPECT_EQ(processor->GetName(), "no-such-effect");
    juce::AudioBuffer<float> buffer(2, 441);
    buffer.clear();
    buffer.setSample(0, 3, 0.5f);
    BufferTimes times;
    RenderFlags flags = RenderFlag::Render;
    EXPECT_EQ(processor->Process(times, flags, buffer), pz::Result_Success);
    EXPECT_EQ(buffer.getSample(0, 3), 0.5f);
}

TEST(NativeDSPProcessorTests, SavedStateReloadsWithTheSameParametersAndIdenticalOutput)
{
    TestEngineController engine;
    SetBlockSize(engine, 441);
    auto original = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    UPID id;
    ASSERT_EQ(original->FindParameterIdByKey("gain", &id), pz::Result_Success);
    const auto& m = original->GetEffect()->getFloatParam("gain")->metaRef();
    ASSERT_EQ(original->SetParameterValue(m.minVal + 0.7 * (m.maxVal - m.minVal), id), pz::Result_Success);

    original->SetName("Lead Gain");
    const auto bytes = SaveChunk(*original->GetPersistObject());
    ASSERT_FALSE(bytes.empty());

    auto loaded = std::make_shared<NativeDSPProcessor>(engine);
    ASSERT_EQ(LoadChunk(*loaded->GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded->GetSlug(), "gain");
    EXPECT_EQ(loaded->GetName(), "Lead Gain");
    ASSERT_TRUE(loaded->HasEngineObject());
    EXPECT_EQ(loaded->GetMappedParameters().size(), original->GetMappedParameters().size());
    for (const auto& parameter : original->GetParameters())
    {
        if (parameter->getUPID().kind != 11)
            continue;
        const auto twin = loaded->FindParameter(parameter->getUPID(), false);
        ASSERT_NE(twin, nullptr) << parameter->getUPID().key;
        EXPECT_NEAR(twin->getValue(), parameter->getValue(), 1e-5) << parameter->getUPID().key;
    }
    // The engine keeps exactly the values it had.
    EXPECT_EQ(loaded->GetEffect()->getState().floatParams, original->GetEffect()->getState().floatParams);
    EXPECT_EQ(loaded->GetEffect()->getState().enumParams, original->GetEffect()->getState().enumParams);
    EXPECT_EQ(loaded->GetEffect()->getState().boolParams, original->GetEffect()->getState().boolParams);

    // Saving again gives the same bytes, and both render the same samples.
    EXPECT_EQ(SaveChunk(*loaded->GetPersistObject()), bytes);
    auto fresh = std::make_shared<NativeDSPProcessor>(engine);
    ASSERT_EQ(LoadChunk(*fresh->GetPersistObject(), bytes), pz::Result_Success);
    const auto a = RunBlocks(*loaded, 441, 20);
    const auto b = RunBlocks(*fresh, 441, 20);
    ASSERT_EQ(a[0].size(), b[0].size());
    EXPECT_EQ(std::memcmp(a[0].data(), b[0].data(), a[0].size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a[1].data(), b[1].data(), a[1].size() * sizeof(float)), 0);
}

TEST(NativeDSPProcessorTests, ACopyHostsANewEffectWithTheSameValues)
{
    TestEngineController engine;
    auto original = std::make_shared<NativeDSPProcessor>(engine, std::string("gain"));
    UPID id;
    ASSERT_EQ(original->FindParameterIdByKey("gain", &id), pz::Result_Success);
    const auto& m = original->GetEffect()->getFloatParam("gain")->metaRef();
    original->SetParameterValue(m.minVal + 0.3 * (m.maxVal - m.minVal), id);

    NativeDSPProcessor copy(*original);
    ASSERT_TRUE(copy.HasEngineObject());
    EXPECT_NE(copy.GetEffect(), original->GetEffect());
    UPID copyId;
    ASSERT_EQ(copy.FindParameterIdByKey("gain", &copyId), pz::Result_Success);
    EXPECT_EQ(copyId, id);
    EXPECT_NEAR(copy.GetEffect()->getFloatParamValue("gain"), original->GetEffect()->getFloatParamValue("gain"), 1e-6);
}

TEST(NativeDSPProcessorTests, AnEmptySavedIdentifierGivesAPassThroughPlaceholder)
{
    TestEngineController engine;
    SetBlockSize(engine, 512);
    auto empty = std::make_shared<NativeDSPProcessor>(engine);
    const auto bytes = SaveChunk(*empty->GetPersistObject());
    auto loaded = std::make_shared<NativeDSPProcessor>(engine);
    ASSERT_EQ(LoadChunk(*loaded->GetPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(loaded->GetName(), "Invalid Plugin");
    ASSERT_TRUE(loaded->HasEngineObject());
    const auto out = RunBlocks(*loaded, 512, 3);
    for (int64_t t = 0; t < int64_t(out[0].size()); ++t)
        ASSERT_EQ(out[0][size_t(t)], InputAt(t, 0)) << t;
}

TEST(NativeDSPProcessorTests, ATrackChainOfBuiltInEffectsRendersCleanlyAtOddAndEvenBlockSizes)
{
    for (const int blockSize : { 441, 512 })
    {
        SCOPED_TRACE(blockSize);
        TestEngineController engine;
        SetBlockSize(engine, blockSize, 48000.0);
        auto chain = std::make_shared<ProcessorChain>(engine);
        chain->SetAudioSetup(engine.audioSetup);
        std::vector<std::shared_ptr<Processor>> effects;
        for (const char* slug : { "compressor", "threeBandEq2", "reverbHybrid" })
        {
            auto effect = std::make_shared<NativeDSPProcessor>(engine, std::string(slug));
            ASSERT_TRUE(effect->HasEngineObject()) << slug;
            EXPECT_TRUE(effect->GetEffect()->isReal()) << slug;
            effects.push_back(effect);
        }
        chain->InsertEffects(effects);
        ASSERT_EQ(chain->GetEffects().size(), 3u);
        EXPECT_EQ(chain->GetLatency(), 3 * NativeDSPProcessor::LatencyForBlockSize(blockSize));

        const uint64_t reportsBefore = EngineErrorCount();
        juce::AudioBuffer<float> buffer(2, blockSize);
        double energy = 0.0;
        for (int b = 0; b < 200; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(ch, i, 0.3f * float(std::sin(0.05 * double(b * blockSize + i))));
            BufferTimes times { int64_t(b) * blockSize, 0 };
            RenderFlags flags = RenderFlag::Render;
            chain->Process(times, flags, buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float s = buffer.getSample(ch, i);
                    ASSERT_TRUE(std::isfinite(s));
                    energy += double(s) * s;
                }
        }
        EXPECT_EQ(chain->GetRenderMisses(), 0u);
        EXPECT_EQ(EngineErrorCount(), reportsBefore);
        EXPECT_GT(energy, 0.0);
    }
}

TEST(NativeDSPProcessorTests, OfflineRenderingReinitialisesTheEffect)
{
    TestEngineController engine;
    SetBlockSize(engine, 64);
    auto processor = std::make_shared<NativeDSPProcessor>(engine);
    auto effect = MakeNegatingEffect();
    processor->SetEffect(effect);
    AudioSetup setup = processor->GetAudioSetup();
    setup.sampleRate = 48000.0;
    processor->SetAudioSetup(setup);
    EXPECT_EQ(effect->getSampleRate(), 48000u);
    EXPECT_EQ(processor->GetClockSource()->getSampleRate(), 48000);
    processor->SetOfflineRendering(true);
    EXPECT_EQ(effect->getSampleRate(), 48000u);
    const auto out = RunBlocks(*processor, 64, 2);
    EXPECT_EQ(out[0][5], -InputAt(5, 0));
}
} // namespace pryx::test
