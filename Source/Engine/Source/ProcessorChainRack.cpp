#include "Engine/Source/ProcessorChainRack.h"
#include "Engine/Source/ScopedTryReadLock.h"

#include "Config/IAppConfig.h"
#include "Engine/Source/AudioBufferHelpers.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/EngineScheduler.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/ThreadPool.h"
#include "UlvoPersistDDX.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourceName = "ProcessorChainRack";
constexpr const char* PersistName = "pryx::ProcessorChainRack::ObjectPersist";

bool Failed(pz::Result r, int line, pz::Result& first)
{
    if (r == pz::Result_Success)
        return false;
    pz::Error::LogResult(r, SourceName, PersistName, line);
    if (first == pz::Result_Success)
        first = r;
    return !pz::UlvoPersist::KeepGoingOnError;
}

void FeedMeter(CVUMeterServer* meter, const juce::AudioBuffer<float>& block)
{
    if (meter == nullptr || !meter->IsInUse() || block.getNumChannels() == 0)
        return;
    const juce::AudioBuffer<float> firstTwo(const_cast<float* const*>(block.getArrayOfReadPointers()),
                                            std::min(2, block.getNumChannels()), block.getNumSamples());
    meter->AddSamples(firstTwo);
}

bool IsRealInstrument(const std::shared_ptr<Processor>& p)
{
    return p != nullptr && p->GetKind() != 5;
}

using TryReadLock = ScopedTryReadLock;
} // namespace

ProcessorChainRack::ProcessorChainRack(IEngineController& engine, const juce::PluginDescription& description)
    : DSPProcessor(engine, description)
{
    RefreshThreadMode();
}

ProcessorChainRack::ProcessorChainRack(const ProcessorChainRack& source)
    : DSPProcessor(source, false)
{
    SetName(source.GetName());
    RefreshThreadMode();
    threadMode.store(source.threadMode.load());
    for (const auto& chain : source.GetChains())
    {
        if (chain == nullptr)
            continue;
        auto copy = std::make_shared<ProcessorChain>(*chain, false);
        // The strips (gain, pan, solo) come with the chain: copied here unless the chain copy did.
        if (copy->GetNumOutputPins() == 0)
            for (const auto& pin : chain->GetOutputPins())
                if (pin != nullptr)
                    copy->AddOutputPin(std::make_shared<ProcessorOutputPin>(*pin, copy.get()));
        chains.push_back(std::move(copy));
    }
    SetAudioSetup(source.GetAudioSetup());
}

ProcessorChainRack::~ProcessorChainRack()
{
    const juce::ScopedWriteLock write(chainLock);
    chains.clear();
}

void ProcessorChainRack::RefreshThreadMode()
{
    if (auto* config = GetAppConfig())
        threadMode.store(config->GetEngineThreadMode());
}

void ProcessorChainRack::AddRackListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ProcessorChainRack::RemoveRackListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void ProcessorChainRack::CallListeners(Call&& call)
{
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            call(*listener);
}

// ---- Chains ------------------------------------------------------------------------------------

juce::Uuid ProcessorChainRack::AddChain(std::shared_ptr<ProcessorChain> chain, std::optional<int32_t> position)
{
    if (!CanAddChain() || chain == nullptr)
        return juce::Uuid::null();
    if (!AcceptsInstrumentChains() && IsRealInstrument(chain->GetInstrument()))
        return juce::Uuid::null();
    if (chain->GetNumOutputPins() == 0)
        chain->AddOutputPin(nullptr);
    chain->SetAudioSetup(GetAudioSetup());

    int32_t at = 0;
    {
        const juce::ScopedWriteLock write(chainLock);
        // Checked again under the lock: the buffers hold at most MaxChains.
        if (!CanAddChain())
            return juce::Uuid::null();
        at = position.has_value() ? std::clamp<int32_t>(*position, 0, int32_t(chains.size())) : int32_t(chains.size());
        chains.insert(chains.begin() + at, chain);
    }
    const juce::Uuid id = chain->GetUuid();
    CallListeners([&](Listener& l) { l.OnChainAdded(*this, id, at); });
    return id;
}

