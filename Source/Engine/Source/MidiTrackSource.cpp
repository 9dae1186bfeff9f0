#include "Engine/Source/MidiTrackSource.h"

#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/IProcessorGraph.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorPin.h"
#include "Time/TimeManager.h"
#include "UlvoPersistLog.h"

#include <algorithm>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MidiTrackSource";

bool EarlierStamp(const juce::MidiMessage& a, const juce::MidiMessage& b) { return a.getTimeStamp() < b.getTimeStamp(); }
} // namespace

MidiTrackSource::MidiTrackSource(IEngineController& engineController, int64_t processorId)
    : MixerSource(1, 1, engineController), recorder(std::make_shared<MidiRecorderSource>(engineController))
{
    SetId(processorId);
    Setup();
}

MidiTrackSource::MidiTrackSource(const MidiTrackSource& source, bool shareChainMembers)
    : MixerSource(source, shareChainMembers),
      pz::UlvoPersist::UlvoPersistObject<MidiTrackSource>(),
      juce::AsyncUpdater(),
      recorder(std::make_shared<MidiRecorderSource>(*source.recorder))
{
    Setup();
}

MidiTrackSource::MidiTrackSource(IProcessorGraph& owningGraph, int64_t processorId, const juce::Uuid& uniqueId)
    : MixerSource(owningGraph, processorId, uniqueId),
      recorder(std::make_shared<MidiRecorderSource>(owningGraph, owningGraph.CreateProcessorId(), uniqueId))
{
    Setup();
}

void MidiTrackSource::Setup()
{
    SetTrackSource(true);
    queue.reserve(QueueCapacity);
    players.reserve(MaxClipPlayers);
}

MidiTrackSource::~MidiTrackSource()
{
    cancelPendingUpdate();
    const juce::SpinLock::ScopedLockType lock(playersLock);
    players.clear();
}

void MidiTrackSource::SetClips(std::shared_ptr<MediaClipVector<MidiClip>> clipList)
{
    clips = std::move(clipList);
    UpdateClipPlayers();
}

void MidiTrackSource::UpdateClipPlayers()
{
    std::vector<std::shared_ptr<MidiClip>> current;
    if (clips != nullptr)
        current = clips->GetClips();

    std::vector<std::shared_ptr<MidiClip>> known;
    {
        const juce::SpinLock::ScopedLockType lock(playersLock);
        for (const auto& p : players)
            known.push_back(p->clip);
    }

    // New players are made and prepared outside the lock the render tries.
    std::vector<std::unique_ptr<ClipPlayer>> added;
    for (const auto& clip : current)
        if (clip != nullptr && std::find(known.begin(), known.end(), clip) == known.end())
        {
            auto player = std::make_unique<ClipPlayer>(clip);
            player->playback.Prepare();
            player->playback.SetNoteOffSink([this](std::vector<juce::MidiMessage> offs) {
                QueueMidiMessages(offs, false);
                return 0;
            });
            added.push_back(std::move(player));
        }

    std::vector<std::unique_ptr<ClipPlayer>> removed;
    {
        const juce::SpinLock::ScopedLockType lock(playersLock);
        for (auto it = players.begin(); it != players.end();)
        {
            if (std::find(current.begin(), current.end(), (*it)->clip) == current.end())
            {
                removed.push_back(std::move(*it));
                it = players.erase(it);
            }
            else
                ++it;
        }
        for (auto& p : added)
            if (players.size() < MaxClipPlayers)
                players.push_back(std::move(p));
    }

    // A clip taken away while it sounds must not leave its notes hanging.
    for (auto& p : removed)
        p->playback.ReleaseSoundingNotes(nullptr);
}

bool MidiTrackSource::HasRealInstrument() const
{
    auto chain = GetChain();
    if (chain == nullptr)
        return false;
    auto instrument = chain->GetInstrument();
    // Kind 5 is a latency proxy standing in for an instrument being replaced.
    return instrument != nullptr && instrument->GetKind() != 5;
}

void MidiTrackSource::QueueMidiMessages(const std::vector<juce::MidiMessage>& messages, bool toRecorder)
{
    if (toRecorder)
    {
        recorder->InjectMessages(messages);
        return;
    }
    if (messages.empty() || !HasRealInstrument())
        return;
    const std::scoped_lock lock(queueLock);
    for (const auto& m : messages)
        if (queue.size() < QueueCapacity)
            queue.push_back(m);
    std::stable_sort(queue.begin(), queue.end(), EarlierStamp);
}

pz::Result MidiTrackSource::Initialize()
{
    recorder->Initialize();
    return MixerSource::Initialize();
}

pz::Result MidiTrackSource::Uninitialize()
{
    recorder->Uninitialize();
    return MixerSource::Uninitialize();
}

pz::Result MidiTrackSource::ResetMixerParameters()
{
    auto main = GetOutputPin(0);
    if (GetChain() == nullptr || main == nullptr)
        return pz::Result_Error;
    main->GetMixerParameters().ResetToDefaults();
    return pz::Result_Success;
}

pz::Result MidiTrackSource::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const bool skipped = (flags & RenderFlag::Offline) != 0 && !IsIncludedInOfflineRender();
    if (!skipped)
    {
        if ((flags & RenderFlag::Prepare) != 0 && !gathered)
        {
            // Without a chain there is no instrument to feed, but the strip's own first stage
            // (solo flag, audio-thread parameter notices) must still run.
            const std::scoped_lock lock(queueLock);
            if (auto chain = GetChain())
                GatherMidi(times, buffer.getNumSamples(), chain->GetMidiBuffer());
            gathered = true;
        }
        else if ((flags & RenderFlag::Finish) != 0)
            gathered = false;
    }
    return MixerSource::Process(times, flags, buffer);
}

