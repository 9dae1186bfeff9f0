#include "ProcessorTestSupport.h"

#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorModelServices.h"

#include <gtest/gtest.h>

#include <thread>

namespace pryx::test
{
namespace
{
struct ProcessorFixture : ::testing::Test
{
    TestEngineController engine;
};

std::shared_ptr<ProcessorParameterDouble> MakeOwnParameter(int32_t type, const char* name)
{
    return std::make_shared<ProcessorParameterDouble>(UPID(1, type, 0, 0, {}, name),
                                                      ProcessorParameterInfo(name, 0.0, 10.0, 5.0, 0.01, {}, "lin", 0, 1));
}

struct ValueListener final : IProcessorParameter::AsyncListener
{
    void onParameterValueChanged(const UPID&, double value) override { values.push_back(value); }
    std::vector<double> values;
};

struct EditListener final : IProcessor::Listener
{
    void ProcessorParameterChanged(const UPID&, double value) override { values.push_back(value); }
    std::vector<double> values;
};
} // namespace

TEST_F(ProcessorFixture, StartsWithItsDefaults)
{
    Processor processor(2, 3, engine);
    EXPECT_EQ(processor.GetKind(), 1);
    EXPECT_EQ(processor.GetId(), -1);
    EXPECT_FALSE(processor.GetUuid().isNull());
    EXPECT_EQ(processor.GetName(), "Processor");
    EXPECT_EQ(processor.GetEngineController(), &engine);
    EXPECT_EQ(processor.GetPinCount(true), 2);
    EXPECT_EQ(processor.GetPinCount(false), 3);
    EXPECT_EQ(processor.GetAudioSetup().sampleRate, 44100.0);
    EXPECT_EQ(processor.GetAudioSetup().blockSize, 441);
    EXPECT_TRUE(processor.IsIncludedInOfflineRender());
    EXPECT_FALSE(processor.IsInitialized());
    EXPECT_EQ(processor.GetChain(), nullptr);
    for (auto* meter : { processor.GetPreEffectsMeter(), processor.GetPostEffectsMeter(), processor.GetOutputMeter(),
                         processor.GetInputMeter() })
        ASSERT_NE(meter, nullptr);
    EXPECT_NE(processor.GetPreEffectsMeter(), processor.GetInputMeter());
    EXPECT_EQ(processor.GetInputPin(2), nullptr);
    EXPECT_EQ(processor.GetOutputPin(-1), nullptr);
    EXPECT_EQ(processor.IndexOfOutputPin(processor.GetOutputPin(2).get()), 2);
    EXPECT_EQ(processor.IndexOfInputPin(nullptr), -1);
}

TEST_F(ProcessorFixture, PinsAreAddedAndRemovedByIndex)
{
    Processor processor(engine);
    EXPECT_EQ(processor.RemoveInputPin(-1), 0);
    EXPECT_EQ(processor.AddInputPin(nullptr), 0);
    EXPECT_EQ(processor.AddInputPin(nullptr), 1);
    const auto second = processor.GetInputPin(1);
    EXPECT_EQ(second->GetProcessor(), &processor);
    EXPECT_EQ(processor.RemoveInputPin(5), 2);
    EXPECT_EQ(processor.RemoveInputPin(0), 1);
    EXPECT_EQ(processor.GetInputPin(0), second);
    EXPECT_EQ(processor.RemoveInputPin(-1), 0);

    EXPECT_EQ(processor.AddOutputPin(nullptr), 0);
    processor.GetOutputPin(0)->SetCaptureKind(1);
    processor.RequestCapture(0);
    EXPECT_TRUE(processor.IsCaptureWanted(1));
    EXPECT_EQ(processor.RemoveOutputPin(-1), 0);
    EXPECT_FALSE(processor.IsCaptureWanted(1));
    // A point is only wanted while some output pin could read it.
    processor.RequestCapture(2);
    EXPECT_FALSE(processor.IsCaptureWanted(2));
}

TEST_F(ProcessorFixture, EachStageRunsOncePerBlock)
{
    LevelSource source(engine, 0.5f);
    juce::AudioBuffer<float> block(2, 32);
    BufferTimes times;
    for (int round = 0; round < 2; ++round)
    {
        RenderFlags flags = Stage1;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Success);
        flags = Stage1;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Duplicate);
        flags = Stage2;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Success);
        flags = Stage2;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Duplicate);
        flags = Stage3;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Success);
        flags = Stage3;
        EXPECT_EQ(source.Process(times, flags, block), pz::Result_Duplicate);
    }
    EXPECT_EQ(source.renders.load(), 2);
}

