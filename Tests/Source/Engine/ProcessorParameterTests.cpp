// Processor parameters: value mapping and display texts by type, the value kinds, the three
// listener routes, edit gestures with their deferred end, and the "prmb" chunk.
#include "Engine/Source/ProcessorParameter.h"

#include "Model/Automation.h"
#include "UlvoBasicStream.h"
#include "UlvoPersistDDX.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pryx
{
namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

ProcessorParameterInfo VolumeInfo() { return { "Volume", 0.0, 2.0, 1.0, 0.000001, "dB", "log", 0, 1 }; }
ProcessorParameterInfo PanInfo() { return { "Pan", -1.0, 1.0, 0.0, 0.000001, "L/R", "lin", 0, 1 }; }
ProcessorParameterInfo MuteInfo() { return { "Mute", 0.0, 1.0, 0.0, 1.0, "I/0", "lin", 1, 1 }; }

UPID Id(int32_t type, const char* key = "p") { return UPID(1, type, 0, -1, key, "display"); }

std::shared_ptr<ProcessorParameterDouble> Volume() { return std::make_shared<ProcessorParameterDouble>(Id(0, "Volume"), VolumeInfo()); }

// Records every call of every route with the thread it arrived on.
struct Recorder final : IProcessorParameter::SyncListener
{
    struct Call
    {
        std::string route;
        double value = 0.0;
        int extra = 0;
        std::thread::id thread;
    };

    struct Async final : IProcessorParameter::AsyncListener
    {
        explicit Async(Recorder& r) : owner(r) {}
        void onParameterValueChanged(const UPID&, double value) override
        {
            owner.Add("async", value, 0);
            if (owner.onAsync)
                owner.onAsync();
        }
        void onParameterAutomationModeChanged(const UPID&, int mode) override { owner.Add("mode", 0.0, mode); }
        void onParameterEditing(const UPID&, int state, double value) override
        {
            owner.Add("editing", value, state);
            if (owner.onEditing)
                owner.onEditing();
        }
        Recorder& owner;
    };

    struct AudioThread final : IProcessorParameter::AudioThreadListener
    {
        explicit AudioThread(Recorder& r) : owner(r) {}
        void onParameterValueChanged(const UPID&, double value) override { owner.Add("audio", value, 0); }
        Recorder& owner;
    };

    explicit Recorder(IProcessorParameter& p) : parameter(p)
    {
        parameter.addSyncListener(this);
        parameter.addAsyncListener(&async);
        parameter.addAudioThreadListener(&audio);
    }
    ~Recorder() override
    {
        parameter.removeSyncListener(this);
        parameter.removeAsyncListener(&async);
        parameter.removeAudioThreadListener(&audio);
    }

    void onParameterValueChanged(const UPID&, double value) override
    {
        Add("sync", value, 0);
        if (onSync)
            onSync();
    }

    void Add(const char* route, double value, int extra) { calls.push_back({ route, value, extra, std::this_thread::get_id() }); }

    std::vector<std::string> Routes() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.route);
        return out;
    }

    IProcessorParameter& parameter;
    Async async { *this };
    AudioThread audio { *this };
    std::vector<Call> calls;
    std::function<void()> onSync;
    std::function<void()> onAsync;
    std::function<void()> onEditing;
};

// A parameter whose clock the test sets, for the deferred end of a gesture.
class ClockedParameter final : public ProcessorParameterDouble
{
public:
    ClockedParameter() : ProcessorParameterDouble(Id(3, "Level"), { "Level", 0.0, 1.0, 0.5, 0.001, "", "lin", 0, 1 }) {}
    int64_t now = 1'000'000;

protected:
    int64_t currentTimeMillis() const override { return now; }
};

void PumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

std::vector<uint8_t> Save(ProcessorParameterBase& parameter)
{
    pz::UlvoPersist::UlvoMemoryStream stream;
    EXPECT_EQ(parameter.GetPersistObject()->SaveObject(&stream, true), pz::Result_Success);
    return stream.GetBuffer();
}

pz::Result Load(ProcessorParameterBase& parameter, std::vector<uint8_t> bytes)
{
    pz::UlvoPersist::UlvoMemoryStream stream(std::move(bytes));
    return parameter.GetPersistObject()->Load(&stream);
}
} // namespace

