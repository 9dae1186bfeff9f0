#include "Engine/Source/ProcessorChain.h"

#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/DSPLatencyProxy.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/ProcessorFactory.h"
#include "Engine/Source/RoutingInfo.h"
#include "Time/Transport.h"
#include "UlvoPersistDDX.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourceName = "ProcessorChain";
constexpr const char* PersistName = "pryx::ProcessorChain::Persist";
constexpr const char* PersistInstrumentName = "pryx::ProcessorChain::PersistInstrument";

// Logs a failed exchange; true when the exchange must stop.
bool Failed(pz::Result r, const char* function, int line, pz::Result& first)
{
    if (r == pz::Result_Success)
        return false;
    pz::Error::LogResult(r, SourceName, function, line);
    if (first == pz::Result_Success)
        first = r;
    return !pz::UlvoPersist::KeepGoingOnError;
}

void FeedMeter(CVUMeterServer* meter, juce::AudioBuffer<float>& block)
{
    if (meter == nullptr || !meter->IsInUse() || block.getNumChannels() == 0)
        return;
    const juce::AudioBuffer<float> firstTwo(block.getArrayOfWritePointers(), std::min(2, block.getNumChannels()),
                                            block.getNumSamples());
    meter->AddSamples(firstTwo);
}
} // namespace

//==============================================================================
ProcessorChain::ProcessorChain(IEngineController& engineController) : DSPProcessor(engineController)
{
    SetName("Chain");
    // The reader list settles at its steady size here, not on the first render.
    lock.enterRead();
    lock.exitRead();
    // Latency proxies must go when the transport stops, whether or not the owner initialises us.
    if (auto* transport = dynamic_cast<Transport*>(engineController.GetTransport()))
    {
        transport->AddListener(this);
        listeningToTransport = true;
    }
}

ProcessorChain::ProcessorChain(const ProcessorChain& source, bool shareMembers)
    : DSPProcessor(source, shareMembers), midiFilter(std::make_unique<MIDIFilter>(*source.midiFilter))
{
    lock.enterRead();
    lock.exitRead();
    if (auto* transport = dynamic_cast<Transport*>(GetEngineController()->GetTransport()))
    {
        transport->AddListener(this);
        listeningToTransport = true;
    }
    if (auto sourceInstrument = source.GetInstrument(); sourceInstrument != nullptr && !IsProxy(sourceInstrument))
    {
        auto copy = shareMembers ? sourceInstrument : ProcessorFactory::Clone(*sourceInstrument);
        if (copy != nullptr)
            SetInstrument(copy);
    }
    ProcessorList copies;
    for (const auto& effect : source.GetEffects())
    {
        auto copy = shareMembers ? effect : ProcessorFactory::Clone(*effect);
        if (copy != nullptr)
            copies.push_back(std::move(copy));
    }
    if (!copies.empty())
        InsertEffects(copies, std::nullopt, true);
}

ProcessorChain::~ProcessorChain()
{
    if (listeningToTransport)
        if (auto* transport = dynamic_cast<Transport*>(GetEngineController()->GetTransport()))
            transport->RemoveListener(this);
    const juce::ScopedWriteLock write(lock);
    if (instrument != nullptr)
        instrument->RemoveListener(this);
    for (const auto& effect : effects)
        if (effect != nullptr)
            effect->RemoveListener(this);
    instrument.reset();
    effects.clear();
}

//==============================================================================
bool ProcessorChain::IsTransportPlaying() const
{
    auto* transport = GetEngineController()->GetTransport();
    return transport != nullptr && transport->IsPlaying();
}

std::shared_ptr<Processor> ProcessorChain::MakeProxyFor(const std::shared_ptr<Processor>& removed)
{
    if (removed == nullptr || IsProxy(removed) || removed->GetLatency() <= 0 || !IsTransportPlaying())
        return nullptr;
    auto dsp = std::dynamic_pointer_cast<DSPProcessor>(removed);
    if (dsp == nullptr)
        return nullptr;
    // Flushing runs the removed member here, so the render must not run it meanwhile: from now
    // until the caller's swap the chain's blocks are silent, without any lock held for the flush.
    {
        const juce::ScopedWriteLock write(lock);
        flushing.store(true);
    }
    auto proxy = std::make_shared<DSPLatencyProxy>(dsp, removed->GetUuid());
    proxy->SetAudioSetup(GetAudioSetup());
    return proxy;
}