TEST_F(ProcessorFixture, TwoOutputPinsShareOneRenderAndTheSecondReadsItsCapturePoint)
{
    auto source = std::make_shared<LevelSource>(engine, 0.25f, 2);
    source->GetOutputPin(1)->SetCaptureKind(2);
    source->RequestCapture(0);
    auto first = std::make_shared<Processor>(1, 1, engine);
    auto second = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *first, 0), pz::Result_Success);
    ASSERT_EQ(Wire(*source, 1, *second, 0), pz::Result_Success);

    BufferTimes times;
    juce::AudioBuffer<float> a(2, 64), b(2, 64);
    for (RenderFlags stage : { Stage1, Stage2, Stage3 })
    {
        RenderFlags f1 = stage, f2 = stage;
        first->GetOutputPin(0)->Render(times, f1, a);
        second->GetOutputPin(0)->Render(times, f2, b);
    }
    EXPECT_EQ(source->renders.load(), 1);
    // The first pin has the processor's block; the second the signal at capture point 2.
    EXPECT_FLOAT_EQ(a.getSample(0, 9), 0.5f);
    EXPECT_FLOAT_EQ(b.getSample(1, 9), 0.25f);
    EXPECT_TRUE(source->IsCaptured(1));
    EXPECT_TRUE(source->IsCaptured(2));
    EXPECT_FALSE(source->IsCaptured(3));
    EXPECT_FALSE(source->IsCaptured(4));
}

TEST_F(ProcessorFixture, ConcurrentPullsOfOneStageRenderOnce)
{
    auto source = std::make_shared<LevelSource>(engine, 0.25f, 2);
    source->GetOutputPin(1)->SetCaptureKind(2);
    source->RequestCapture(0);
    BufferTimes times;
    for (int block = 0; block < 200; ++block)
    {
        juce::AudioBuffer<float> a(2, 64), b(2, 64);
        for (RenderFlags stage : { Stage1, Stage2, Stage3 })
        {
            std::thread other([&] {
                RenderFlags flags = stage;
                source->GetOutputPin(1)->RenderOutput(times, flags, 2, 64);
            });
            RenderFlags flags = stage;
            source->GetOutputPin(0)->RenderOutput(times, flags, 2, 64);
            other.join();
        }
        ASSERT_EQ(source->renders.load(), block + 1);
        // The pin that rendered holds the doubled block; the other read its capture point after
        // the render had finished: point 2 for pin 1, while point 3 (a strip's) stays empty here.
        const float x = source->GetOutputPin(0)->GetBuffer().getSample(0, 63);
        const float y = source->GetOutputPin(1)->GetBuffer().getSample(0, 63);
        ASSERT_TRUE((x == 0.5f && y == 0.25f) || (x == 0.0f && y == 0.5f)) << x << " " << y;
    }
}

TEST_F(ProcessorFixture, ATapOutputPinReadsItsCapturePointEvenWhenItRenderedTheBlock)
{
    auto source = std::make_shared<LevelSource>(engine, 0.25f);
    source->GetOutputPin(0)->SetTap(true);
    source->GetOutputPin(0)->SetCaptureKind(1);
    source->RequestCapture(0);
    EXPECT_FLOAT_EQ(PullBlock(*source->GetOutputPin(0), 2, 16).getSample(0, 2), 0.25f);

    source->GetOutputPin(0)->SetTap(false);
    EXPECT_FLOAT_EQ(PullBlock(*source->GetOutputPin(0), 2, 16).getSample(0, 2), 0.5f);
}