TEST(ProcessorParameter, MapsValuesToPositionsAndTextsByType)
{
    struct Case
    {
        const char* name;
        int32_t type;
        ProcessorParameterInfo info;
        double value;
        double position;
        const char* text;
    };
    const double unityPosition = static_cast<float>(std::log(1.085 / 0.085) / std::log(2.085 / 0.085));
    const ProcessorParameterInfo timeInfo { "Time", 0.0, 100.0, 10.0, 0.01, "ms", "lin", 0, 1 };
    const ProcessorParameterInfo tempoInfo { "Tempo", 20.0, 300.0, 120.0, 0.01, "bpm", "lin", 0, 1 };
    const std::vector<Case> cases {
        { "unity gain", 0, VolumeInfo(), 1.0, unityPosition, "0.0dB" },
        { "gain at the maximum", 0, VolumeInfo(), 2.0, 1.0, "6dB" },
        { "half gain", 0, VolumeInfo(), 0.5, static_cast<float>(std::log(0.585 / 0.085) / std::log(2.085 / 0.085)), "-6.0dB" },
        { "silence", 0, VolumeInfo(), 0.0, 0.0, "-infdB" },
        { "nearly silent gain", 0, VolumeInfo(), 0.0005, static_cast<float>(std::log(0.0855 / 0.085) / std::log(2.085 / 0.085)), "-infdB" },
        { "pan half left", 1, PanInfo(), -0.5, 0.25, "50L" },
        { "pan near centre", 1, PanInfo(), 0.004, static_cast<float>(1.004 / 2.0), "C" },
        { "pan hard right", 1, PanInfo(), 1.0, 1.0, "100R" },
        { "switch on", 2, MuteInfo(), 1.0, 1.0, "On" },
        { "switch off", 6, MuteInfo(), 0.0, 0.0, "Off" },
        { "plain number", 7, timeInfo, 12.5, 0.125, "12.50ms" },
        { "tempo", 11, tempoInfo, 120.0, 100.0 * 0.0035714285714285713, "120.00bpm" },
    };
    for (const auto& c : cases)
    {
        ProcessorParameterDouble p(Id(c.type), c.info);
        EXPECT_DOUBLE_EQ(p.valueToNormalized(c.value), c.position) << c.name;
        EXPECT_EQ(p.valueToText(c.value), c.text) << c.name;
        if (c.type != 11)
        {
            const double position = p.valueToNormalized(c.value);
            EXPECT_EQ(position, static_cast<double>(static_cast<float>(position))) << c.name << ": a single-precision value";
        }
    }
}

TEST(ProcessorParameter, PositionsMapBackThroughSinglePrecision)
{
    ProcessorParameterDouble volume(Id(0), VolumeInfo());
    const double unity = volume.valueToNormalized(1.0);
    EXPECT_NEAR(volume.normalizedToValue(unity), 1.0000000381, 1e-10);
    EXPECT_EQ(volume.normalizedToValue(1.0), 2.0) << "clamped to the maximum";
    const double floor = volume.normalizedToValue(0.0);
    EXPECT_EQ(floor, static_cast<double>(0.085f) - 0.085);
    EXPECT_GT(floor, 0.0);
    EXPECT_EQ(volume.valueToText(floor), "-infdB");

    ProcessorParameterDouble pan(Id(1), PanInfo());
    EXPECT_EQ(pan.normalizedToValue(0.25), -0.5);
    EXPECT_EQ(pan.normalizedToValue(-3.0), -1.0);

    ProcessorParameterDouble tempo(Id(11), { "Tempo", 20.0, 300.0, 120.0, 0.01, "", "lin", 0, 1 });
    EXPECT_EQ(tempo.normalizedToValue(0.5), 160.0);
    EXPECT_EQ(tempo.normalizedToValue(tempo.valueToNormalized(133.337)), 133.34);
}