void ProcessorChain::RenameAfterEdit()
{
    std::string newName = "Chain";
    {
        const juce::ScopedReadLock read(lock);
        if (instrument != nullptr)
            return;
        if (!effects.empty() && effects.front() != nullptr)
            newName = effects.front()->GetName();
    }
    SetName(newName);
}

void ProcessorChain::NotifyProcessorChanged()
{
    GetListeners().CallAll([this](IProcessor::Listener& l) { l.ProcessorNotification(*this, std::any {}); });
}

//==============================================================================
int ProcessorChain::SetInstrument(std::shared_ptr<Processor> newInstrument)
{
    if (newInstrument == nullptr)
        return pz::Result_Error;
    {
        const juce::ScopedWriteLock write(lock);
        if (IsRealInstrument())
            return pz::Result_Error;
        newInstrument->AddListener(this);
        // Room for a block's events, so the hand-over does not allocate on the audio thread.
        if (auto* dsp = dynamic_cast<DSPProcessor*>(newInstrument.get()))
            dsp->GetMidiBuffer().ensureSize(MidiReserveBytes);
        instrument = newInstrument;
        if (!newInstrument->IsInitialized())
            newInstrument->SetAudioSetup(GetAudioSetup());
    }
    SetName(newInstrument->GetName());
    parametersStale.store(true);
    Broadcast(EDSPChainChangeHint::InstrumentSet, newInstrument->GetUuid());
    NotifyProcessorChanged();
    return pz::Result_Success;
}

std::shared_ptr<Processor> ProcessorChain::RemoveInstrument()
{
    auto current = GetInstrument();
    if (current == nullptr)
        return nullptr;
    const juce::Uuid id = current->GetUuid();
    BroadcastBlocking(EDSPChainChangeHint::InstrumentRemoving, id);
    // Built outside the lock: flushing the removed processor may take a while.
    auto proxy = MakeProxyFor(current);
    {
        const juce::ScopedWriteLock write(lock);
        current->RemoveListener(this);
        instrument = proxy;
        flushing.store(false);
    }
    std::string newName = "Chain";
    {
        const juce::ScopedReadLock read(lock);
        if (!effects.empty() && effects.front() != nullptr)
            newName = effects.front()->GetName();
    }
    SetName(newName);
    parametersStale.store(true);
    Broadcast(EDSPChainChangeHint::InstrumentRemoved, id);
    NotifyProcessorChanged();
    return current;
}

std::shared_ptr<Processor> ProcessorChain::GetInstrument() const
{
    const juce::ScopedReadLock read(lock);
    return instrument;
}

//==============================================================================
int ProcessorChain::InsertEffects(const ProcessorList& newEffects, std::optional<int> position, bool notify)
{
    std::vector<juce::Uuid> ids;
    {
        const juce::ScopedWriteLock write(lock);
        const int proper = int(EffectsProperLocked().size());
        size_t at = effects.size();
        if (position.has_value() && *position >= 0 && *position < proper)
            at = size_t(*position);
        for (const auto& effect : newEffects)
        {
            if (effect == nullptr)
                continue;
            effect->SetAudioSetup(GetAudioSetup());
            effect->AddListener(this);
            effects.insert(effects.begin() + std::ptrdiff_t(std::min(at, effects.size())), effect);
            ++at;
            ids.push_back(effect->GetUuid());
        }
    }
    RenameAfterEdit();
    parametersStale.store(true);
    if (notify)
    {
        Broadcast(EDSPChainChangeHint::EffectsInserted, ids);
        NotifyProcessorChanged();
    }
    return pz::Result_Success;
}

