#pragma once

// A project's tempo and meter: the meter map, the tempo map and the tempo automation the tempo
// map is rebuilt from. Persisted as one chunk inside the project. Edited on the message thread.
#include "Engine/Source/Processor.h"
#include "Model/Automation.h"
#include "Time/MeterMap.h"
#include "Time/TempoMap.h"
#include "UlvoPersistObject.h"

#include <memory>

namespace pryx
{
class ITimeManager;

class TimeModel final : public pz::UlvoPersist::UlvoPersistObject<TimeModel>
{
public:
    static constexpr const char* PersistClassName = "pryx::TimeModel";
    static constexpr double DefaultTempo = 120.0;

    // The tempo parameter of the tempo processor carries the empty id.
    static UPID TempoParameterId() { return UPID(); }

    explicit TimeModel(ITimeManager& timeManagerToUse);
    TimeModel(const TimeModel&) = delete;
    TimeModel& operator=(const TimeModel&) = delete;

    MeterMap& GetMeterMap() noexcept { return *meterMap; }
    TempoMap& GetTempoMap() noexcept { return *tempoMap; }
    std::shared_ptr<Automation> GetTempoAutomation() const { return tempoAutomation; }
    std::shared_ptr<IProcessorParameter> GetTempoParameter() const;

    // Binds a new tempo automation to the processor's tempo parameter at a constant 120 bpm.
    void SetTempoProcessor(std::shared_ptr<Processor> processor);
    void ResetTempoBinding();

    // Tempo edits change the automation, rebuild the tempo map, refresh the tempo parameter and
    // announce TempoChanged. 1 without a tempo automation (or, for the positional edits, with
    // an empty one).
    pz::Result SetTempo(double bpm);
    pz::Result SetTempoAt(int64_t uticks, double bpm);
    pz::Result AddTempoStepAt(int64_t uticks, double bpm);

    // Takes over the nodes of a loaded tempo automation; an empty one means 120 bpm.
    void ApplyLoadedTempoAutomation(const Automation& loaded);

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("timo"); }
    uint16_t GetMaxVersion() override { return 0; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    void AfterTempoEdit();

    ITimeManager& timeManager;
    std::unique_ptr<MeterMap> meterMap;
    std::unique_ptr<TempoMap> tempoMap;
    std::shared_ptr<Automation> tempoAutomation;
    std::shared_ptr<Processor> tempoProcessor;
};
} // namespace pryx