juce::Uuid ProcessorChainRack::AddNewChain(std::optional<int32_t> position)
{
    if (!CanAddChain())
        return juce::Uuid::null();
    return AddChain(std::make_shared<ProcessorChain>(*GetEngineController()), position);
}

std::shared_ptr<ProcessorChain> ProcessorChainRack::RemoveChain(const juce::Uuid& id)
{
    std::shared_ptr<ProcessorChain> removed;
    {
        const juce::ScopedWriteLock write(chainLock);
        const auto it = std::find_if(chains.begin(), chains.end(),
                                     [&](const auto& c) { return c != nullptr && c->GetUuid() == id; });
        if (it != chains.end())
        {
            removed = *it;
            chains.erase(it);
        }
    }
    CallListeners([&](Listener& l) { l.OnChainRemoved(*this, id); });
    return removed;
}

int32_t ProcessorChainRack::FindChainIndex(const juce::Uuid& id) const
{
    const juce::ScopedReadLock read(chainLock);
    for (size_t i = 0; i < chains.size(); ++i)
        if (chains[i] != nullptr && chains[i]->GetUuid() == id)
            return int32_t(i);
    return -1;
}

std::shared_ptr<ProcessorChain> ProcessorChainRack::FindChain(const juce::Uuid& id) const
{
    const juce::ScopedReadLock read(chainLock);
    for (const auto& chain : chains)
        if (chain != nullptr && chain->GetUuid() == id)
            return chain;
    return nullptr;
}

bool ProcessorChainRack::IsChainSilencedBySolo(const juce::Uuid& id) const
{
    const juce::ScopedReadLock read(chainLock);
    bool anySoloed = false;
    bool thisSoloed = false;
    for (const auto& chain : chains)
    {
        auto* strip = chain != nullptr ? chain->GetFirstOutputMixerParameters() : nullptr;
        const bool soloed = strip != nullptr && strip->GetSolo() != nullptr && strip->IsSoloed();
        anySoloed = anySoloed || soloed;
        if (chain != nullptr && chain->GetUuid() == id)
            thisSoloed = soloed;
    }
    return anySoloed && !thisSoloed;
}

// ---- Processor ---------------------------------------------------------------------------------

pz::Result ProcessorChainRack::SetAudioSetup(const AudioSetup& setup)
{
    if (setup == GetAudioSetup())
        return pz::Result_Success;
    for (const auto& chain : GetChains())
        if (chain != nullptr)
            chain->SetAudioSetup(setup);
    SizeChainBuffers(2, setup.blockSize);
    return DSPProcessor::SetAudioSetup(setup);
}

void ProcessorChainRack::SizeChainBuffers(int channels, int samples)
{
    for (auto& b : chainBuffers)
        if (b.getNumChannels() != channels || b.getNumSamples() != samples)
            b.setSize(channels, std::max(0, samples), false, false, true);
}

int32_t ProcessorChainRack::GetLatency() const
{
    const TryReadLock read(chainLock);
    if (!read.Entered())
        return lastLatency.load();
    int32_t largest = 0;
    for (const auto& chain : chains)
        if (chain != nullptr)
            largest = std::max(largest, chain->GetLatency());
    lastLatency.store(largest);
    return largest;
}

void ProcessorChainRack::SetOfflineRendering(bool offline)
{
    const juce::ScopedReadLock read(chainLock);
    for (const auto& chain : chains)
        if (chain != nullptr)
            chain->SetOfflineRendering(offline);
}

bool ProcessorChainRack::IsValid() const
{
    const juce::ScopedReadLock read(chainLock);
    return std::all_of(chains.begin(), chains.end(), [](const auto& c) { return c == nullptr || c->IsValid(); });
}

