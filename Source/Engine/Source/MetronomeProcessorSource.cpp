#include "Engine/Source/MetronomeProcessorSource.h"

#include "Engine/Source/IEngineController.h"
#include "Engine/Source/RoutingInfo.h"
#include "Time/MeterMap.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Engine/Source/MetronomeProcessorSource";
constexpr const char* PersistName = "pryx::MetronomeProcessorSource::Persist";
constexpr int64_t MaxSamplePosition = (int64_t(1) << 52) - 1;

UPID MakeId(int32_t type, int32_t index1 = 0, int32_t index2 = 0, const char* key = "")
{
    return UPID(1, type, index1, index2, key, juce::Uuid().toString());
}

// The three gains carry kind 0 with a key of their own, so no strip parameter matches them.
UPID MakeGainId(int32_t index2, const char* key)
{
    return UPID(0, 0, -1, index2, key, juce::Uuid().toString());
}

ProcessorParameterInfo Info(const char* name, double minimum, double maximum, double defaultValue, double step,
                            const char* unit = "", const char* scale = "lin")
{
    return ProcessorParameterInfo(name, minimum, maximum, defaultValue, step, unit, scale, 0, 1);
}

bool Is(const UPID& upid, const UPID& id)
{
    return upid.Equals(id, true);
}

int64_t CappedSamples(const TimeManager& tm, int64_t uticks)
{
    return std::min(tm.ToSamples(Time::FromUTicks(uticks)).GetSamples(), MaxSamplePosition);
}
} // namespace

const UPID& MetronomeProcessorSource::MetronomeOnId() { static const UPID id = MakeId(8); return id; }
const UPID& MetronomeProcessorSource::MetronomeModeId() { static const UPID id = MakeId(9); return id; }
const UPID& MetronomeProcessorSource::MetronomeStyleId() { static const UPID id = MakeId(10); return id; }
const UPID& MetronomeProcessorSource::MetronomeVolumeId() { static const UPID id = MakeGainId(1, "metronomeVol"); return id; }
const UPID& MetronomeProcessorSource::StrongBeatGainId() { static const UPID id = MakeGainId(2, "metronomeStrongGain"); return id; }
const UPID& MetronomeProcessorSource::WeakBeatGainId() { static const UPID id = MakeGainId(3, "metronomeWeakGain"); return id; }
const UPID& MetronomeProcessorSource::TempoId() { static const UPID id = MakeId(11); return id; }
const UPID& MetronomeProcessorSource::TimeSignatureBeatId() { static const UPID id = MakeId(12); return id; }
const UPID& MetronomeProcessorSource::TimeSignatureNoteId() { static const UPID id = MakeId(13); return id; }
const UPID& MetronomeProcessorSource::CountInOnId() { static const UPID id = MakeId(29); return id; }
const UPID& MetronomeProcessorSource::CountInLengthId() { static const UPID id = MakeId(14); return id; }
const UPID& MetronomeProcessorSource::CountInUnitsId() { static const UPID id = MakeId(15); return id; }
const UPID& MetronomeProcessorSource::MuteAfterCountInId() { static const UPID id = MakeId(30); return id; }
const UPID& MetronomeProcessorSource::PreRollModeId() { static const UPID id = MakeId(16); return id; }

MetronomeProcessorSource::MetronomeProcessorSource(IEngineController& engineController)
    : ClipProcessorSource(engineController),
      soundClips(std::make_shared<MediaClipVector<AudioClip>>()),
      sounds(MetronomeSoundTable()),
      patterns(MetronomePatternTable())
{
    SetName("MetronomeProcessorSource");
    SetMetronomeSource(true);
    clickScratch.setSize(2, std::max(0, static_cast<int>(GetAudioSetup().blockSize)));
    CreateParameters();
    auto* listener = static_cast<ProcessorAudioThreadParameterListener*>(this);
    tempo->addAudioThreadListener(listener);
    signatureBeat->addAudioThreadListener(listener);
    signatureNote->addAudioThreadListener(listener);
}

