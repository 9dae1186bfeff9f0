#include "Engine/Source/SoloResolution.h"

#include "Engine/Source/Processor.h"

namespace pryx
{
namespace
{
// Calls fn(output pin O, processor of O) for every live connection of processor's input pins.
template <typename Fn>
void ForEachFeeder(Processor& processor, Fn&& fn)
{
    for (const auto& input : processor.GetInputPins())
        for (const auto& weak : input->GetConnections())
            if (auto output = weak.lock(); output != nullptr && output->GetProcessor() != nullptr)
                fn(*output, *output->GetProcessor());
}
} // namespace

bool SoloResolution::HasConnectedSolo(const Processor& processor)
{
    auto main = processor.GetOutputPin(0);
    return main != nullptr && processor.IsSoloed() && main->IsConnected();
}

bool SoloResolution::IsMixingKind(const Processor& processor)
{
    return processor.GetFlag2() || processor.GetFlag3();
}

bool SoloResolution::IsMutingKind(const Processor& processor) const
{
    return processor.IsTrackSource() || processor.GetFlag3() || (processor.GetFlag2() && processor.GetId() != ownerId);
}

void SoloResolution::ClearFlagsOnce(Processor& processor)
{
    if (!visited.insert(&processor).second)
        return;
    for (const auto& pin : processor.GetInputPins())
        pin->SetMutedBySolo(false);
    for (const auto& pin : processor.GetOutputPins())
        pin->SetMutedBySolo(false);
}

std::set<int64_t> SoloResolution::Run(Processor& sink, const std::map<int64_t, std::shared_ptr<Processor>>& processors,
                                      int64_t ownerId)
{
    bool anySolo = false;
    for (const auto& [id, processor] : processors)
        if (processor != nullptr && HasConnectedSolo(*processor))
        {
            anySolo = true;
            break;
        }
    SoloResolution resolution(ownerId);
    resolution.Resolve(sink, anySolo);
    return resolution.soloedIds;
}

void SoloResolution::Resolve(Processor& sink, bool anySolo)
{
    soloedIds.clear();
    visited.clear();
    soloPath.clear();
    if (anySolo)
    {
        VisitForSolo(sink, true, false, false);
        return;
    }
    const bool found = VisitForSolo(sink, false, false, true);
    VisitForSolo(sink, found, false, false);
}

bool SoloResolution::HasSoloedSource(Processor& processor, std::set<Processor*>* collect)
{
    if (!IsMixingKind(processor))
        return false;
    bool result = false;
    bool done = false;
    ForEachFeeder(processor, [&](ProcessorPin&, Processor& feeder)
    {
        if (done)
            return;
        if (collect != nullptr)
            collect->insert(&feeder);
        bool soloed = feeder.IsSoloed();
        if (!soloed || collect != nullptr)
            soloed = (IsMixingKind(feeder) && HasSoloedSource(feeder, collect)) || soloed;
        if (soloed)
        {
            result = true;
            done = collect == nullptr;
        }
    });
    return result;
}

void SoloResolution::CollectSoloedDownstream(Processor& processor, std::set<Processor*>& collected)
{
    for (const auto& output : processor.GetOutputPins())
        for (const auto& weak : output->GetConnections())
        {
            auto input = weak.lock();
            Processor* destination = input != nullptr ? input->GetProcessor() : nullptr;
            if (destination == nullptr || !destination->GetFlag2())
                continue;
            if (destination->IsSoloed())
                collected.insert(destination);
            CollectSoloedDownstream(*destination, collected);
        }
}

bool SoloResolution::MarkSoloPath(Processor& processor, bool& collect, bool searchOnly)
{
    std::set<Processor*> upstream;
    if (!HasSoloedSource(processor, searchOnly ? nullptr : &upstream))
        return false;
    if (!searchOnly)
    {
        collect = false;
        if (!processor.IsSoloed())
        {
            // On the path unless the soloed signal also flows on to soloed strips this one does not reach.
            std::set<Processor*> down;
            for (Processor* feeder : upstream)
                CollectSoloedDownstream(*feeder, down);
            if (down.empty())
                soloPath.insert(&processor);
            else
            {
                down.clear();
                CollectSoloedDownstream(processor, down);
                if (!down.empty())
                    soloPath.insert(&processor);
            }
        }
    }
    return true;
}

bool SoloResolution::VisitForSolo(Processor& processor, bool soloBelow, bool collect, bool searchOnly)
{
    bool found = false;
    if (processor.IsSoloed())
    {
        soloBelow = true;
        found = true;
        if (searchOnly)
            return true;
        soloedIds.insert(processor.GetId());
    }
    ClearFlagsOnce(processor);

    const bool upstreamSolo = MarkSoloPath(processor, collect, searchOnly);
    if (searchOnly && upstreamSolo)
        return true;

    const bool isOwner = processor.GetId() == ownerId;
    const bool processorSolo = processor.IsSoloed();
    for (const auto& input : processor.GetInputPins())
    {
        for (const auto& weak : input->GetConnections())
        {
            auto output = weak.lock();
            if (output == nullptr || output->GetProcessor() == nullptr)
                continue;
            Processor& feeder = *output->GetProcessor();
            const bool feederSolo = feeder.IsSoloed();
            if (feederSolo)
            {
                soloBelow = true;
                found = true;
                if (searchOnly)
                    return true;
                soloedIds.insert(feeder.GetId());
            }
            if (collect)
                soloPath.insert(&feeder);
            const bool mute = IsMutingKind(feeder) && !feederSolo && soloBelow && soloPath.count(&feeder) == 0;
            if (!searchOnly)
            {
                ClearFlagsOnce(feeder);
                output->SetMutedBySolo(mute);
            }
            if (!IsMixingKind(feeder))
                continue;

            bool recursiveCollect = false;
            if (feederSolo || soloPath.count(&feeder) != 0)
            {
                recursiveCollect = true;
                if (!processorSolo && !isOwner)
                    soloPath.insert(&processor);
            }
            if (!VisitForSolo(feeder, soloBelow, recursiveCollect, searchOnly))
            {
                if (!searchOnly)
                    output->SetMutedBySolo(mute && soloPath.count(&feeder) == 0);
                continue;
            }
            if (searchOnly)
                return true;
            if (soloPath.count(&feeder) != 0 && !isOwner)
                soloPath.insert(&processor);
            soloBelow = true;
            found = true;
            output->SetMutedBySolo(!feederSolo && upstreamSolo && soloPath.count(&feeder) == 0);
        }
    }
    return found;
}
} // namespace pryx