TEST(ProcessorParameter, ReadsTextBackByType)
{
    struct Case
    {
        const char* name;
        int32_t type;
        ProcessorParameterInfo info;
        const char* text;
        bool read;
        double value;
    };
    const std::vector<Case> cases {
        { "decibels", 0, VolumeInfo(), "-6.0206dB", true, std::pow(10.0, static_cast<float>(-6.0206) * 0.05) },
        { "decibels above the range", 0, VolumeInfo(), "+20", true, 2.0 },
        { "minus infinity", 0, VolumeInfo(), "-inf", true, 0.0 },
        { "pan percent", 1, PanInfo(), "25", true, 0.25 },
        { "pan beyond full", 1, PanInfo(), "-250", true, -1.0 },
        { "switch zero", 2, MuteInfo(), "0", true, 0.0 },
        { "switch other", 2, MuteInfo(), "  3 volts", true, 1.0 },
        { "tempo reads as a tempo", 11, { "Tempo", 20.0, 300.0, 120.0, 0.01, "", "lin", 0, 1 }, "133.337", true, 133.34 },
        { "plain number", 7, MuteInfo(), "12.5ms", true, 12.5 },
        { "no number", 7, MuteInfo(), "loud", false, -42.0 },
        { "empty", 0, VolumeInfo(), "", false, -42.0 },
        { "beyond single precision", 7, MuteInfo(), "1e60", false, -42.0 },
    };
    for (const auto& c : cases)
    {
        ProcessorParameterDouble p(Id(c.type), c.info);
        double value = -42.0;
        EXPECT_EQ(p.textToValue(c.text, value), c.read) << c.name;
        EXPECT_NEAR(value, c.value, 1e-6) << c.name;
    }

    ProcessorParameterDouble hooked(Id(7), MuteInfo());
    hooked.setTextToValueFunction([](const std::string& text) { return text == "half" ? 0.5 : 0.0; });
    hooked.setValueToTextFunction([](double v) { return v > 0.5 ? std::string("high") : std::string("low"); });
    double value = 0.0;
    EXPECT_TRUE(hooked.textToValue("half", value)) << "a hook reads text without a number";
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(hooked.valueToText(0.9), "high");
}

TEST(ProcessorParameter, KindsBringValuesIntoRange)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<IProcessorParameter> parameter;
        double input;
        double stored;
    };
    const ProcessorParameterInfo intInfo { "Count", 0.0, 10.9, 7.9, 1.0, "", "lin", 0, 1 };
    const auto makeInt = [&] { return std::make_shared<ProcessorParameterInt>(Id(7), intInfo); };
    const auto makeBool = [] { return std::make_shared<ProcessorParameterBool>(Id(2), MuteInfo()); };
    const auto makeNormalized = []
    { return std::make_shared<ProcessorParameterNormalized>(Id(27), ProcessorParameterInfo { "", 0, 1, 0.25, 1e-6, "", "lin", 0, 1 }); };
    const std::vector<Case> cases {
        { "double above the maximum", Volume(), 3.0, 2.0 },
        { "double below the minimum", Volume(), -1.0, 0.0 },
        { "double NaN takes the default", Volume(), NaN, 1.0 },
        { "double keeps fine values", Volume(), 0.123456789, 0.123456789 },
        { "int rounds half to even (down)", makeInt(), 2.5, 2.0 },
        { "int rounds half to even (up)", makeInt(), 3.5, 4.0 },
        { "int clamps to the truncated maximum", makeInt(), 10.7, 10.0 },
        { "int clamps to the minimum", makeInt(), -3.0, 0.0 },
        { "int NaN takes the default", makeInt(), NaN, 8.0 },
        { "bool above one half", makeBool(), 0.6, 1.0 },
        { "bool at one half", makeBool(), 0.5, 0.0 },
        { "normalized clamps", makeNormalized(), 1.5, 1.0 },
        { "normalized NaN takes the default", makeNormalized(), NaN, 0.25 },
    };
    for (const auto& c : cases)
    {
        c.parameter->setValue(c.input, IProcessorParameter::NotifyNone);
        EXPECT_EQ(c.parameter->getValue(), c.stored) << c.name;
    }

    EXPECT_EQ(makeInt()->getValue(), 7.0) << "an int starts at its default truncated";
    EXPECT_EQ(makeBool()->getValue(), 0.0);
    auto normalized = makeNormalized();
    normalized->setNormalizedValue(0.4, 0);
    EXPECT_EQ(normalized->getValue(), 0.4);
    EXPECT_EQ(normalized->getNormalizedValue(), 0.4);
    auto flag = makeBool();
    flag->setNormalizedValue(0.75, 0);
    EXPECT_EQ(flag->getValue(), 1.0);
}

TEST(ProcessorParameter, NormalisedNaNSetsTheDefaultPlainValue)
{
    auto volume = Volume();
    volume->setValue(0.3, 0);
    volume->setNormalizedValue(NaN, 0);
    EXPECT_EQ(volume->getValue(), 1.0) << "the default plain value, not the default read as a position";

    ProcessorParameterNormalized position(Id(27), { "", 0.0, 1.0, 0.5, 1e-6, "", "lin", 0, 1 });
    position.setNormalizedValue(-0.0, 0);
    EXPECT_EQ(position.getValue(), 0.0);
    EXPECT_FALSE(std::signbit(position.getValue())) << "a negative zero becomes zero";
}

