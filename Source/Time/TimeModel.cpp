#include "Time/TimeModel.h"

#include "Time/ITimeManager.h"
#include "Time/MeterMapPersist.h"
#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Time/TimeModel";
constexpr const char* PersistName = "pryx::TimeModel::Persist";
} // namespace

TimeModel::TimeModel(ITimeManager& timeManagerToUse)
    : timeManager(timeManagerToUse),
      meterMap(std::make_unique<MeterMap>(&timeManagerToUse)),
      tempoMap(std::make_unique<TempoMap>(timeManagerToUse, DefaultTempo))
{
}

std::shared_ptr<IProcessorParameter> TimeModel::GetTempoParameter() const
{
    return tempoProcessor != nullptr ? tempoProcessor->FindParameter(TempoParameterId(), true) : nullptr;
}

void TimeModel::SetTempoProcessor(std::shared_ptr<Processor> processor)
{
    tempoProcessor = std::move(processor);
    auto automation = std::make_shared<Automation>();
    automation->SetTimeSource(&timeManager);
    automation->SetUPID(TempoParameterId());
    if (auto parameter = GetTempoParameter())
        automation->AttachParameter(std::move(parameter));
    tempoAutomation = std::move(automation);
    SetTempo(DefaultTempo);
}

void TimeModel::ResetTempoBinding()
{
    tempoAutomation.reset();
    tempoProcessor.reset();
}

void TimeModel::AfterTempoEdit()
{
    tempoMap->RebuildFromAutomation(*tempoAutomation, 0);
    if (auto parameter = GetTempoParameter())
        parameter->SetValue(tempoMap->GetSegmentAtTicks(timeManager.GetNowTime().GetUTicks()).bpm, true);
    timeManager.Broadcast(ETimeManagerHint::TempoChanged);
}

pz::Result TimeModel::SetTempo(double bpm)
{
    if (tempoAutomation == nullptr)
        return pz::Result_Error;
    // Bounded by the count: a recording pass refuses removals.
    for (int32_t n = tempoAutomation->GetNumNodes(); n > 0; --n)
        tempoAutomation->RemoveNode(0);
    if (tempoAutomation->GetNumNodes() > 0)
        tempoAutomation->ClearNodes();
    tempoAutomation->AddNode(0, TempoMap::NormalisedFromTempo(bpm), 1.0, false);
    AfterTempoEdit();
    return pz::Result_Success;
}

pz::Result TimeModel::SetTempoAt(int64_t p, double bpm)
{
    if (tempoAutomation == nullptr)
        return pz::Result_Error;
    const AutomationPoints nodes = tempoAutomation->GetNodes();
    const int32_t count = static_cast<int32_t>(nodes.size());
    if (count == 0)
        return pz::Result_Error;
    const double v = TempoMap::NormalisedFromTempo(bpm);

    if (count == 1)
    {
        tempoAutomation->SetNodeValues(0, v, v);
    }
    else
    {
        bool handled = false;
        for (int32_t i = 0; i < count; ++i)
        {
            const auto& node = nodes[static_cast<size_t>(i)];
            if (node.time == p)
            {
                tempoAutomation->SetNodeValues(i, v, v);
                handled = true;
                continue;
            }
            if (node.time < p)
                continue;
            // First node after p. A node already at p took the tempo; adding another would
            // only duplicate it.
            if (!handled)
            {
                if (i > 0 && node.output == nodes[static_cast<size_t>(i - 1)].output)
                {
                    tempoAutomation->SetNodeValues(i - 1, v, v);
                    tempoAutomation->SetNodeValues(i, v, v);
                }
                else
                {
                    tempoAutomation->AddNode(p, v, 1.0, true);
                }
                handled = true;
            }
            break;
        }
        if (!handled)
            tempoAutomation->AddNode(p, v, 1.0, true);
    }
    AfterTempoEdit();
    return pz::Result_Success;
}

pz::Result TimeModel::AddTempoStepAt(int64_t p, double bpm)
{
    if (tempoAutomation == nullptr || tempoAutomation->GetNumNodes() == 0)
        return pz::Result_Error;
    const double current = tempoAutomation->GetValueAt(p);
    tempoAutomation->AddNode(p, current, 1.0, true);
    tempoAutomation->AddNode(p, TempoMap::NormalisedFromTempo(bpm), 1.0, true);
    AfterTempoEdit();
    return pz::Result_Success;
}

void TimeModel::ApplyLoadedTempoAutomation(const Automation& loaded)
{
    if (tempoAutomation == nullptr)
        return;
    if (loaded.GetNumNodes() == 0)
    {
        tempoAutomation->ClearNodes();
        tempoAutomation->ApplyValueAtNow();
        tempoAutomation->AddNode(0, TempoMap::NormalisedFromTempo(DefaultTempo), 1.0, false);
    }
    else
    {
        tempoAutomation->SetNodes(loaded.GetNodes());
    }
    tempoMap->RebuildFromAutomation(*tempoAutomation, 0);
}

pz::Result TimeModel::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
    {
        pz::Error::LogResult(pz::Result_Error, SourcePath, PersistName, __LINE__);
        return pz::Result_Error;
    }
    if (ddx.IsSaving())
    {
        ULVO_RETURN_IF_FAILED(ddx.Xfer(tempoAutomation.get()), SourcePath, PersistName);
    }
    else
    {
        Automation loaded;
        ULVO_RETURN_IF_FAILED(ddx.Xfer(loaded), SourcePath, PersistName);
        ApplyLoadedTempoAutomation(loaded);
    }
    MeterMapPersist meter(*meterMap);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(meter), SourcePath, PersistName);
    return pz::Result_Success;
}
} // namespace pryx