TEST_F(ProcessorFixture, SoloIsReportedDownstreamAndMutesOthersMeters)
{
    ModelServicesReset resetServices;
    auto soloed = std::make_shared<LevelSource>(engine, 0.5f);
    auto bus = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*soloed, 0, *bus, 0), pz::Result_Success);
    soloed->GetOutputPin(0)->GetMixerParameters().GetSolo()->setValue(1.0, 0);
    EXPECT_TRUE(soloed->IsSoloed());

    RenderFlags flags = Stage1;
    juce::AudioBuffer<float> block(2, 16);
    bus->GetOutputPin(0)->Render({}, flags, block);
    EXPECT_NE(flags & RenderFlag::Solo, 0u);
    EXPECT_TRUE(bus->HasSoloedInput());
    EXPECT_TRUE(soloed->GetOutputPin(0)->IsSoloActive());

    ProcessorModelServices::SetSoloOverride(true);
    EXPECT_FALSE(soloed->IsSoloed());
    EXPECT_FALSE(bus->HasSoloedInput());
    ProcessorModelServices::SetSoloOverride(false);

    // Muted by another's solo: connected output pins all marked.
    EXPECT_FALSE(bus->IsMutedBySolo());
    auto sink = std::make_shared<Processor>(1, 0, engine);
    ASSERT_EQ(Wire(*bus, 0, *sink, 0), pz::Result_Success);
    bus->GetOutputPin(0)->SetMutedBySolo(true);
    EXPECT_TRUE(bus->IsMutedBySolo());
}

TEST_F(ProcessorFixture, OfflineRenderSkipsExcludedProcessorsButCountsTheStage)
{
    LevelSource source(engine, 0.5f);
    source.doubleAfter = false;
    source.SetIncludedInOfflineRender(false);
    source.GetOutputPin(0)->SetCaptureKind(1);
    source.RequestCapture(0);
    juce::AudioBuffer<float> block(2, 8);
    for (RenderFlags stage : { Stage1, Stage2 })
    {
        RenderFlags flags = stage | RenderFlag::Offline;
        EXPECT_EQ(source.Process({}, flags, block), pz::Result_Success);
    }
    EXPECT_FALSE(source.IsCaptured(1));
    RenderFlags again = Stage2 | RenderFlag::Offline;
    EXPECT_EQ(source.Process({}, again, block), pz::Result_Duplicate);
}

TEST_F(ProcessorFixture, MetersAreFedOnlyWhileInUse)
{
    auto source = std::make_shared<LevelSource>(engine, 0.5f);
    source->SetAudioSetup(AudioSetup { 48000.0, 64, {}, {} });
    EXPECT_TRUE(source->GetPreEffectsMeter()->HasFormat());
    EXPECT_EQ(source->GetPreEffectsMeter()->GetFormat().samplesPerSecond, 48000u);
    EXPECT_EQ(source->GetPreEffectsMeter()->GetFormat().averageBytesPerSecond, 48000u * 8u);
    PullBlock(*source->GetOutputPin(0), 2, 64);
    EXPECT_EQ(source->GetPreEffectsMeter()->GetTotalSamples(), 0);

    CVUMeterClient* client = nullptr;
    ASSERT_EQ(source->GetMeterForPoint(7)->CreateClient(&client), pz::Result_Success);
    std::unique_ptr<CVUMeterClient> owned(client);
    PullBlock(*source->GetOutputPin(0), 2, 64);
    EXPECT_EQ(source->GetPreEffectsMeter()->GetTotalSamples(), 64);
    EXPECT_EQ(source->GetPostEffectsMeter()->GetTotalSamples(), 0);
    EXPECT_EQ(source->GetMeterForPoint(7)->ReleaseClient(client), pz::Result_Success);
    EXPECT_EQ(source->GetMeterForPoint(3), source->GetInputMeter());
    EXPECT_EQ(source->GetMeterForPoint(10), nullptr);
}