TEST(ProcessorParameter, NudgesByType)
{
    auto gain = Volume();
    gain->setValue(0.0, 0);
    EXPECT_TRUE(gain->nudge(true));
    EXPECT_EQ(gain->getValue(), 0.0) << "10^(-99/20) is below 0.001: silence stays silent";
    gain->setValue(1.0, 0);
    gain->nudge(true);
    EXPECT_NEAR(gain->getValue(), std::pow(10.0, 0.05), 1e-12);
    gain->nudge(false);
    gain->nudge(false);
    EXPECT_NEAR(gain->getValue(), std::pow(10.0, -0.05), 1e-12);

    ProcessorParameterDouble pan(Id(1), PanInfo());
    pan.nudge(true);
    EXPECT_NEAR(pan.getValue(), 0.05, 1e-6) << "0.025 of the position is 0.05 of a -1..1 range";

    ProcessorParameterBool mute(Id(2), MuteInfo());
    mute.nudge(true);
    EXPECT_EQ(mute.getValue(), 1.0);
    mute.nudge(false);
    EXPECT_EQ(mute.getValue(), 0.0);

    bool hookDirection = false;
    pan.setNudgeFunction([&](IProcessorParameter&, bool up) { hookDirection = up; return false; });
    EXPECT_FALSE(pan.nudge(true));
    EXPECT_TRUE(hookDirection);
}

TEST(ProcessorParameter, RoutesNotificationsByFlags)
{
    auto p = Volume();
    Recorder r(*p);

    p->setValue(1.0, IProcessorParameter::NotifyAll);
    EXPECT_TRUE(r.calls.empty()) << "the value it already has notifies nobody";

    p->setValue(0.5, IProcessorParameter::NotifyAll);
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "sync" })) << "sync at once, the others wait for dispatch";
    p->setValue(0.25, IProcessorParameter::NotifyAll);
    EXPECT_EQ(r.calls.size(), 2u);

    EXPECT_TRUE(p->dispatchAsync());
    EXPECT_FALSE(p->dispatchAsync()) << "nothing pending any more";
    std::thread([&] { p->dispatchAudioThread(); }).join();
    ASSERT_EQ(r.Routes(), (std::vector<std::string> { "sync", "sync", "async", "audio" }));
    EXPECT_EQ(r.calls[2].value, 0.25) << "one deferred call with the value at delivery";
    EXPECT_EQ(r.calls[3].value, 0.25);
    EXPECT_NE(r.calls[3].thread, std::this_thread::get_id()) << "audio-thread listeners run where dispatch runs";

    r.calls.clear();
    p->setValue(0.75, IProcessorParameter::NotifyNone);
    p->dispatchAsync();
    p->dispatchAudioThread();
    EXPECT_TRUE(r.calls.empty()) << "loading notifies nobody";

    p->setValue(0.6, IProcessorParameter::NotifyAsync | IProcessorParameter::NotifyAudioThread);
    p->dispatchAudioThread();
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "audio" }));
    EXPECT_TRUE(p->notifySync());
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "audio", "sync" }));
}

TEST(ProcessorParameter, DropsASyncChangeMadeWhileSyncListenersRun)
{
    auto p = Volume();
    Recorder r(*p);
    r.onSync = [&]
    {
        if (p->getValue() == 0.5)
            p->setValue(0.7, IProcessorParameter::NotifyAll);
    };
    p->setValue(0.5, IProcessorParameter::NotifyAll);
    EXPECT_EQ(p->getValue(), 0.7);
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "sync" })) << "the nested change is not delivered again";
    p->dispatchAsync();
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].value, 0.7);

    r.onSync = nullptr;
    r.onAsync = [&] { p->setValue(0.1, IProcessorParameter::NotifyAsync); };
    p->setValue(0.3, IProcessorParameter::NotifyAsync);
    EXPECT_TRUE(p->dispatchAsync());
    EXPECT_EQ(p->getValue(), 0.1);
    EXPECT_FALSE(p->dispatchAsync()) << "a change an async listener makes is not delivered again";
}