MetronomeProcessorSource::~MetronomeProcessorSource()
{
    if (engine != nullptr)
        if (auto* tm = engine->GetTimeManager())
            StopListening(tm);
    auto* listener = static_cast<ProcessorAudioThreadParameterListener*>(this);
    tempo->removeAudioThreadListener(listener);
    signatureBeat->removeAudioThreadListener(listener);
    signatureNote->removeAudioThreadListener(listener);
    SetClipList(nullptr);
}

void MetronomeProcessorSource::CreateParameters()
{
    metronomeOn = std::make_shared<ProcessorParameterBool>(MetronomeOnId(), Info("Metronome On", 0, 1, 0, 1));
    mode = std::make_shared<ProcessorParameterInt>(MetronomeModeId(), Info("Metronome Mode", 1, 4, 1, 1));
    style = std::make_shared<ProcessorParameterInt>(MetronomeStyleId(), Info("Metronome Style", 1, 6, 1, 1));
    volume = std::make_shared<ProcessorParameterDouble>(MetronomeVolumeId(),
                                                        Info("Metronome Volume", 0, 2, 1, 0.00001, "dB", "log"));
    strongGain = std::make_shared<ProcessorParameterDouble>(
        StrongBeatGainId(), Info("Metronome Strong Beat Gain", 0, 1, 1, 0.33, "dB", "log"));
    weakGain = std::make_shared<ProcessorParameterDouble>(WeakBeatGainId(),
                                                          Info("MetronomeWeak Beat Gain", 0, 1, 1, 0.33, "dB", "log"));
    tempo = std::make_shared<ProcessorParameterDouble>(TempoId(), Info("Tempo", 20, 300, 120, 0.1));
    signatureBeat = std::make_shared<ProcessorParameterInt>(TimeSignatureBeatId(), Info("Time Signature Beat", 1, 99, 4, 1));
    signatureNote = std::make_shared<ProcessorParameterInt>(TimeSignatureNoteId(), Info("Time Signature Note", 5, 11, 7, 1));
    countInOn = std::make_shared<ProcessorParameterBool>(CountInOnId(), Info("Count In On", 0, 1, 0, 1));
    countInLength = std::make_shared<ProcessorParameterInt>(CountInLengthId(), Info("Count In Length", 0, 16, 1, 1));
    countInUnits = std::make_shared<ProcessorParameterInt>(CountInUnitsId(), Info("Count In Units", 1, 2, 2, 1));
    muteAfterCountIn = std::make_shared<ProcessorParameterBool>(MuteAfterCountInId(),
                                                                Info("Mute Metronome after Count In", 0, 1, 0, 1));
    preRollMode = std::make_shared<ProcessorParameterInt>(PreRollModeId(), Info("Pre-Roll Mode", 1, 2, 2, 1));

    for (const std::shared_ptr<IProcessorParameter>& parameter :
         { std::shared_ptr<IProcessorParameter>(metronomeOn), std::shared_ptr<IProcessorParameter>(mode),
           std::shared_ptr<IProcessorParameter>(style), std::shared_ptr<IProcessorParameter>(volume),
           std::shared_ptr<IProcessorParameter>(strongGain), std::shared_ptr<IProcessorParameter>(weakGain),
           std::shared_ptr<IProcessorParameter>(tempo), std::shared_ptr<IProcessorParameter>(signatureBeat),
           std::shared_ptr<IProcessorParameter>(signatureNote), std::shared_ptr<IProcessorParameter>(countInOn),
           std::shared_ptr<IProcessorParameter>(countInLength), std::shared_ptr<IProcessorParameter>(countInUnits),
           std::shared_ptr<IProcessorParameter>(muteAfterCountIn), std::shared_ptr<IProcessorParameter>(preRollMode) })
        AddParameter(parameter);
}

double MetronomeProcessorSource::ValueOf(const std::shared_ptr<IProcessorParameter>& parameter) const
{
    return parameter != nullptr ? parameter->getValue() : 0.0;
}