TEST_F(ProcessorFixture, MeterClientsAreMadeAndReleasedByMeterPoint)
{
    ProcessorChain chain(engine);
    chain.SetAudioSetup(AudioSetup { 48000.0, 64, {}, {} });
    for (int point : { 7, 3, 5, 9 })
    {
        SCOPED_TRACE(point);
        CVUMeterClient* client = nullptr;
        ASSERT_EQ(chain.CreateMeterClient(point, &client), pz::Result_Success);
        std::unique_ptr<CVUMeterClient> owned(client);
        EXPECT_TRUE(chain.GetMeterForPoint(point)->IsInUse());
        EXPECT_EQ(chain.ReleaseMeterClient(point, client), pz::Result_Success);
        EXPECT_FALSE(chain.GetMeterForPoint(point)->IsInUse());
    }
    EXPECT_EQ(chain.CreateMeterClient(10, nullptr), pz::Result_NotFound);
    EXPECT_EQ(chain.CreateMeterClient(0, nullptr), pz::Result_Param);
    EXPECT_EQ(chain.ReleaseMeterClient(12, nullptr), pz::Result_NotFound);
}

TEST_F(ProcessorFixture, DepthOnlyRises)
{
    Processor processor(engine);
    EXPECT_EQ(processor.RaiseDepth(3), 3);
    EXPECT_EQ(processor.RaiseDepth(1), 3);
    EXPECT_EQ(processor.GetDepth(), 3);

    auto source = std::make_shared<LevelSource>(engine, 0.5f);
    auto middle = std::make_shared<Processor>(1, 1, engine);
    auto top = std::make_shared<Processor>(1, 1, engine);
    ASSERT_EQ(Wire(*source, 0, *middle, 0), pz::Result_Success);
    ASSERT_EQ(Wire(*middle, 0, *top, 0), pz::Result_Success);
    PullBlock(*top->GetOutputPin(0), 2, 8);
    EXPECT_EQ(middle->GetDepth(), 1);
    EXPECT_EQ(source->GetDepth(), 2);
}

TEST_F(ProcessorFixture, ChangedParametersAreQueuedOnceAndKeptWhileEdited)
{
    Processor processor(0, 1, engine);
    auto gain = MakeOwnParameter(3, "Gain");
    ASSERT_EQ(processor.AddParameter(gain), pz::Result_Success);
    ValueListener listener;
    ASSERT_EQ(processor.AddParameterListener(gain->getUPID(), &listener), pz::Result_Success);
    EXPECT_EQ(processor.AddParameterListener(UPID(1, 9, 0, 0), &listener), pz::Result_NotFound);
    EXPECT_EQ(processor.AddParameterListener(UPID(6, 0, 0, 0), &listener), pz::Result_NotFound);

    // Nothing is queued before the processor is initialised.
    gain->setValue(1.0, 7);
    EXPECT_EQ(processor.GetChangeQueue().Size(), 0u);
    processor.Initialize();
    EXPECT_TRUE(processor.IsTimerRegistered());

    gain->setValue(2.0, 7);
    gain->setValue(3.0, 7);
    processor.GetOutputPin(0)->GetMixerParameters().GetVolume()->setValue(0.5, 7);
    EXPECT_EQ(processor.GetChangeQueue().Size(), 2u);
    listener.values.clear();
    processor.DispatchParameterChanges(false);
    EXPECT_EQ(listener.values, std::vector<double> { 3.0 });
    EXPECT_EQ(processor.GetChangeQueue().Size(), 0u);

    // During an edit gesture the entry stays queued and the processor's listeners hear the value.
    EditListener edits;
    processor.AddListener(&edits);
    gain->startEditing(nullptr);
    gain->setValue(4.0, 7);
    processor.DispatchParameterChanges(false);
    EXPECT_EQ(processor.GetChangeQueue().Size(), 1u);
    EXPECT_EQ(edits.values, std::vector<double> { 4.0 });
    gain->finishEditing(false);
    processor.DispatchParameterChanges(false);
    EXPECT_EQ(processor.GetChangeQueue().Size(), 0u);
    processor.RemoveListener(&edits);

    // Every pending notification goes out on a full dispatch, queued or not.
    gain->setValue(6.0, 1);
    listener.values.clear();
    processor.DispatchParameterChanges(true);
    EXPECT_EQ(listener.values, std::vector<double> { 6.0 });

    processor.Uninitialize();
    EXPECT_FALSE(processor.IsTimerRegistered());
    processor.RemoveParameterListener(gain->getUPID(), &listener);
}