void ProcessorChain::RemoveOneEffect(const juce::Uuid& id, ProcessorList& removed)
{
    std::shared_ptr<Processor> entry;
    {
        const juce::ScopedReadLock read(lock);
        for (const auto& effect : effects)
            if (effect != nullptr && effect->GetUuid() == id)
            {
                entry = effect;
                break;
            }
    }
    if (entry == nullptr)
        return;
    // Built before the write lock; a proxy in the list is never replaced by another.
    auto proxy = MakeProxyFor(entry);
    {
        const juce::ScopedWriteLock write(lock);
        flushing.store(false);
        entry->RemoveListener(this);
        const auto it = std::find(effects.begin(), effects.end(), entry);
        if (it == effects.end())
            return;
        const auto fullIndex = it - effects.begin();
        effects.erase(it);
        if (proxy != nullptr)
        {
            // The proxy keeps the removed effect's place in the full list.
            proxy->AddListener(this);
            effects.insert(effects.begin() + std::min<std::ptrdiff_t>(fullIndex, std::ptrdiff_t(effects.size())), proxy);
        }
    }
    removed.push_back(entry);
}

ProcessorChain::ProcessorList ProcessorChain::RemoveEffects(const std::vector<juce::Uuid>& requested)
{
    std::vector<juce::Uuid> ids;
    {
        const juce::ScopedReadLock read(lock);
        for (const auto& id : requested)
            if (instrument == nullptr || instrument->GetUuid() != id)
                ids.push_back(id);
    }
    if (ids.empty())
        return {};
    BroadcastBlocking(EDSPChainChangeHint::EffectsRemoving, ids);
    ProcessorList removed;
    for (const auto& id : ids)
        RemoveOneEffect(id, removed);
    RenameAfterEdit();
    parametersStale.store(true);
    Broadcast(EDSPChainChangeHint::EffectsRemoved, ids);
    NotifyProcessorChanged();
    return removed;
}

ProcessorChain::ProcessorList ProcessorChain::RemoveEffects(const ProcessorList& list)
{
    std::vector<juce::Uuid> ids;
    for (const auto& p : list)
        if (p != nullptr)
            ids.push_back(p->GetUuid());
    return RemoveEffects(ids);
}

ProcessorChain::ProcessorList ProcessorChain::RemoveAllEffects()
{
    std::vector<juce::Uuid> ids;
    for (const auto& effect : GetEffects())
        ids.push_back(effect->GetUuid());
    if (ids.empty())
        return {};
    BroadcastBlocking(EDSPChainChangeHint::EffectsRemoving, ids);
    ProcessorList removed;
    for (const auto& id : ids)
        RemoveOneEffect(id, removed);
    parametersStale.store(true);
    Broadcast(EDSPChainChangeHint::EffectsRemoved, ids);
    NotifyProcessorChanged();
    return removed;
}

void ProcessorChain::MoveEffect(int from, int to)
{
    juce::Uuid id;
    {
        const juce::ScopedWriteLock write(lock);
        const int count = int(effects.size());
        if (from < 0 || from >= count || to < 0 || to >= count)
            return;
        auto entry = effects[size_t(from)];
        effects.erase(effects.begin() + from);
        effects.insert(effects.begin() + std::min(to, int(effects.size())), entry);
        id = entry != nullptr ? entry->GetUuid() : juce::Uuid::null();
    }
    Broadcast(EDSPChainChangeHint::EffectMoved, id);
}

pz::Result ProcessorChain::RemoveLatencyProxies(const std::vector<juce::Uuid>& ids)
{
    const juce::ScopedWriteLock write(lock);
    for (const auto& id : ids)
    {
        if (instrument != nullptr && instrument->GetUuid() == id)
        {
            instrument.reset();
            continue;
        }
        const auto it = std::find_if(effects.begin(), effects.end(), [&id](const std::shared_ptr<Processor>& p) {
            auto* proxy = dynamic_cast<DSPLatencyProxy*>(p.get());
            return proxy != nullptr && proxy->GetStandsFor() == id;
        });
        if (it == effects.end())
            return pz::Result_NotFound;
        effects.erase(it);
    }
    return pz::Result_Success;
}