TEST(ProcessorParameter, ChangesFromARenderThreadReachTheOwnersDispatch)
{
    auto p = Volume();
    std::atomic<int> syncCalls { 0 };
    std::atomic<bool> syncOnMessageThread { false };
    struct Counter final : IProcessorParameter::SyncListener
    {
        Counter(std::atomic<int>& c, std::atomic<bool>& m) : count(c), onMessageThread(m) {}
        void onParameterValueChanged(const UPID&, double) override
        {
            ++count;
            if (juce::MessageManager::existsAndIsCurrentThread())
                onMessageThread = true;
        }
        std::atomic<int>& count;
        std::atomic<bool>& onMessageThread;
    } counter(syncCalls, syncOnMessageThread);
    p->addSyncListener(&counter);
    Recorder r(*p);
    p->removeSyncListener(&r);

    constexpr int changes = 2000;
    std::atomic<bool> done { false };
    std::thread render(
        [&]
        {
            for (int i = 1; i <= changes; ++i)
                p->setNormalizedValue(static_cast<double>(i) / changes, IProcessorParameter::NotifyAll);
            done = true;
        });
    while (!done)
        p->dispatchAsync();
    render.join();
    p->dispatchAsync();
    p->dispatchAudioThread();

    EXPECT_EQ(syncCalls.load(), changes) << "every change reaches the sync listeners on the setting thread";
    EXPECT_FALSE(syncOnMessageThread.load());
    ASSERT_FALSE(r.calls.empty());
    EXPECT_EQ(r.calls.back().route, "audio");
    EXPECT_EQ(r.calls.back().value, 2.0);
    EXPECT_EQ(r.calls[r.calls.size() - 2].route, "async");
    EXPECT_EQ(r.calls[r.calls.size() - 2].value, 2.0) << "the last change is delivered after the owner's dispatch";
    p->removeSyncListener(&counter);
}

TEST(ProcessorParameter, AutomationModeTogglesAndTellsAsyncListenersAtOnce)
{
    auto p = Volume();
    Recorder r(*p);
    EXPECT_EQ(p->getAutomationMode(), 1);
    p->toggleAutomationMode();
    EXPECT_TRUE(p->isAutomationModeTwo());
    p->toggleAutomationMode();
    EXPECT_EQ(p->getAutomationMode(), 1);
    p->setAutomationMode(5);
    p->toggleAutomationMode();
    EXPECT_EQ(p->getAutomationMode(), 5) << "other modes do not toggle";
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].extra, 2);
    EXPECT_EQ(r.calls[1].extra, 1);
    EXPECT_EQ(r.calls[2].extra, 5);
}

TEST(ProcessorParameter, GestureBypassesTheLaneUntilItsDeferredEnd)
{
    auto p = std::make_shared<ClockedParameter>();
    auto lane = std::make_shared<Automation>();
    Recorder r(*p);
    std::vector<bool> bypassSeenByListeners;
    r.onEditing = [&] { bypassSeenByListeners.push_back(lane->IsBypassed()); };

    p->startEditing(lane);
    EXPECT_TRUE(p->isEditing());
    EXPECT_TRUE(lane->IsBypassed());
    EXPECT_TRUE(r.calls.empty()) << "the editing notice is posted to the message thread";
    PumpMessages();
    ASSERT_EQ(r.Routes(), (std::vector<std::string> { "editing" }));
    EXPECT_EQ(r.calls[0].extra, IProcessorParameter::EditingStarted);
    EXPECT_EQ(bypassSeenByListeners, (std::vector<bool> { false })) << "listeners see the lane as before the gesture";
    EXPECT_TRUE(lane->IsBypassed());

    p->setValue(0.8, IProcessorParameter::NotifyAll);
    p->finishEditing(true);
    EXPECT_TRUE(p->isEditing());
    EXPECT_TRUE(p->isFinishPending());
    p->now += 400;
    EXPECT_TRUE(p->dispatchAsync());
    EXPECT_TRUE(p->isEditing()) << "the end waits 500 ms";
    p->now += 101;
    EXPECT_FALSE(p->dispatchAsync());
    EXPECT_FALSE(p->isEditing());
    EXPECT_FALSE(p->isFinishPending());
    EXPECT_FALSE(lane->IsBypassed()) << "the lane's flag is restored";
    PumpMessages();
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "editing", "sync", "async", "editing" }));
    EXPECT_EQ(r.calls.back().extra, IProcessorParameter::EditingFinished);
}