bool MetronomeProcessorSource::IsMetronomeOn() const
{
    return ValueOf(metronomeOn) > 0.5;
}

int MetronomeProcessorSource::GetStyle() const
{
    return static_cast<int>(std::lround(ValueOf(style)));
}

void MetronomeProcessorSource::ToggleMetronome()
{
    metronomeOn->setValue(IsMetronomeOn() ? 0.0 : 1.0, IProcessorParameter::NotifyAll);
}

std::shared_ptr<IProcessorParameter> MetronomeProcessorSource::FindParameter(const UPID& upid, bool ignoreDisplayName) const
{
    // The volume and beat gains are kind 0 but belong to the metronome, not to a pin's strip.
    if (upid.kind == 0)
        if (auto own = FindInList(GetParameters(), upid, ignoreDisplayName))
            return own;
    return ClipProcessorSource::FindParameter(upid, ignoreDisplayName);
}

std::shared_ptr<RoutingInfo> MetronomeProcessorSource::GetOutputRoutingInfo() const
{
    auto pin = GetOutputPin(0);
    return pin != nullptr ? pin->GetRoutingInfo() : nullptr;
}

pz::Result MetronomeProcessorSource::SetAudioSetup(const AudioSetup& setup)
{
    const int channels = std::min(setup.outputChannels.countNumberOfSetBits(), 2);
    const int length = std::max(0, static_cast<int>(setup.blockSize));
    // The clip render writes two channels; keep room for them whatever the output.
    if (clickScratch.getNumChannels() != std::max(channels, 2) || clickScratch.getNumSamples() != length)
        clickScratch.setSize(std::max(channels, 2), length, false, true, false);
    return ClipProcessorSource::SetAudioSetup(setup);
}

// ---- Life cycle ---------------------------------------------------------------------------------

void MetronomeProcessorSource::MakeSoundClips()
{
    juce::WavAudioFormat wav;
    for (auto& [id, sound] : sounds)
    {
        auto clip = std::make_shared<AudioClip>();
        if (sound.data != nullptr && sound.size > 0)
        {
            auto* stream = new juce::MemoryInputStream(sound.data, static_cast<size_t>(sound.size), true);
            std::shared_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream, true));
            // A sound the reader refuses stays a clip without source: it lays out nothing.
            if (reader != nullptr)
                clip->SetAudioSource(std::move(reader));
        }
        clip->SetMetronomeClip(true);
        sound.clipId = soundClips->AddClip(clip);
        clipsInOrder.push_back(std::move(clip));
    }
}

pz::Result MetronomeProcessorSource::Initialize()
{
    Processor::Initialize();
    if (!clipsCreated)
    {
        if (engine != nullptr)
            if (auto* tm = engine->GetTimeManager())
                StartListening(tm);
        MakeSoundClips();
        SetClipList(soundClips);
        for (const auto& parameter : GetParameters())
            parameter->dispatchAudioThread();
    }
    rebuildPending.store(true);
    clipsCreated = true;
    ApplyCountIn();
    return pz::Result_Success;
}

pz::Result MetronomeProcessorSource::Uninitialize()
{
    Processor::Uninitialize();
    return pz::Result_Success;
}

pz::Result MetronomeProcessorSource::ActivateUpstream()
{
    if (!clipsCreated)
        Initialize();
    Processor::ActivateUpstream();
    RebuildClicks();
    return pz::Result_Success;
}

pz::Result MetronomeProcessorSource::DeactivateUpstream()
{
    Processor::DeactivateUpstream();
    return pz::Result_Success;
}

// ---- Clicks -------------------------------------------------------------------------------------