//==============================================================================
ProcessorChain::ProcessorList ProcessorChain::EffectsProperLocked() const
{
    ProcessorList proper;
    for (const auto& effect : effects)
        if (effect != nullptr && !IsProxy(effect))
            proper.push_back(effect);
    return proper;
}

int ProcessorChain::IndexOfEffectLocked(const juce::Uuid& id) const
{
    int index = 0;
    for (const auto& effect : effects)
    {
        if (effect == nullptr || IsProxy(effect))
            continue;
        if (effect->GetUuid() == id)
            return index;
        ++index;
    }
    return -1;
}

ProcessorChain::ProcessorList ProcessorChain::GetEffects() const
{
    const juce::ScopedReadLock read(lock);
    return EffectsProperLocked();
}

ProcessorChain::ProcessorList ProcessorChain::GetAllEffects() const
{
    const juce::ScopedReadLock read(lock);
    return effects;
}

std::shared_ptr<Processor> ProcessorChain::GetEffectAt(int index) const
{
    const auto proper = GetEffects();
    return index >= 0 && index < int(proper.size()) ? proper[size_t(index)] : nullptr;
}

int ProcessorChain::IndexOfEffect(const juce::Uuid& id) const
{
    const juce::ScopedReadLock read(lock);
    return IndexOfEffectLocked(id);
}

int ProcessorChain::IndexOfEffect(const std::shared_ptr<Processor>& effect) const
{
    return effect != nullptr ? IndexOfEffect(effect->GetUuid()) : -1;
}

ProcessorChain::ProcessorList ProcessorChain::GetInstrumentProcessors() const
{
    const juce::ScopedReadLock read(lock);
    ProcessorList list;
    if (instrument != nullptr)
        list.push_back(instrument);
    return list;
}

ProcessorChain::ProcessorList ProcessorChain::GetEffectProcessors() const
{
    const juce::ScopedReadLock read(lock);
    return effects;
}

ProcessorChain::ProcessorList ProcessorChain::GetProcessors() const
{
    const juce::ScopedReadLock read(lock);
    auto list = GetInstrumentProcessors();
    for (const auto& effect : GetEffectProcessors())
        list.push_back(effect);
    return list;
}

std::shared_ptr<Processor> ProcessorChain::FindProcessor(const juce::Uuid& id) const
{
    for (const auto& p : GetProcessors())
        if (p != nullptr && p->GetUuid() == id)
            return p;
    return nullptr;
}

bool ProcessorChain::ContainsProcessor(const juce::Uuid& id) const
{
    if (GetUuid() == id)
        return true;
    return FindProcessor(id) != nullptr;
}

std::shared_ptr<ProcessorChain> ProcessorChain::FindChain(const juce::Uuid& id)
{
    if (GetUuid() != id)
        return nullptr;
    // A chain made on the stack has no shared owner.
    return weak_from_this().lock();
}

MixerParameterSet* ProcessorChain::GetFirstOutputMixerParameters() const
{
    const auto& pins = GetOutputPins();
    return pins.empty() || pins.front() == nullptr ? nullptr : &pins.front()->GetMixerParameters();
}

//==============================================================================
pz::Result ProcessorChain::ForEachMemberUntilFailure(pz::Result (Processor::*step)())
{
    const juce::ScopedReadLock read(lock);
    if (instrument != nullptr)
        if (const pz::Result r = (instrument.get()->*step)(); r != pz::Result_Success)
            return r;
    for (const auto& effect : effects)
        if (effect != nullptr)
            if (const pz::Result r = (effect.get()->*step)(); r != pz::Result_Success)
                return r;
    return pz::Result_Success;
}

pz::Result ProcessorChain::Initialize()
{
    if (const pz::Result r = ForEachMemberUntilFailure(&Processor::Initialize); r != pz::Result_Success)
        return r;
    return DSPProcessor::Initialize();
}