TEST(ProcessorParameter, NewGestureEndsAPendingOne)
{
    auto p = std::make_shared<ClockedParameter>();
    auto first = std::make_shared<Automation>();
    auto second = std::make_shared<Automation>();
    second->SetBypassed(true);
    Recorder r(*p);

    p->startEditing(first);
    p->finishEditing(true);
    p->now += 200;
    p->startEditing(second);
    EXPECT_FALSE(first->IsBypassed()) << "the first gesture ended, restoring its lane";
    EXPECT_TRUE(second->IsBypassed());
    EXPECT_FALSE(p->isFinishPending());
    EXPECT_TRUE(p->isEditing());
    p->finishEditing(false);
    EXPECT_TRUE(second->IsBypassed()) << "a lane bypassed before the gesture stays bypassed";
    PumpMessages();
    std::vector<int> states;
    for (const auto& c : r.calls)
        states.push_back(c.extra);
    EXPECT_EQ(states, (std::vector<int> { 1, 2, 1, 2 }));

    // An end requested long ago (the owner never dispatched) still gives the lane back.
    p->startEditing(first);
    p->finishEditing(true);
    p->now += 5000;
    p->startEditing(second);
    EXPECT_FALSE(first->IsBypassed());
    p->finishEditing(false);
}

TEST(ProcessorParameter, PostedEditingNoticeOutlivesNoParameter)
{
    auto p = std::make_shared<ClockedParameter>();
    p->startEditing(nullptr);
    p.reset();
    PumpMessages();
    SUCCEED() << "the posted notice found the parameter gone and did nothing";
}

TEST(ProcessorParameter, ChunkRoundTripsPositionAndModeWithoutNotifying)
{
    auto saved = Volume();
    saved->setValue(0.5, 0);
    saved->setAutomationMode(2);
    const auto bytes = Save(*saved);
    ASSERT_EQ(bytes.size(), pz::UlvoPersist::ChunkHeaderSize + 8 + 4);

    auto loaded = Volume();
    Recorder r(*loaded);
    ASSERT_EQ(Load(*loaded, bytes), pz::Result_Success);
    EXPECT_EQ(loaded->getNormalizedValue(), saved->getNormalizedValue());
    EXPECT_NEAR(loaded->getValue(), 0.5, 2e-7);
    EXPECT_EQ(loaded->getAutomationMode(), 2);
    loaded->dispatchAsync();
    loaded->dispatchAudioThread();
    EXPECT_TRUE(r.calls.empty()) << "loading passes no notification flags";
}

TEST(ProcessorParameter, DamagedChunksFailCleanly)
{
    auto saved = Volume();
    saved->setValue(0.5, 0);
    const auto bytes = Save(*saved);

    for (size_t keep : { size_t { 0 }, size_t { 10 }, pz::UlvoPersist::ChunkHeaderSize + 4, bytes.size() - 1 })
    {
        auto loaded = Volume();
        EXPECT_NE(Load(*loaded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep))),
                  pz::Result_Success)
            << keep << " bytes";
        EXPECT_EQ(loaded->getValue(), 1.0) << keep << " bytes: a truncated chunk changes no value";
    }

    auto badMode = bytes;
    badMode[badMode.size() - 4] = 3;
    auto loaded = Volume();
    EXPECT_EQ(Load(*loaded, badMode), pz::Result_OutOfRange);
    EXPECT_EQ(loaded->getAutomationMode(), 3) << "the mode read stays stored";

    pz::UlvoPersist::UlvoMemoryStream stream(bytes);
    pz::UlvoPersist::UlvoPersistDDX ddx(&stream, false, false);
    EXPECT_EQ(loaded->ObjectPersist(1, ddx), pz::Result_NotImpl);
}

TEST(ProcessorParameter, OwnerlessParameterDeliversOnTheMessageThreadAtOnce)
{
    auto p = std::make_shared<ProcessorParameter>(Id(3), "Level", 0.5);
    Recorder r(*p);
    p->SetValue(-0.5, true);
    EXPECT_EQ(p->GetValue(), -0.5) << "it keeps any value";
    p->BeginGesture();
    p->EndGesture();
    EXPECT_EQ(r.Routes(), (std::vector<std::string> { "sync", "async", "audio", "editing", "editing" }));
    EXPECT_EQ(p->ToNormalised(0.25), 0.25);
}
} // namespace pryx