TEST(ProcessorChangeQueue, ManyProducersQueueEachParameterOnce)
{
    ProcessorChangeQueue queue;
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> producers;
    for (int t = 0; t < threads; ++t)
        producers.emplace_back([&queue, t] {
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < perThread; ++i)
                {
                    queue.Push(UPID(1, i, t, 0));
                    queue.Push(UPID(0, 99, 0, 0)); // one parameter changed by everyone
                }
        });
    for (auto& producer : producers)
        producer.join();

    std::set<std::tuple<int, int, int>> seen;
    UPID upid;
    int shared = 0;
    while (queue.Pop(upid))
    {
        if (upid.kind == 0)
            ++shared;
        else
            EXPECT_TRUE(seen.emplace(upid.kind, upid.type, upid.index1).second);
    }
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * perThread));
}

TEST(ProcessorChangeQueue, AFullRingDropsChanges)
{
    ProcessorChangeQueue queue;
    for (int i = 0; i < static_cast<int>(ProcessorChangeQueue::Capacity); ++i)
        ASSERT_TRUE(queue.Push(UPID(1, i, 0, 0)));
    EXPECT_FALSE(queue.Push(UPID(1, -1, 0, 0)));
    UPID upid;
    ASSERT_TRUE(queue.Pop(upid));
    EXPECT_TRUE(queue.Push(UPID(1, -1, 0, 0)));
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.Pop(upid));
}

TEST_F(ProcessorFixture, ProcRoundTripsIdentityAndPins)
{
    Processor processor(1, 2, engine);
    processor.SetName("Strings Bus");
    processor.GetOutputPin(1)->GetMixerParameters().GetPan()->setValue(0.5, 0);
    processor.GetInputPin(0)->GetRoutingInfo()->SetDestinationIndex(4);
    const auto bytes = SaveChunk(*processor.GetProcessorPersistObject());

    // More stored pins than the processor has: pins are added.
    Processor grown(engine);
    ASSERT_EQ(LoadChunk(*grown.GetProcessorPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(grown.GetUuid(), processor.GetUuid());
    EXPECT_EQ(grown.GetName(), "Strings Bus");
    ASSERT_EQ(grown.GetPinCount(true), 1);
    ASSERT_EQ(grown.GetPinCount(false), 2);
    EXPECT_EQ(grown.GetInputPin(0)->GetRoutingInfo()->GetDestinationIndex(), 4);
    EXPECT_NEAR(grown.GetOutputPin(1)->GetMixerParameters().GetPan()->getValue(), 0.5, 1e-5);

    // Fewer stored pins: the surplus pins stay as they were.
    Processor wider(3, 3, engine);
    wider.GetOutputPin(2)->GetMixerParameters().GetVolume()->setValue(0.25, 0);
    ASSERT_EQ(LoadChunk(*wider.GetProcessorPersistObject(), bytes), pz::Result_Success);
    EXPECT_EQ(wider.GetPinCount(false), 3);
    EXPECT_EQ(wider.GetOutputPin(2)->GetMixerParameters().GetVolume()->getValue(), 0.25);

    // A short chunk fails and says so.
    for (size_t length : { size_t(20), bytes.size() / 2, bytes.size() - 1 })
    {
        Processor damaged(engine);
        EXPECT_NE(LoadChunk(*damaged.GetProcessorPersistObject(),
                            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))),
                  pz::Result_Success)
            << length;
    }
}