void ProcessorChainRack::TransportStart()
{
    DSPProcessor::TransportStart();
    RefreshThreadMode();
}

void ProcessorChainRack::SetBypassed(bool on, int notificationFlags)
{
    const juce::ScopedReadLock read(chainLock);
    for (const auto& chain : ChainList(chains))
        if (chain != nullptr)
            chain->SetBypassed(on, notificationFlags);
    DSPProcessor::SetBypassed(on, notificationFlags);
}

pz::Result ProcessorChainRack::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    // The pieces of RenderInSubBlocks come back through here: they take the common per-block step.
    if (inSubBlocks)
        return DSPProcessor::Process(times, flags, buffer);
    const TryReadLock read(chainLock);
    if (!read.Entered())
    {
        renderMisses.fetch_add(1);
        if ((flags & RenderFlag::Render) != 0)
            buffer.clear();
        return pz::Result_Success;
    }
    if (!chains.empty() && (flags & RenderFlag::Prepare) != 0)
    {
        for (const auto& chain : chains)
            if (chain != nullptr)
            {
                // Assignment keeps the chain's storage once it has grown to the rack's traffic.
                chain->GetMidiBuffer().clear();
                chain->GetMidiBuffer().addEvents(GetMidiBuffer(), 0, -1, 0);
            }
        SizeChainBuffers(buffer.getNumChannels(), buffer.getNumSamples());
    }
    if ((flags & RenderFlag::Render) != 0)
    {
        if (!IsInitialized())
            Initialize();
        inSubBlocks = true;
        const pz::Result result = RenderInSubBlocks(times, flags, buffer);
        inSubBlocks = false;
        return result;
    }
    DSPProcessor::Process(times, flags, buffer);
    for (const auto& chain : chains)
        if (chain != nullptr)
            chain->Process(times, flags, buffer);
    return pz::Result_Success;
}

pz::Result ProcessorChainRack::Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const TryReadLock read(chainLock);
    if (!read.Entered())
    {
        renderMisses.fetch_add(1);
        if ((flags & RenderFlag::Render) != 0)
            buffer.clear();
        return pz::Result_Success;
    }
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;

    const int bypassPending = TakeBypassPending();
    if (IsBypassed())
    {
        if (bypassPending == 1)
        {
            for (const auto& chain : chains)
            {
                if (chain == nullptr)
                    continue;
                if (auto instrument = chain->GetInstrument(); IsRealInstrument(instrument))
                    if (auto* dsp = dynamic_cast<DSPProcessor*>(instrument.get()))
                        dsp->FlushLatency();
            }
            // The chain meters fall to silence once; a spare chain buffer serves as the silent block.
            auto& silent = chainBuffers[MaxChains - 1];
            silent.clear();
            for (const auto& chain : chains)
                if (chain != nullptr)
                {
                    FeedMeter(chain->GetPostEffectsMeter(), silent);
                    FeedMeter(chain->GetOutputMeter(), silent);
                }
        }
        return pz::Result_Success;
    }

    std::array<bool, MaxChains> soloMarks {};
    bool anySoloed = false;
    bool anyInstrument = false;
    const size_t n = std::min(chains.size(), size_t(MaxChains));
    for (size_t i = 0; i < n; ++i)
    {
        const auto& chain = chains[i];
        if (chain == nullptr)
            continue;
        auto* strip = chain->GetFirstOutputMixerParameters();
        if (strip != nullptr && strip->GetSolo() != nullptr && strip->IsSoloed())
            soloMarks[i] = anySoloed = true;
        if (IsRealInstrument(chain->GetInstrument()))
            anyInstrument = true;
    }
    if (n == 0 || (!anyInstrument && !RendersWithoutInstrument()))
    {
        buffer.clear();
        return pz::Result_Success;
    }

    blockLatency = GetLatency();
    const bool pooled = threadMode.load() == 1;
    auto& pool = GetEngineController()->GetScheduler().GetThreadPool();
    pending.Set(int(n));
    for (size_t j = 0; j < n; ++j)
    {
        auto& b = chainBuffers[j];
        if (&b != &buffer)
        {
            if (b.getNumChannels() != buffer.getNumChannels() || b.getNumSamples() != buffer.getNumSamples())
                b.setSize(buffer.getNumChannels(), buffer.getNumSamples(), false, false, true);
            if (buffer.hasBeenCleared())
                b.clear();
            else
            {
                b.setNotClear();
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    b.copyFrom(ch, 0, buffer, ch, 0, buffer.getNumSamples());
            }
        }
        auto task = [this, j, t = &times, f = &flags, block = &b] { RenderChain(j, *t, *f, *block); };
        if (pooled)
            pool.enqueue_work(std::move(task));
        else
            task();
    }
    // Help with queued work rather than sleep while any is left.
    while (pending.Get() > 0)
        if (!pool.run_queued_task())
            pending.Wait();

    buffer.clear();
    const int samples = buffer.getNumSamples();
    for (size_t j = 0; j < n; ++j)
    {
        if (anySoloed && !soloMarks[j])
            continue;
        const auto& b = chainBuffers[j];
        if (samples == 0 || b.hasBeenCleared())
            continue;
        for (int ch = 0; ch < std::min(buffer.getNumChannels(), b.getNumChannels()); ++ch)
        {
            if (buffer.hasBeenCleared())
            {
                // The first contribution is copied; copyFrom marks the whole buffer as holding data,
                // so the remaining channels are zeroed first.
                buffer.setNotClear();
                for (int other = 0; other < buffer.getNumChannels(); ++other)
                    juce::FloatVectorOperations::clear(buffer.getWritePointer(other), samples);
            }
            buffer.addFrom(ch, 0, b, ch, 0, samples);
        }
    }
    return pz::Result_Success;
}