pz::Result ProcessorChain::Uninitialize()
{
    if (const pz::Result r = ForEachMemberUntilFailure(&Processor::Uninitialize); r != pz::Result_Success)
        return r;
    // The chain keeps hearing the transport: its proxies go at the next stop.
    return Processor::Uninitialize();
}

pz::Result ProcessorChain::ActivateUpstream()
{
    return ForEachMemberUntilFailure(&Processor::ActivateUpstream);
}

pz::Result ProcessorChain::DeactivateUpstream()
{
    const juce::ScopedWriteLock write(lock);
    if (instrument != nullptr)
    {
        if (IsProxy(instrument))
            instrument.reset();
        else if (const pz::Result r = instrument->DeactivateUpstream(); r != pz::Result_Success)
            return r;
    }
    // The effects are visited in the same pass, so their proxies go at this stop too.
    std::vector<size_t> proxies;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        if (effects[i] == nullptr)
            continue;
        if (IsProxy(effects[i]))
            proxies.push_back(i);
        if (const pz::Result r = effects[i]->DeactivateUpstream(); r != pz::Result_Success)
            return r;
    }
    for (auto it = proxies.rbegin(); it != proxies.rend(); ++it)
        effects.erase(effects.begin() + std::ptrdiff_t(*it));
    lastLatency.store(SumLatencyLocked());
    return pz::Result_Success;
}

void ProcessorChain::TransportStop()
{
    DeactivateUpstream();
}

void ProcessorChain::TransportStart()
{
    DSPProcessor::TransportStart();
    ActivateUpstream();
}

pz::Result ProcessorChain::SetAudioSetup(const AudioSetup& setup)
{
    const pz::Result result = DSPProcessor::SetAudioSetup(setup);
    if (result == pz::Result_Success)
    {
        const juce::ScopedReadLock read(lock);
        if (instrument != nullptr)
            instrument->SetAudioSetup(setup);
        for (const auto& effect : effects)
            if (effect != nullptr)
                effect->SetAudioSetup(setup);
    }
    const int block = std::max(0, setup.blockSize);
    if (sideBuffer.getNumChannels() != 2 || sideBuffer.getNumSamples() != block)
        sideBuffer.setSize(2, block, false, true, true);
    if (combinedBuffer.getNumChannels() != 4 || combinedBuffer.getNumSamples() != block)
        combinedBuffer.setSize(4, block, false, true, true);
    return result;
}

int32_t ProcessorChain::SumLatencyLocked() const
{
    int32_t sum = instrument != nullptr ? instrument->GetLatency() : 0;
    for (const auto& effect : effects)
        if (effect != nullptr)
            sum += effect->GetLatency();
    return sum;
}

int32_t ProcessorChain::GetLatency() const
{
    // Asked on render threads too: never wait for an edit.
    const TryReadLock read(lock);
    if (!read.Entered())
        return lastLatency.load();
    const int32_t sum = SumLatencyLocked();
    lastLatency.store(sum);
    return sum;
}

const ProcessorChain::ParameterList& ProcessorChain::GetParameters() const
{
    const juce::ScopedReadLock read(lock);
    const std::lock_guard rebuild(parameterCacheLock);
    if (parametersStale.exchange(false))
    {
        parameterCache.clear();
        if (instrument != nullptr && !IsProxy(instrument))
            for (const auto& p : instrument->GetParameters())
                parameterCache.push_back(p);
        for (const auto& effect : effects)
            if (effect != nullptr && !IsProxy(effect))
                for (const auto& p : effect->GetParameters())
                    parameterCache.push_back(p);
    }
    return parameterCache;
}

void ProcessorChain::SetOfflineRendering(bool offline)
{
    const juce::ScopedReadLock read(lock);
    if (auto* dsp = dynamic_cast<DSPProcessor*>(instrument.get()))
        dsp->SetOfflineRendering(offline);
    for (const auto& effect : EffectsProperLocked())
        if (auto* dsp = dynamic_cast<DSPProcessor*>(effect.get()))
            dsp->SetOfflineRendering(offline);
}