pz::Result MetronomeProcessorSource::RebuildClicks()
{
    for (const auto& clip : clipsInOrder)
        clip->ClearRegions();
    soundClips->MarkExtentDirty();
    soundClips->UpdateExtent();
    strongHits.clear();

    auto* tm = engine != nullptr ? engine->GetTimeManager() : nullptr;
    if (tm == nullptr)
    {
        rebuildPending.store(false);
        return pz::Result_Success;
    }
    const TimeSignature signature = tm->GetFirstTimeSignature();
    const int32_t numerator = signature.GetNumerator();
    const MetronomePattern& pattern = patterns[GetStyle()];
    const MetronomeLayout& layout = ChooseMetronomeLayout(pattern, numerator);

    const int32_t code = layout.stepNoteValue != 0 ? layout.stepNoteValue : signature.GetBeatCode();
    const int64_t step = TimeSignature::NoteLengthFor(code, tm->GetTicksPerQuarter());
    const int64_t barEnd = tm->GetMeterMap().FromBarBeatTick(2, 1, 0, 0);
    std::vector<int64_t> positions;
    if (step > 0)
        for (int64_t p = 0; p < barEnd; p += step)
            positions.push_back(p);

    for (const MetronomeClick& click : LayOutMetronomeBar(layout, numerator, static_cast<int32_t>(positions.size())))
    {
        MetronomeSound& sound = sounds[click.soundId];
        auto clip = soundClips->GetClipById(sound.clipId);
        if (sound.clipId.isNull() || clip == nullptr)
            continue;
        const int index = clip->AddRegion(Time::FromUTicks(positions[static_cast<size_t>(click.step)]),
                                          Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid());
        if (index < 0 || !click.accented)
            continue;
        auto& entry = strongHits[clip.get()];
        entry.clip = clip;
        entry.regions.insert(index);
    }
    soundClips->MarkExtentDirty();
    soundClips->UpdateExtent();
    rebuildPending.store(false);
    return pz::Result_Success;
}

float MetronomeProcessorSource::GetHitGain(const AudioClip& clip, int region) const
{
    const auto found = strongHits.find(&clip);
    const bool strong = found != strongHits.end() && found->second.regions.count(region) > 0;
    return static_cast<float>(ValueOf(strong ? strongGain : weakGain));
}

void MetronomeProcessorSource::MixScratch(juce::AudioBuffer<float>& block, int offset, int count, float gain)
{
    if (count <= 0 || clickScratch.getNumSamples() < offset + count)
        return;
    const int k = std::min(block.getNumChannels(), 2);
    const int m = clickScratch.getNumChannels();
    if (m == k)
    {
        for (int i = 0; i < k; ++i)
            block.addFrom(i, offset, clickScratch, i, offset, count, gain);
    }
    else if (m == 1)
    {
        for (int i = 0; i < k; ++i)
            block.addFrom(i, offset, clickScratch, 0, offset, count, gain);
    }
    else if (k == 1)
    {
        for (int j = 0; j < m; ++j)
            block.addFrom(0, offset, clickScratch, j, offset, count, gain / static_cast<float>(m));
    }
}

void MetronomeProcessorSource::RenderClicks(int64_t blockStart, int32_t bar, juce::AudioBuffer<float>& block)
{
    auto& tm = *engine->GetTimeManager();
    const IMeterMap& meter = tm.GetMeterMap();
    const int n = block.getNumSamples();
    const int rate = static_cast<int>(GetAudioSetup().sampleRate);
    for (const auto& clip : clipsInOrder)
    {
        const int count = clip->GetRegionCount();
        for (int r = 0; r < count; ++r)
        {
            // The region lies in bar one; rendering it from a block start moved back by the
            // distance to its place in `bar` puts it on that beat, also across tempo changes.
            int64_t shift = 0;
            if (bar > 1)
            {
                const int64_t p = tm.ToTicks(clip->GetRegion(r).GetPosition()).GetUTicks();
                int32_t b = 0, beat = 0, tick = 0;
                int64_t sub = 0;
                meter.ToBarBeatTick(p, b, beat, tick, sub);
                const int64_t moved = meter.FromBarBeatTick(bar, beat, tick, sub);
                shift = CappedSamples(tm, moved) - CappedSamples(tm, p);
            }
            // The clip render sizes the buffer to the block; within the set-up's block size the
            // storage stays (allocated once, in SetAudioSetup).
            if (clickScratch.getNumSamples() != n)
                clickScratch.setSize(clickScratch.getNumChannels(), n, false, false, true);
            clickScratch.clear();
            int64_t first = -1;
            clip->RenderRegion(r, Time::FromSamples(blockStart - shift), n, clickScratch, first, rate);
            if (first < 0 || first >= n)
                continue;
            MixScratch(block, static_cast<int>(first), n - static_cast<int>(first), GetHitGain(*clip, r));
        }
    }
}