void ProcessorChainRack::RenderChain(size_t index, const BufferTimes& times, RenderFlags& flags,
                                     juce::AudioBuffer<float>& buffer)
{
    const auto& chain = chains[index];
    if (chain != nullptr)
    {
        chain->Process(times, flags, buffer);
        FeedMeter(chain->GetPostEffectsMeter(), buffer);
        if (chain->GetNumOutputPins() > 0)
            if (auto pin = chain->GetOutputPins().front())
                pin->ApplyMixerParameters(times, flags, buffer, 0);
        FeedMeter(chain->GetOutputMeter(), buffer);
        const int delay = blockLatency - chain->GetLatency();
        if (delay > 0)
            DelayBlock(delay, buffer, chain->GetSampleFifo());
    }
    pending.Decrement();
}

// ---- Persistence -------------------------------------------------------------------------------

pz::Result ProcessorChainRack::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_NotImpl;
    pz::Result first = pz::Result_Success;
    if (Failed(ddx.Xfer(GetDSPPersistObject()), __LINE__, first))
        return first;
    int32_t count = int32_t(GetChains().size());
    if (Failed(ddx.Xfer(count), __LINE__, first))
        return first;
    if (!ddx.IsSaving()
        && (count < 0 || count > MaxChains
            || !pz::UlvoPersist::CountFits(ddx.GetStream(), count, pz::UlvoPersist::ChunkHeaderSize)))
    {
        // More chains than the rack can render would overrun its buffers.
        Failed(pz::Result_BadRead, __LINE__, first);
        return pz::Result_BadRead;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        std::shared_ptr<ProcessorChain> chain;
        {
            const juce::ScopedReadLock read(chainLock);
            if (size_t(i) < chains.size())
                chain = chains[size_t(i)];
        }
        if (chain == nullptr)
        {
            chain = std::make_shared<ProcessorChain>(*GetEngineController());
            const juce::ScopedWriteLock write(chainLock);
            chains.push_back(chain);
        }
        if (Failed(ddx.Xfer(chain->GetPersistObject()), __LINE__, first))
            return first;
    }
    return first;
}
} // namespace pryx