void ProcessorChain::UpdateTrackProperties(const juce::AudioProcessor::TrackProperties& properties)
{
    const juce::ScopedReadLock read(lock);
    if (auto* dsp = dynamic_cast<DSPProcessor*>(instrument.get()))
        dsp->UpdateTrackProperties(properties);
    for (const auto& effect : EffectsProperLocked())
        if (auto* dsp = dynamic_cast<DSPProcessor*>(effect.get()))
            dsp->UpdateTrackProperties(properties);
}

bool ProcessorChain::IsValid() const
{
    const juce::ScopedReadLock read(lock);
    if (auto* dsp = dynamic_cast<DSPProcessor*>(instrument.get()); dsp != nullptr && !dsp->IsValid())
        return false;
    for (const auto& effect : EffectsProperLocked())
        if (auto* dsp = dynamic_cast<DSPProcessor*>(effect.get()); dsp != nullptr && !dsp->IsValid())
            return false;
    return true;
}

double ProcessorChain::GetTailLengthSeconds() const
{
    const juce::ScopedReadLock read(lock);
    double tail = 0.0;
    if (auto* dsp = dynamic_cast<DSPProcessor*>(instrument.get()))
        tail += dsp->GetTailLengthSeconds();
    for (const auto& effect : EffectsProperLocked())
        if (auto* dsp = dynamic_cast<DSPProcessor*>(effect.get()))
            tail += dsp->GetTailLengthSeconds();
    return std::clamp(tail, 0.0, MaxTailSeconds);
}

void ProcessorChain::ProcessorParametersChanged(const std::vector<UPID>&)
{
    parametersStale.store(true);
    Broadcast(EDSPChainChangeHint::ParametersChanged);
}

//==============================================================================
void ProcessorChain::MissedBlock(RenderFlags flags, juce::AudioBuffer<float>& buffer)
{
    renderMisses.fetch_add(1);
    if ((flags & RenderFlag::Render) != 0)
        buffer.clear();
}

pz::Result ProcessorChain::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const TryReadLock read(lock);
    if (!read.Entered() || flushing.load())
    {
        MissedBlock(flags, buffer);
        return pz::Result_Success;
    }
    static const InputPinList noPins;
    if (const pz::Result r = RenderInstrumentLocked(times, flags, buffer, noPins); r != pz::Result_Success)
        return r;
    if ((flags & RenderFlag::Render) != 0)
        FeedMeter(GetPreEffectsMeter(), buffer);
    return RenderEffectsLocked(times, flags, buffer, noPins);
}

pz::Result ProcessorChain::ProcessInstrument(const BufferTimes& times, RenderFlags& flags,
                                             juce::AudioBuffer<float>& buffer, const InputPinList& pins)
{
    const TryReadLock read(lock);
    if (!read.Entered() || flushing.load())
    {
        MissedBlock(flags, buffer);
        return pz::Result_Success;
    }
    return RenderInstrumentLocked(times, flags, buffer, pins);
}

pz::Result ProcessorChain::ProcessEffects(const BufferTimes& times, RenderFlags& flags,
                                          juce::AudioBuffer<float>& buffer, const InputPinList& pins)
{
    const TryReadLock read(lock);
    if (!read.Entered() || flushing.load())
    {
        MissedBlock(flags, buffer);
        return pz::Result_Success;
    }
    return RenderEffectsLocked(times, flags, buffer, pins);
}