void MetronomeProcessorSource::FoldToMono(juce::AudioBuffer<float>& block) const
{
    const auto routing = GetOutputRoutingInfo();
    if (routing == nullptr || !routing->IsMono() || block.getNumChannels() < 2)
        return;
    const int n = block.getNumSamples();
    if (routing->GetOutputChannel() % 2 == 0)
    {
        block.addFrom(0, 0, block, 1, 0, n, 1.0f);
        if (!block.hasBeenCleared())
        {
            block.applyGain(0, 0, n, 0.5f);
            block.clear(1, 0, n);
        }
    }
    else
    {
        block.addFrom(1, 0, block, 0, 0, n, 1.0f);
        block.applyGain(1, 0, n, 0.5f);
        block.clear(0, 0, n);
    }
}

pz::Result MetronomeProcessorSource::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& block)
{
    Processor::Process(times, flags, block);
    flags |= RenderFlag::SoloAux;
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;
    // Whatever the gates below decide, the render stage's block carries no other sound.
    block.clear();
    if ((flags & RenderFlag::Offline) != 0)
        return pz::Result_Success;

    if (rebuildPending.load())
        RebuildClicks();
    auto* transport = engine->GetTransport();
    auto* tm = engine->GetTimeManager();
    if (transport == nullptr || tm == nullptr)
        return pz::Result_Success;

    const bool recording = engine->IsRecordingEngaged();
    const auto modeValue = static_cast<int32_t>(std::lround(ValueOf(mode)));
    const bool modeAllows = modeValue == Always || (modeValue == WhileRecording && recording)
                         || (modeValue == WhilePlaying && !recording);
    const bool play = IsMetronomeOn() && modeAllows && transport->IsPlaying();

    const bool countingIn = transport->IsCountingIn();
    const int64_t remaining = countingIn ? tm->GetCountInRemainingSamples() : 0;
    const bool muteAfter = ValueOf(muteAfterCountIn) > 0.5;
    if (ValueOf(countInOn) > 0.5 && muteAfter && remaining <= 0)
        return pz::Result_Success;
    if (!play)
        return pz::Result_Success;
    if (GetClipList() == nullptr)
        return pz::Result_Error;

    // Block start in samples; a count-in before the song start is wrapped forward by whole bars.
    const int64_t T = times.uticks;
    int64_t position = CappedSamples(*tm, T);
    if (position < 0)
    {
        const int64_t barLength = CappedSamples(*tm, tm->GetMeterMap().FromBarBeatTick(2, 1, 0, 0));
        if (barLength > 0)
            position += barLength * (std::llabs(position / barLength) + 1);
    }

    // Bar one plays its own regions; later bars play them moved.
    RenderClicks(position, 1, block);
    if (remaining > 0 && T < 0)
    {
        RenderClicks(position, 2, block);
    }
    else
    {
        int32_t bar = 0, beat = 0, tick = 0;
        int64_t sub = 0;
        tm->GetMeterMap().ToBarBeatTick(T, bar, beat, tick, sub);
        if (bar > 1)
            RenderClicks(position, bar, block);
        if (bar + 1 > 1)
            RenderClicks(position, bar + 1, block);
    }

    block.applyGain(static_cast<float>(ValueOf(volume)));
    FoldToMono(block);
    const int n = block.getNumSamples();
    if (remaining > 0 && muteAfter && remaining < n)
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.clear(c, static_cast<int>(remaining), n - static_cast<int>(remaining));
    return pz::Result_Success;
}

// ---- Musical settings ---------------------------------------------------------------------------