TEST_F(ProcessorFixture, ParameterListsMatchStoredValuesByUpid)
{
    auto a = MakeOwnParameter(1, "A");
    auto b = MakeOwnParameter(2, "B");
    a->setValue(2.0, 0);
    b->setValue(8.0, 0);

    // Written by one list, read into another in a different order with one extra parameter.
    class Owner final : public pz::UlvoPersist::UlvoPersistObject<Owner>
    {
    public:
        explicit Owner(IProcessor::ParameterList parameters) : list(std::move(parameters)) {}
        pz::Result Persist(uint16_t, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return Processor::PersistParameters(ddx, 1, list);
        }
        IProcessor::ParameterList list;
    };
    Owner saved({ a, b });
    const auto bytes = SaveChunk(saved);

    auto a2 = MakeOwnParameter(1, "A-other-display");
    auto b2 = MakeOwnParameter(2, "B");
    auto c2 = MakeOwnParameter(3, "C");
    Owner loaded({ c2, b2, a2 });
    ASSERT_EQ(LoadChunk(loaded, bytes), pz::Result_Success);
    EXPECT_NEAR(a2->getValue(), 2.0, 1e-6);
    EXPECT_NEAR(b2->getValue(), 8.0, 1e-6);
    EXPECT_EQ(c2->getValue(), 5.0);
    // The stored display string is taken over.
    EXPECT_EQ(a2->getUPID().displayText, "A");
}

TEST_F(ProcessorFixture, ACopyIsANewProcessorWithoutTapPins)
{
    Processor source(2, 2, engine);
    source.SetName("Lead");
    source.SetId(12);
    source.SetLatency(64);
    source.SetMetronome(true);
    source.GetInputPin(1)->SetTap(true);
    source.GetOutputPin(0)->GetMixerParameters().GetVolume()->setValue(0.7, 0);
    AudioSetup setup;
    setup.sampleRate = 48000.0;
    setup.blockSize = 32;
    source.SetAudioSetup(setup);
    source.CreateChain();

    Processor copy(source, false);
    EXPECT_NE(copy.GetUuid(), source.GetUuid());
    EXPECT_EQ(copy.GetId(), -1);
    EXPECT_EQ(copy.GetName(), "Lead");
    EXPECT_EQ(copy.GetLatency(), 64);
    EXPECT_FALSE(copy.IsMetronome());
    EXPECT_EQ(copy.GetPinCount(true), 1);
    EXPECT_EQ(copy.GetPinCount(false), 2);
    EXPECT_EQ(copy.GetOutputPin(0)->GetProcessor(), &copy);
    EXPECT_EQ(copy.GetOutputPin(0)->GetMixerParameters().GetVolume()->getValue(), 0.7);
    EXPECT_EQ(copy.GetAudioSetup(), setup);
    EXPECT_EQ(copy.GetInputPin(0)->GetBuffer().getNumSamples(), 32);
    ASSERT_NE(copy.GetChain(), nullptr);
    EXPECT_NE(copy.GetChain(), source.GetChain());
    EXPECT_EQ(copy.GetChain()->GetKind(), 2);
}

TEST_F(ProcessorFixture, AChainIsFoundForItsParameterKindsAndIsStoredWithItsProcessor)
{
    Processor processor(0, 1, engine);
    EXPECT_EQ(processor.FindParameter(UPID(7, 0, 0, 0), false), nullptr);
    auto chain = processor.CreateChain();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(processor.GetChain(), chain);
    EXPECT_EQ(chain->GetLatency(), 0);
    EXPECT_EQ(processor.Initialize(), pz::Result_Success);
    // With a chain the processor's chunk carries it.
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(processor.GetProcessorPersistObject()->SaveObject(&stream, false), pz::Result_Success);
    Processor loaded(0, 1, engine);
    loaded.CreateChain();
    pz::UlvoPersist::UlvoMemoryStream saved(stream.GetBuffer());
    EXPECT_EQ(loaded.GetProcessorPersistObject()->Load(&saved), pz::Result_Success);
    processor.Uninitialize();
}
TEST_F(ProcessorFixture, PlaybackStartDropsQueuedChangesAndTakesTheChainsLatency)
{
    Processor processor(0, 1, engine);
    auto gain = MakeOwnParameter(3, "Gain");
    processor.AddParameter(gain);
    processor.Initialize();
    gain->setValue(2.0, 7);
    ASSERT_EQ(processor.GetChangeQueue().Size(), 1u);
    processor.SetLatency(40);
    processor.CreateChain();

    processor.TransportStart();
    EXPECT_EQ(processor.GetChangeQueue().Size(), 0u);
    EXPECT_EQ(processor.GetLatency(), 0);
    processor.Uninitialize();
}

} // namespace pryx::test