pz::Result ProcessorChain::RenderInstrumentLocked(const BufferTimes& times, RenderFlags& flags,
                                                  juce::AudioBuffer<float>& buffer, const InputPinList& pins)
{
    if ((flags & RenderFlag::Prepare) != 0 && !midiDelivered.load())
    {
        if (auto* target = dynamic_cast<DSPProcessor*>(instrument.get()))
        {
            auto& out = target->GetMidiBuffer();
            out.clear();
            for (const auto event : GetMidiBuffer())
            {
                const juce::MidiMessage message(event.data, event.numBytes, double(event.samplePosition));
                if (midiFilter->Accepts(message))
                    out.addEvent(event.data, event.numBytes, event.samplePosition);
            }
        }
        midiDelivered.store(true);
    }
    else if ((flags & RenderFlag::Finish) != 0)
        midiDelivered.store(false);

    if (IsBypassed() || instrument == nullptr)
        return pz::Result_Success;
    GatherSideInput(*instrument, buffer.getNumSamples(), times, flags, pins);
    if (sideBuffer.getNumChannels() > 0)
    {
        // The instrument works on its side input in place of the block.
        sideBuffer.setNotClear();
        buffer.setDataToReferTo(sideBuffer.getArrayOfWritePointers(), sideBuffer.getNumChannels(),
                                buffer.getNumSamples());
    }
    return instrument->Process(times, flags, buffer);
}

pz::Result ProcessorChain::RenderEffectsLocked(const BufferTimes& times, RenderFlags& flags,
                                               juce::AudioBuffer<float>& buffer, const InputPinList& pins)
{
    if (IsBypassed())
        return pz::Result_Success;
    pz::Result result = pz::Result_Success;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    for (const auto& effect : effects)
    {
        if (effect == nullptr)
            continue;
        GatherSideInput(*effect, n, times, flags, pins);
        if (sideBuffer.getNumChannels() == 0)
        {
            result = effect->Process(times, flags, buffer);
            continue;
        }
        const int side = sideBuffer.getNumChannels();
        if (combinedBuffer.getNumChannels() != channels + side || combinedBuffer.getNumSamples() != n)
            combinedBuffer.setSize(channels + side, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            combinedBuffer.copyFrom(ch, 0, buffer, ch, 0, n);
        for (int ch = 0; ch < side; ++ch)
        {
            if (sideBuffer.hasBeenCleared())
                combinedBuffer.clear(channels + ch, 0, n);
            else
                combinedBuffer.copyFrom(channels + ch, 0, sideBuffer, 0, 0, n);
        }
        result = effect->Process(times, flags, combinedBuffer);
        for (int ch = 0; ch < channels; ++ch)
        {
            if (combinedBuffer.hasBeenCleared())
                buffer.clear(ch, 0, n);
            else
                buffer.copyFrom(ch, 0, combinedBuffer, ch, 0, n);
        }
    }
    return result;
}

pz::Result ProcessorChain::GatherSideInput(Processor& member, int samples, const BufferTimes& times,
                                           RenderFlags& flags, const InputPinList& pins)
{
    auto* plugin = member.GetKind() == PluginProcessor::Kind ? dynamic_cast<PluginProcessor*>(&member) : nullptr;
    if (plugin == nullptr)
    {
        sideBuffer.setSize(0, samples, false, false, true);
        return pz::Result_Success;
    }
    pz::Result result = pz::Result_Success;
    bool fed = false;
    if (plugin->IsSidechainEnabled() || !plugin->HasInstance())
    {
        sideBuffer.setSize(2, samples, false, false, true);
        sideBuffer.clear();
        for (const auto& pin : pins)
        {
            auto routing = pin != nullptr ? pin->GetRoutingInfo() : nullptr;
            if (routing == nullptr || routing->GetSecondaryId() != member.GetUuid())
                continue;
            result = pin->Render(times, flags, sideBuffer);
            fed = true;
        }
        if (fed && plugin->HasInstance())
            return result;
    }
    sideBuffer.setSize(0, samples, false, false, true);
    return result;
}

//==============================================================================
pz::Result ProcessorChain::CreateMeterClient(int point, CVUMeterClient** client)
{
    CVUMeterServer* meter = GetMeterForPoint(point);
    if (meter == nullptr)
        return pz::Result_NotFound;
    if (client == nullptr)
        return pz::Result_Param;
    return meter->CreateClient(client);
}

pz::Result ProcessorChain::ReleaseMeterClient(int point, CVUMeterClient* client)
{
    CVUMeterServer* meter = GetMeterForPoint(point);
    return meter != nullptr ? meter->ReleaseClient(client) : pz::Result_NotFound;
}

//==============================================================================
pz::Result ProcessorChain::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    return Persist(version, ddx);
}