void MetronomeProcessorSource::ApplyCountIn()
{
    auto* tm = engine != nullptr ? engine->GetTimeManager() : nullptr;
    if (tm == nullptr)
        return;
    const auto units = static_cast<int32_t>(std::lround(ValueOf(countInUnits)));
    const auto length = static_cast<int16_t>(std::lround(ValueOf(countInLength)));
    if (units == 1)
        tm->SetCountInBeats(length);
    else if (units == 2)
        tm->SetCountInBars(length);
}

void MetronomeProcessorSource::ApplyTimeSignature()
{
    auto* tm = engine != nullptr ? engine->GetTimeManager() : nullptr;
    if (tm == nullptr)
        return;
    const TimeSignature signature(static_cast<int32_t>(std::lround(ValueOf(signatureBeat))),
                                  static_cast<int32_t>(std::lround(ValueOf(signatureNote))));
    if (tm->GetMeterMapForEdit().SetEntry(1, signature))
        tm->Broadcast(ETimeManagerHint::TimeSignatureChanged);
    ApplyCountIn();
}

void MetronomeProcessorSource::onNotification(const pz::Utils::Notification<ETimeManagerHint>& notification)
{
    if (notification.hint != ETimeManagerHint::TempoChanged && notification.hint != ETimeManagerHint::TimeSignatureChanged)
        return;
    ApplyCountIn();
    rebuildPending.store(true);
}

void MetronomeProcessorSource::OnAudioThreadParameterValueChanged(const UPID& upid, double value)
{
    const bool beat = Is(upid, TimeSignatureBeatId());
    if (!beat && !Is(upid, TimeSignatureNoteId()))
        return;
    auto* tm = engine != nullptr ? engine->GetTimeManager() : nullptr;
    if (tm == nullptr)
        return;
    TimeSignature signature = tm->GetFirstTimeSignature();
    const auto wanted = static_cast<int32_t>(value);
    if ((beat ? signature.GetNumerator() : signature.GetBeatCode()) == wanted)
        return;
    if (beat)
        signature.SetNumerator(wanted);
    else
        signature.SetBeatCode(wanted);
    if (tm->GetMeterMapForEdit().SetEntry(1, signature))
        tm->Broadcast(ETimeManagerHint::TimeSignatureChanged);
    rebuildPending.store(true);
}

void MetronomeProcessorSource::OnAsyncParameterValueChanged(const UPID& upid, double value)
{
    if (Is(upid, MetronomeStyleId()))
        rebuildPending.store(true);
    else if (Is(upid, CountInLengthId()) || Is(upid, CountInUnitsId()))
        ApplyCountIn();
    Processor::OnAsyncParameterValueChanged(upid, value);
}

// ---- Persistence --------------------------------------------------------------------------------

pz::Result MetronomeProcessorSource::MetronomePersist::LoadSchema(uint32_t chunkId, uint16_t version,
                                                                 pz::UlvoPersist::IBasicStream* stream, uint64_t bodySize)
{
    // Files from before the metronome saved itself hold an empty chunk: keep the defaults.
    if (bodySize == 0 && stream != nullptr && chunkId == GetChunkId() && version == 0)
        return pz::Result_Success;
    return UlvoPersistObject<MetronomePersist>::LoadSchema(chunkId, version, stream, bodySize);
}

pz::Result MetronomeProcessorSource::ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Error;
    pz::Result first = pz::Result_Success;
    const auto step = [&](pz::Result r, int line) {
        if (r == pz::Result_Success)
            return false;
        pz::Error::LogResult(r, SourcePath, PersistName, line);
        if (first == pz::Result_Success)
            first = r;
        return !pz::UlvoPersist::KeepGoingOnError;
    };
    if (step(ddx.Xfer(GetProcessorPersistObject()), __LINE__))
        return first;
    step(PersistParameters(ddx, 1, GetParameters()), __LINE__);
    return first;
}

pz::Result MetronomeProcessorSource::AfterLoad(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (!ddx.IsSaving())
        ApplyTimeSignature();
    return pz::Result_Success;
}
} // namespace pryx