void MidiTrackSource::GatherMidi(const BufferTimes& times, int n, juce::MidiBuffer& midi)
{
    midi.clear();

    // The queue is sorted, so the due messages are its front.
    size_t due = 0;
    for (auto& m : queue)
    {
        const double t = m.getTimeStamp();
        if (t < n)
        {
            midi.addEvent(m, std::max(0, static_cast<int>(t)));
            ++due;
        }
        else
            m.setTimeStamp(t - n);
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(due));

    auto* engine = GetEngineController();
    if (engine == nullptr || !engine->IsOfflineRendering())
        recorder->TakeLiveInput(times, n, midi);

    if (recorder->GetInputEcho() == 0)
        midi.clear();

    AddClipEvents(times, n, midi);
}

void MidiTrackSource::AddClipEvents(const BufferTimes& times, int n, juce::MidiBuffer& midi)
{
    auto* engine = GetEngineController();
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    auto* clock = engine != nullptr ? engine->GetTimeManager() : nullptr;
    if (clips == nullptr || transport == nullptr || clock == nullptr || !transport->IsPlaying())
        return;

    const juce::SpinLock::ScopedTryLockType lock(playersLock);
    if (!lock.isLocked())
        return;
    if (clips->GetClipCount() != players.size())
        triggerAsyncUpdate();

    const Time blockStart = Time::FromSamples(times.samplePosition);
    const Time blockLength = Time::FromSamples(static_cast<int64_t>(n));
    const int64_t P = times.uticks;
    const int64_t D = clock->LengthAt(blockStart, blockLength, Time::UTicks).GetUTicks();
    for (const auto& player : players)
    {
        auto& clip = *player->clip;
        const int regions = clip.GetRegionCount();
        if (regions == 0)
            continue;
        const int64_t S = clock->ToTicks(clip.GetStart()).GetUTicks();
        const int64_t Z = clock->ToTicks(clip.GetEnd()).GetUTicks();
        const bool touches = S <= P + D && Z >= P;
        // A block past the clip only asks it to end the notes it still sounds; rendering a region
        // outside its range does that with try-locks alone.
        if (touches || (P > Z && player->playback.HasSoundingNotes()))
            for (int r = 0; r < regions; ++r)
                player->playback.RenderRegion(r, blockStart, blockLength, midi);
    }
}

void MidiTrackSource::TransportStart()
{
    MixerSource::TransportStart();
    if (juce::MessageManager::existsAndIsCurrentThread())
        return PlayersTransportStart();
    startPending = true;
    triggerAsyncUpdate();
}

void MidiTrackSource::TransportStop()
{
    MixerSource::TransportStop();
    if (juce::MessageManager::existsAndIsCurrentThread())
        return PlayersTransportStop();
    stopPending = true;
    triggerAsyncUpdate();
}

void MidiTrackSource::TransportTimeSet(const Time& previous, const Time& now)
{
    MixerSource::TransportTimeSet(previous, now);
    if (juce::MessageManager::existsAndIsCurrentThread())
        return PlayersTransportTimeSet(previous, now);
    auto* engine = GetEngineController();
    auto* clock = engine != nullptr ? engine->GetTimeManager() : nullptr;
    timeSetPrevious = (clock != nullptr ? clock->ToTicks(previous) : previous).GetUTicks();
    timeSetNow = (clock != nullptr ? clock->ToTicks(now) : now).GetUTicks();
    timeSetPending = true;
    triggerAsyncUpdate();
}

void MidiTrackSource::handleAsyncUpdate()
{
    UpdateClipPlayers();
    // A stop and a following start may both wait: the stop goes first, and a start only counts
    // while the transport still plays.
    if (stopPending.exchange(false))
        PlayersTransportStop();
    if (timeSetPending.exchange(false))
        PlayersTransportTimeSet(Time::FromUTicks(timeSetPrevious.load()), Time::FromUTicks(timeSetNow.load()));
    if (startPending.exchange(false))
    {
        auto* engine = GetEngineController();
        auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
        if (transport == nullptr || transport->IsPlaying())
            PlayersTransportStart();
    }
}

void MidiTrackSource::PlayersTransportStart()
{
    const juce::SpinLock::ScopedLockType lock(playersLock);
    for (const auto& player : players)
        player->playback.TransportStart();
}

void MidiTrackSource::PlayersTransportStop()
{
    const juce::SpinLock::ScopedLockType lock(playersLock);
    for (const auto& player : players)
        player->playback.TransportStop();
}

void MidiTrackSource::PlayersTransportTimeSet(const Time& previous, const Time& now)
{
    auto* engine = GetEngineController();
    auto* transport = engine != nullptr ? engine->GetTransport() : nullptr;
    const bool playing = transport != nullptr && transport->IsPlaying();
    const juce::SpinLock::ScopedLockType lock(playersLock);
    for (const auto& player : players)
    {
        // A jump while playing ends every sounding note, whichever clock the clip follows.
        if (playing)
            player->playback.ReleaseSoundingNotes(nullptr);
        player->playback.TransportTimeSet(previous, now);
    }
}

pz::Result MidiTrackSource::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    constexpr const char* fn = "pryx::MidiTrackSource::Persist";
    if (version != 0)
        return pz::Result_Error;
    ULVO_RETURN_IF_FAILED(ddx.Xfer(MixerSource::GetPersistObject()), SourcePath, fn);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(recorder.get()), SourcePath, fn);
    return pz::Result_Success;
}
} // namespace pryx