pz::Result ProcessorChain::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result first = pz::Result_Success;
    if (version != 0)
    {
        Failed(pz::Result_Error, PersistName, __LINE__, first);
        return pz::Result_Error;
    }
    if (Failed(ddx.Xfer(GetDSPPersistObject()), PersistName, __LINE__, first))
        return first;
    if (Failed(ddx.Xfer(midiFilter.get()), PersistName, __LINE__, first))
        return first;
    if (Failed(PersistInstrument(ddx), PersistName, __LINE__, first))
        return first;

    if (ddx.IsSaving())
    {
        const auto list = GetAllEffects();
        int32_t count = int32_t(list.size());
        if (Failed(ddx.Xfer(count), PersistName, __LINE__, first))
            return first;
        int32_t previous = NoKind;
        for (const auto& effect : list)
        {
            int32_t kind = effect != nullptr ? effect->GetKind() : NoKind;
            if (Failed(ddx.Xfer(previous), PersistName, __LINE__, first)
                || Failed(ddx.Xfer(kind), PersistName, __LINE__, first))
                return first;
            if (effect != nullptr && ProcessorFactory::KindHasRecord(kind)
                && Failed(ddx.Xfer(effect->GetPersistObject()), PersistName, __LINE__, first))
                return first;
            previous = kind;
        }
        return first;
    }

    int32_t count = 0;
    if (Failed(ddx.Xfer(count), PersistName, __LINE__, first))
        return first;
    // Each entry takes at least its two kind fields.
    if (count < 0 || !pz::UlvoPersist::CountFits(ddx.GetStream(), count, 8))
    {
        Failed(pz::Result_BadRead, PersistName, __LINE__, first);
        return pz::Result_BadRead;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t ignored = NoKind, kind = NoKind;
        if (Failed(ddx.Xfer(ignored), PersistName, __LINE__, first)
            || Failed(ddx.Xfer(kind), PersistName, __LINE__, first))
            return first;
        std::shared_ptr<DSPProcessor> loaded;
        if (Failed(ProcessorFactory::LoadMember(kind, *GetEngineController(), ddx, loaded), PersistName, __LINE__,
                   first))
            return first;
        if (loaded != nullptr)
        {
            const juce::ScopedWriteLock write(lock);
            effects.push_back(loaded);
        }
    }
    AfterPersist();
    return first;
}

pz::Result ProcessorChain::PersistInstrument(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result first = pz::Result_Success;
    auto current = ddx.IsSaving() ? GetInstrument() : nullptr;
    bool has = current != nullptr;
    if (Failed(ddx.Xfer(has), PersistInstrumentName, __LINE__, first) || !has)
        return first;
    if (ddx.IsSaving())
    {
        int32_t kind = current->GetKind();
        if (Failed(ddx.Xfer(kind), PersistInstrumentName, __LINE__, first))
            return first;
        if (ProcessorFactory::KindHasRecord(kind))
            Failed(ddx.Xfer(current->GetPersistObject()), PersistInstrumentName, __LINE__, first);
        return first;
    }
    int32_t kind = NoKind;
    if (Failed(ddx.Xfer(kind), PersistInstrumentName, __LINE__, first))
        return first;
    std::shared_ptr<DSPProcessor> loaded;
    if (Failed(ProcessorFactory::LoadMember(kind, *GetEngineController(), ddx, loaded), PersistInstrumentName,
               __LINE__, first))
        return first;
    if (loaded != nullptr)
        SetInstrument(loaded);
    return first;
}

pz::Result ProcessorChain::AfterPersist()
{
    const juce::ScopedReadLock read(lock);
    if (instrument != nullptr)
        instrument->SetAudioSetup(GetAudioSetup());
    for (const auto& effect : effects)
        if (effect != nullptr)
        {
            effect->SetAudioSetup(GetAudioSetup());
            effect->RemoveListener(this);
            effect->AddListener(this);
        }
    return pz::Result_Success;
}
} // namespace pryx
