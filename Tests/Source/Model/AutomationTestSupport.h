#pragma once

// A clock whose position and playing state the test sets, parameters with a chosen range and
// step, and a listener that keeps every hint it receives.
#include "Engine/Source/Processor.h"
#include "Model/Automation.h"
#include "Time/ITimeManager.h"
#include "Time/MeterMap.h"

#include <memory>
#include <vector>

namespace AutomationTest
{
constexpr int64_t Quarter = 960000000;

class Clock final : public pryx::ITimeManager
{
public:
    int32_t GetTicksPerQuarter() const override { return 960; }
    double GetSampleRate() const override { return 44100.0; }
    const pryx::IMeterMap& GetMeterMap() const override { return meterMap; }
    pryx::TimeSignature GetFirstTimeSignature() const override { return meterMap.GetEntryAtUTicks(0).signature; }
    // One tempo throughout; the meter map places micro-ticks only.
    double GetTempoAt(const pryx::Time&) const override { return tempo; }
    double GetTempoAtNow() const override { return tempo; }
    const pryx::TimeSignature& GetTimeSignatureAt(const pryx::Time& time) const override
    {
        return meterMap.GetEntryAt(time).signature;
    }
    const pryx::TimeSignature& GetTimeSignatureAtNow() const override { return GetTimeSignatureAt(GetNowTime()); }
    pryx::Time GetNowTime() const override { return pryx::Time::FromUTicks(now); }
    bool IsTransportPlaying() const override { return playing; }

    int64_t now = 0;
    bool playing = false;
    double tempo = 120.0;
    pryx::MeterMap meterMap { this };
};

inline std::shared_ptr<pryx::ProcessorParameter> MakeParameter(double step, bool stepped = false,
                                                               pryx::UPID id = pryx::UPID(1, 2, 3, 4))
{
    pryx::ProcessorParameterInfo info;
    info.name = "Gain";
    info.minimum = 0.0;
    info.maximum = 1.0;
    info.defaultValue = 0.25;
    info.step = step;
    info.isOnOff = stepped ? 1 : 0;
    return std::make_shared<pryx::ProcessorParameter>(id, info, 0.5);
}

template <typename Hint>
class HintRecorder final : public pz::Utils::Listener<Hint>
{
public:
    explicit HintRecorder(pz::Utils::Broadcaster<Hint>& b) { this->StartListening(&b); }
    ~HintRecorder() override = default;

    std::vector<Hint> hints;

protected:
    void onNotification(const pz::Utils::Notification<Hint>& n) override { hints.push_back(n.hint); }
};
} // namespace AutomationTest
