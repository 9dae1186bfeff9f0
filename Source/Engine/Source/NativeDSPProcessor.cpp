#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/BuiltInPluginIdentity.h"

#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/PersistStep.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Notifications/AppNotificationController.h"
#include "Time/ITransport.h"
#include "Time/TimeManager.h"

#include "core/MIDIEvent.h"
#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectDataJson.h"
#include "effects/metadata/EffectMetadataManager.h"
#include "effects/metadata/ParamValueConversions.h"
#include "synth/MIDISynth.h"
#include "transport/Transport.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <sstream>

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source\\Engine\\Source\\NativeDSPProcessor";
constexpr const char* PersistName = "pryx::NativeDSPProcessor::Persist";
// -70 dB: quieter blocks count as silence while the tail runs out.
const float TailQuietPeak = float(std::pow(10.0, -3.5));

// The installed effect metadata, or the shipped metadata installed on first use.
std::shared_ptr<zb::EffectMetadataManager> EffectMetadata()
{
    static std::mutex installLock;
    const std::lock_guard lock(installLock);
    auto manager = WebEffect::getEffectMetadataManager();
    if (manager == nullptr)
    {
        auto shipped = EffectMetadataManager::createWithOption();
        if (WebEffect::setEffectMetadataManager(shipped).ok)
            manager = shipped;
    }
    return manager;
}

int RoundUpToEngineBlock(int frames)
{
    const int block = NativeDSPProcessor::EngineBlock;
    return (frames + block - 1) / block * block;
}

const FloatParamMetadata* FindFloat(const ::EffectMetadata& meta, const std::string& slug)
{
    for (const auto& m : meta.floatParams)
        if (m.slug == slug)
            return &m;
    return nullptr;
}

const EnumParamMetadata* FindEnum(const ::EffectMetadata& meta, const std::string& slug)
{
    for (const auto& m : meta.enumParams)
        if (m.slug == slug)
            return &m;
    return nullptr;
}

const BoolParamMetadata* FindBool(const ::EffectMetadata& meta, const std::string& slug)
{
    for (const auto& m : meta.boolParams)
        if (m.slug == slug)
            return &m;
    return nullptr;
}

bool UPIDLess(const UPID& a, const UPID& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.type != b.type)
        return a.type < b.type;
    if (a.index1 != b.index1)
        return a.index1 < b.index1;
    if (a.index2 != b.index2)
        return a.index2 < b.index2;
    if (a.key != b.key)
        return a.key < b.key;
    return a.displayText < b.displayText;
}

UPID NewParameterId(int32_t position, const std::string& key)
{
    return UPID(NativeDSPProcessor::ParameterKind, NativeDSPProcessor::ParameterType, 0, position, juce::String(key),
                juce::Uuid().toDashedString().toLowerCase());
}

// Channel messages only: the synths read nothing else. No allocation.
bool ToEngineEvent(const uint8_t* data, int size, MIDIEvent& event)
{
    if (size < 1 || data[0] < 0x80 || data[0] >= 0xF0)
        return false;
    event = MIDIEvent();
    event.status = data[0];
    const uint8_t d1 = size > 1 ? uint8_t(data[1] & 0x7F) : 0;
    const uint8_t d2 = size > 2 ? uint8_t(data[2] & 0x7F) : 0;
    switch (data[0] & 0xF0)
    {
        case MIDIEvent::NOTE_OFF:
        case MIDIEvent::NOTE_ON:
        case MIDIEvent::POLY_AFTER_TOUCH:
            if (size < 3)
                return false;
            event.a.noteNumber = d1;
            event.b.velocity = d2;
            return true;
        case MIDIEvent::CONTROL_CHANGE:
            if (size < 3)
                return false;
            event.a.cc.controller = d1;
            event.a.cc.value = d2;
            return true;
        case MIDIEvent::PROGRAM:
        case MIDIEvent::CHANNEL_AFTER_TOUCH:
            if (size < 2)
                return false;
            event.a.byte = d1;
            return true;
        case MIDIEvent::PITCH_WHEEL:
            if (size < 3)
                return false;
            event.a.value14 = uint16_t(d2 * 128 + d1);
            return true;
        default:
            return false;
    }
}

void PostNotice(const juce::String& title, const juce::String& message)
{
    auto* controller = GetPryxController();
    auto* notifications = controller != nullptr ? controller->GetAppNotificationController() : nullptr;
    if (notifications == nullptr)
        return;
    auto notice = notifications->CreateNotification();
    if (notice == nullptr)
        return;
    notice->SetTitle(title);
    notice->SetMessage(message);
    notice->SetSuppressible(true);
    notifications->PostNotification(notice, true, false);
}

void ShowInvalidInstrumentNotice(const std::string& name)
{
    PostNotice("Invalid Instrument",
               "The instrument \"" + juce::String(name)
                   + "\" cannot be recovered and must be replaced. Right click on the instrument in the Track "
                     "Inspector and click \"Replace...\" to do so.");
}
} // namespace

//==============================================================================
NativeDSPProcessor::NativeDSPProcessor(IEngineController& engineController) : DSPProcessor(engineController)
{
    InitialiseDescription();
}

NativeDSPProcessor::NativeDSPProcessor(IEngineController& engineController, const juce::PluginDescription& description)
    : NativeDSPProcessor(engineController)
{
    CreateEngineObject(description, true);
}

NativeDSPProcessor::NativeDSPProcessor(IEngineController& engineController, const std::string& identifier)
    : NativeDSPProcessor(engineController)
{
    CreateFromIdentifier(identifier, true);
}

NativeDSPProcessor::NativeDSPProcessor(const NativeDSPProcessor& source) : DSPProcessor(source, false)
{
    SetName(source.GetName());
    Processor::SetAudioSetup(source.GetAudioSetup());
    // The copied automations are keyed by the source's parameter ids: keep them.
    std::map<std::string, UPID> ids;
    for (const auto& parameter : source.GetParameters())
        if (parameter != nullptr && parameter->getUPID().kind == ParameterKind)
            ids.emplace(parameter->getUPID().key.toStdString(), parameter->getUPID());
    SetMappedParameterList({});
    CreateEngineObject(source.GetDescription(), false);
    MapParameters(ids);

    // Values go across by position among the engine parameters.
    std::vector<std::shared_ptr<IProcessorParameter>> mine, theirs;
    for (const auto& parameter : GetParameters())
        if (parameter->getUPID().kind == ParameterKind)
            mine.push_back(parameter);
    for (const auto& parameter : source.GetParameters())
        if (parameter->getUPID().kind == ParameterKind)
            theirs.push_back(parameter);
    for (size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i)
    {
        const double position = theirs[i]->getNormalizedValue();
        mine[i]->setNormalizedValue(position, IProcessorParameter::NotifyNone);
        ApplyParameterValue(mine[i]->getUPID(), float(position));
    }
    AttachAutomation();
}

NativeDSPProcessor::~NativeDSPProcessor()
{
    alive->store(false);
    if (IsInitialized())
        Uninitialize();
    for (const auto& parameter : GetParameters())
        if (parameter != nullptr)
            parameter->removeAudioThreadListener(static_cast<ProcessorAudioThreadParameterListener*>(this));
    synth.reset();
    engineTransport.reset();
    clockSource.reset();
    effect.reset();
}

void NativeDSPProcessor::InitialiseDescription()
{
    juce::PluginDescription description;
    description.pluginFormatName = "Trelmar";
    description.manufacturerName = "Trelmar";
    description.version = "v4.3";
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    description.hasSharedContainer = false;
    SetDescription(description);
    SetName("Trelmar");
    // A new processor renders for the engine's current set-up until the graph says otherwise.
    Processor::SetAudioSetup(GetEngineController()->GetAudioSetup());
    ResetBlockAdaptation();
}

int32_t NativeDSPProcessor::LatencyForBlockSize(int32_t blockSize)
{
    if (blockSize <= 0 || blockSize % EngineBlock == 0)
        return 0;
    // Calls of B frames leave the input side holding multiples of gcd(B, 32) frames, at most
    // 32 - gcd(B, 32); delaying by that much lets every call deliver a whole block.
    return EngineBlock - std::gcd(blockSize, EngineBlock);
}

bool NativeDSPProcessor::DescribeEffect(const std::string& slug, juce::PluginDescription& description)
{
    const auto manager = EffectMetadata();
    if (manager == nullptr || slug.empty() || !manager->isEffectAvailable(slug))
        return false;
    const auto meta = manager->getMetadataForEffect(slug);
    description = juce::PluginDescription();
    description.name = meta.name.empty() ? juce::String(slug) : juce::String::fromUTF8(meta.name.c_str());
    description.descriptiveName = meta.description.empty() ? description.name : juce::String::fromUTF8(meta.description.c_str());
    description.pluginFormatName = "Trelmar";
    description.manufacturerName = "Trelmar";
    description.version = "v4.3";
    // The catalog's identity of the effect, so a chain made here matches the built-in presets.
    description.fileOrIdentifier = BuiltInIdentifier(description.pluginFormatName, juce::String(slug));
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    description.uniqueId = ComputeBuiltInUniqueId(description);
    return true;
}

std::string NativeDSPProcessor::GetSlug() const
{
    // Older chains stored the bare slug as the identifier.
    return SlugOfBuiltInIdentifier(GetDescription().fileOrIdentifier);
}

int32_t NativeDSPProcessor::EngineSampleRate() const
{
    const int32_t rate = int32_t(GetAudioSetup().sampleRate);
    return rate > 0 ? rate : 44100;
}

//==============================================================================
void NativeDSPProcessor::CreateEngineObject(const juce::PluginDescription& description, bool mapParameters)
{
    SetDescription(description);
    SetName(description.name);
    if (description.isInstrument)
    {
        // Built-in instruments come from their sound banks, which this build cannot create yet:
        // the processor stays without an engine object and says so.
        NotifyLoadState();
        return;
    }
    EffectMetadata();
    auto created =
        WebEffect::createEffect(SlugOfBuiltInIdentifier(description.fileOrIdentifier), uint32_t(EngineSampleRate()), 2, !offlineRendering);
    if (created == nullptr)
    {
        NotifyLoadState();
        return;
    }
    SetEffect(std::move(created));
    if (mapParameters)
        MapParameters({});
}

bool NativeDSPProcessor::CreateFromIdentifier(const std::string& identifier, bool mapParameters)
{
    juce::PluginDescription description;
    if (!DescribeEffect(identifier, description))
    {
        description = GetDescription();
        description.name = identifier;
        description.descriptiveName = identifier;
        SetDescription(description);
        SetName(identifier);
        ShowInvalidInstrumentNotice(identifier);
        NotifyLoadState();
        return false;
    }
    CreateEngineObject(description, mapParameters);
    return true;
}

void NativeDSPProcessor::CreateEngineTransport(int32_t rate)
{
    clockSource = std::make_shared<ZBClockSource>(GetEngineController(), rate);
    engineTransport = std::make_shared<::Transport>(clockSource);
    if (effect != nullptr)
        effect->setTransport(engineTransport);
    if (synth != nullptr)
        synth->setTransport(engineTransport);
    fedTempo = 0.0;
    fedNumerator = fedDenominator = 0;
    FeedEngineTransport();
}

void NativeDSPProcessor::SetEffect(std::shared_ptr<WebEffect> newEffect)
{
    effect = std::move(newEffect);
    synth.reset();
    auto description = GetDescription();
    description.isInstrument = false;
    SetDescription(description);
    const int32_t rate = effect != nullptr && effect->getSampleRate() > 0 ? int32_t(effect->getSampleRate()) : EngineSampleRate();
    CreateEngineTransport(rate);
    ResetBlockAdaptation();
    NotifyLoadState();
}

void NativeDSPProcessor::SetSynth(std::unique_ptr<MIDISynth> newSynth)
{
    synth = std::move(newSynth);
    effect.reset();
    auto description = GetDescription();
    description.isInstrument = true;
    SetDescription(description);
    if (synth != nullptr && synth->getSampleRate() <= 0)
        synth->init(EngineSampleRate(), 2);
    const int32_t rate = synth != nullptr ? synth->getSampleRate() : EngineSampleRate();
    CreateEngineTransport(rate);
    ResetBlockAdaptation();
    NotifyLoadState();
}

void NativeDSPProcessor::FeedEngineTransport()
{
    if (engineTransport == nullptr)
        return;
    auto* timeManager = GetEngineController()->GetTimeManager();
    if (timeManager == nullptr)
        return;
    const double tempo = timeManager->GetTempoAt(timeManager->GetNowTime());
    if (tempo != fedTempo)
    {
        // Out of the engine's range the old tempo stays.
        (void) engineTransport->setTempo(tempo);
        fedTempo = tempo;
    }
    const auto signature = timeManager->GetFirstTimeSignature();
    const int32_t numerator = signature.GetNumerator();
    const int64_t beat = signature.GetBeatLength(TimeSignature::StandardTicksPerQuarter);
    const int32_t denominator =
        beat > 0 ? int32_t(std::llround(4.0 * TimeSignature::StandardTicksPerQuarter * 1000000.0 / double(beat))) : 4;
    if (numerator != fedNumerator || denominator != fedDenominator)
    {
        (void) engineTransport->setTimeSignature(zb::TimeSignature { numerator, denominator });
        fedNumerator = numerator;
        fedDenominator = denominator;
    }
}

void NativeDSPProcessor::NotifyLoadState()
{
    auto notify = [this] {
        const bool loaded = HasEngineObject();
        GetListeners().CallAll([loaded](IProcessor::Listener& listener) { listener.ProcessorLoadStateChanged(loaded); });
    };
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->isThisTheMessageThread())
    {
        notify();
        return;
    }
    juce::MessageManager::callAsync([token = alive, notify] {
        if (token->load())
            notify();
    });
}

void NativeDSPProcessor::PostInitialise()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->isThisTheMessageThread())
    {
        Initialize();
        return;
    }
    // Initialising registers the processor's timer: the message thread's business.
    juce::MessageManager::callAsync([this, token = alive] {
        if (token->load() && !IsInitialized())
            Initialize();
    });
}

void NativeDSPProcessor::ShowPlaceholderForUnknownObject()
{
    juce::PluginDescription description;
    description.name = "Invalid Plugin";
    description.descriptiveName = "Invalid Plugin";
    description.manufacturerName = "Trelmar";
    description.isInstrument = false;
    SetDescription(description);
    SetName("Invalid Plugin");
    auto placeholder = std::make_shared<PlaceholderEffect>();
    placeholder->init(uint32_t(EngineSampleRate()), 2, !offlineRendering);
    SetEffect(std::move(placeholder));
    PostNotice("Invalid Trelmar Instrument",
               "We detected a Trelmar instrument saved in this project that cannot be recovered and must be "
               "replaced.\n\nRight click on the plugin (\"Invalid Plugin\") in the Track Inspector and click "
               "\"Replace...\" to do so.");
}

//==============================================================================
pz::Result NativeDSPProcessor::SetAudioSetup(const AudioSetup& setup)
{
    if (setup == GetAudioSetup())
        return pz::Result_Success;
    Processor::SetAudioSetup(setup);
    const int32_t rate = EngineSampleRate();
    if (synth != nullptr && synth->getSampleRate() != rate)
        synth->init(rate, 2);
    if (effect != nullptr && int32_t(effect->getSampleRate()) != rate)
    {
        effect->applyPendingChanges();
        effect->init(uint32_t(rate), 2, !offlineRendering);
    }
    if (clockSource != nullptr)
        clockSource->SetSampleRate(rate);
    ResetBlockAdaptation();
    return pz::Result_Success;
}

void NativeDSPProcessor::ResetBlockAdaptation()
{
    const int32_t block = std::max(1, GetAudioSetup().blockSize);
    reblockLatency = IsInstrument() ? 0 : LatencyForBlockSize(block);
    const int capacity = RoundUpToEngineBlock(block) + 2 * EngineBlock;
    inputFifo.Reserve(2, capacity);
    outputFifo.Reserve(2, capacity);
    inputFifo.Clear();
    outputFifo.Clear();
    // The output side starts one latency ahead, so the delay is the same from the first block on.
    outputFifo.WriteSilence(reblockLatency);
    workBuffer.setSize(2, capacity, false, false, true);
    interleaved.reserve(size_t(2 * capacity));
    SetLatency(reblockLatency);
}

void NativeDSPProcessor::SetOfflineRendering(bool offline)
{
    offlineRendering = offline;
    if (effect != nullptr)
        effect->init(uint32_t(EngineSampleRate()), 2, !offline);
    if (synth != nullptr)
        synth->scheduleMIDIEvent(MIDIEvent::makeControlChangeEvent(123, 0), synth->getSampleClock());
}

void NativeDSPProcessor::TransportStart()
{
    DSPProcessor::TransportStart();
    if (engineTransport != nullptr)
        engineTransport->play();
}

void NativeDSPProcessor::TransportStop()
{
    DSPProcessor::TransportStop();
    if (engineTransport != nullptr)
        engineTransport->stop();
}

//==============================================================================
pz::Result NativeDSPProcessor::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if (!HasEngineObject())
        return pz::Result_Success;
    const juce::ScopedNoDenormals noDenormals;
    if ((flags & RenderFlag::Render) == 0)
        return DSPProcessor::Process(times, flags, buffer);

    if (firstRenderPass)
    {
        firstRenderPass = false;
        if (!IsInitialized())
            PostInitialise();
    }
    if (synth != nullptr && !IsBypassed() && !GetMidiBuffer().isEmpty())
        SendMidiToSynth(GetMidiBuffer());
    return DSPProcessor::Process(times, flags, buffer);
}

void NativeDSPProcessor::SendMidiToSynth(const juce::MidiBuffer& midi)
{
    const int64_t clock = synth->getSampleClock();
    MIDIEvent event;
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1 || !ToEngineEvent(metadata.data, metadata.numBytes, event))
            continue;
        synth->scheduleMIDIEvent(event, clock + metadata.samplePosition);
    }
}

pz::Result NativeDSPProcessor::Render(const BufferTimes&, RenderFlags&, juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() == 0)
        return pz::Result_Success;
    const juce::ScopedNoDenormals noDenormals;

    const bool bypassed = IsBypassed();
    const int pending = TakeBypassPending();
    if (pending != -1)
    {
        if (bypassed)
            FlushTail();
        else
            tailFlushing = false;
    }
    if (!HasEngineObject())
        return pz::Result_Success;
    if (bypassed && tailFlushing)
        RunTailFlushStep(n);

    juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), std::min(2, buffer.getNumChannels()), n);
    if (synth != nullptr)
    {
        if (!bypassed)
            RenderInstrument(block);
        return pz::Result_Success;
    }
    RenderEffect(block, bypassed);
    return pz::Result_Success;
}

void NativeDSPProcessor::RunEngine(int frames)
{
    FeedEngineTransport();
    if (clockSource != nullptr)
        clockSource->beginBlock(uint32_t(frames));
    if (synth != nullptr)
        synth->generate(interleaved.data(), frames);
    else if (effect != nullptr)
        effect->process(interleaved.data(), uint32_t(frames));
    if (clockSource != nullptr)
        clockSource->endBlock(frames);
}

void NativeDSPProcessor::RenderInstrument(juce::AudioBuffer<float>& block)
{
    // The synths render any number of frames, so exactly the block is rendered and nothing of
    // the instrument's output is dropped between blocks.
    const int n = block.getNumSamples();
    interleaved.resize(size_t(2 * n));
    RunEngine(n);
    Deinterleave(interleaved.data(), block, n, 2, 0);
}

void NativeDSPProcessor::RenderEffect(juce::AudioBuffer<float>& block, bool bypassed)
{
    const int n = block.getNumSamples();
    if (reblockLatency == 0)
    {
        if (bypassed)
            return;
        const int m = RoundUpToEngineBlock(n);
        interleaved.assign(size_t(2 * m), 0.0f);
        Interleave(block, interleaved.data(), n, 2);
        RunEngine(m);
        Deinterleave(interleaved.data(), block, n, 2, 0);
        return;
    }

    inputFifo.Write(block, 0, n);
    const int m = int(inputFifo.GetNumAvailable() / EngineBlock * EngineBlock);
    if (m > 0)
    {
        if (workBuffer.getNumSamples() < m || workBuffer.getNumChannels() != 2)
            workBuffer.setSize(2, m, false, false, true);
        juce::AudioBuffer<float> work(workBuffer.getArrayOfWritePointers(), 2, m);
        inputFifo.Read(work, m);
        // Bypassed, the dry frames take the same way, so the delay stays the same.
        if (!bypassed)
        {
            interleaved.resize(size_t(2 * m));
            Interleave(work, interleaved.data(), m, 2);
            RunEngine(m);
            Deinterleave(interleaved.data(), work, m, 2, 0);
        }
        outputFifo.Write(work, 0, m);
    }

    const int k = int(std::min<int64_t>(outputFifo.GetNumAvailable(), n));
    // Frames the output side cannot give yet are silence, never the dry input.
    if (k < n)
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.clear(ch, 0, n - k);
    if (k > 0)
        outputFifo.Read(block, k, n - k);
}

void NativeDSPProcessor::FlushTail()
{
    tailFlushing = HasEngineObject();
    tailSilentSamples = 0;
    tailProcessedSamples = 0;
    if (synth != nullptr)
        synth->scheduleMIDIEvent(MIDIEvent::makeControlChangeEvent(123, 0), synth->getSampleClock());
}

void NativeDSPProcessor::RunTailFlushStep(int frames)
{
    // One block of silence per audio pass; what comes out is dropped.
    const int m = RoundUpToEngineBlock(std::max(frames, EngineBlock));
    interleaved.assign(size_t(2 * m), 0.0f);
    if (synth != nullptr)
        synth->generate(interleaved.data(), m);
    else if (effect != nullptr)
        effect->process(interleaved.data(), uint32_t(m));
    float peak = 0.0f;
    for (const float s : interleaved)
        peak = std::max(peak, std::abs(s));
    const int64_t rate = EngineSampleRate();
    tailSilentSamples = peak < TailQuietPeak ? tailSilentSamples + 2 * m : 0;
    tailProcessedSamples += 2 * m;
    if (tailSilentSamples >= 20 * rate || tailProcessedSamples >= 120 * rate)
        tailFlushing = false;
}

//==============================================================================
void NativeDSPProcessor::RemoveEngineParameters()
{
    auto* listener = static_cast<ProcessorAudioThreadParameterListener*>(this);
    parameters.erase(std::remove_if(parameters.begin(), parameters.end(),
                                    [listener](const std::shared_ptr<IProcessorParameter>& parameter) {
                                        if (parameter == nullptr || parameter->getUPID().kind != ParameterKind)
                                            return false;
                                        parameter->removeAudioThreadListener(listener);
                                        return true;
                                    }),
                     parameters.end());
}

void NativeDSPProcessor::AttachParameter(const std::shared_ptr<IProcessorParameter>& parameter)
{
    const UPID id = parameter->getUPID();
    IProcessorParameter* raw = parameter.get();
    parameter->setValueToTextFunction([this, id](double value) { return ValueToText(id, value); });
    parameter->setTextToValueFunction([this, id, raw](const std::string& text) {
        double out = 0.0;
        return TextToValue(id, text, out) == pz::Result_Success ? out : raw->getValue();
    });
    parameter->addAudioThreadListener(static_cast<ProcessorAudioThreadParameterListener*>(this));
}

void NativeDSPProcessor::MapParameters(std::map<std::string, UPID> savedIds)
{
    if (effect == nullptr)
        return;
    RemoveEngineParameters();
    const auto& meta = effect->getMetadataRef();
    const auto& order = meta.displayParamOrder;
    auto idFor = [&](const std::string& slug) {
        const auto saved = savedIds.find(slug);
        if (saved != savedIds.end())
            return saved->second;
        const auto it = std::find(order.begin(), order.end(), slug);
        return NewParameterId(it == order.end() ? 0 : int32_t(it - order.begin()), slug);
    };

    std::vector<UPID> visible;
    auto add = [&](const std::shared_ptr<IProcessorParameter>& parameter, double value, bool isVisible) {
        AttachParameter(parameter);
        parameter->setValue(value, IProcessorParameter::NotifyNone);
        AddParameter(parameter);
        if (isVisible)
        {
            visible.push_back(parameter->getUPID());
            GetAutomation().RegisterParameter(parameter);
        }
    };

    for (const auto& m : meta.floatParams)
    {
        ProcessorParameterInfo info(m.name, m.minVal, m.maxVal, m.defaultVal, (m.maxVal - m.minVal) / 1000.0,
                                    m.displayUnit, m.scale.empty() ? juce::String("lin") : juce::String(m.scale), 0,
                                    m.automatable ? 1 : 0);
        add(std::make_shared<ProcessorParameterDouble>(idFor(m.slug), info), effect->getFloatParamValue(m.slug), m.visible);
    }
    for (const auto& m : meta.enumParams)
    {
        const auto& choices = m.choices;
        auto indexOf = [&choices](const std::string& slug) {
            const auto it = std::find_if(choices.begin(), choices.end(), [&](const EnumChoice& c) { return c.slug == slug; });
            return double(it - choices.begin());
        };
        ProcessorParameterInfo info(m.name, 0.0, double(std::max<size_t>(choices.size(), 1) - 1), indexOf(m.defaultVal),
                                    1.0, "", "lin", 1, m.automatable ? 1 : 0);
        add(std::make_shared<ProcessorParameterInt>(idFor(m.slug), info), indexOf(effect->getEnumParamValue(m.slug)),
            m.visible);
    }
    for (const auto& m : meta.boolParams)
    {
        ProcessorParameterInfo info(m.name, 0.0, 1.0, m.defaultVal ? 1.0 : 0.0, 1.0, "", "lin", 1, m.automatable ? 1 : 0);
        add(std::make_shared<ProcessorParameterBool>(idFor(m.slug), info),
            effect->getBoolParamValue(m.slug) ? 1.0 : 0.0, m.visible);
    }

    std::sort(visible.begin(), visible.end(), UPIDLess);
    if (!visible.empty())
        SetMappedParameterList(std::move(visible));
}

void NativeDSPProcessor::OnAudioThreadParameterValueChanged(const UPID& upid, double value)
{
    const auto parameter = FindParameter(upid, false);
    if (parameter != nullptr)
        ApplyParameterValue(upid, float(parameter->valueToNormalized(value)));
}

void NativeDSPProcessor::ApplyParameterValue(const UPID& upid, float normalised)
{
    const float x = std::clamp(normalised, 0.0f, 1.0f);
    const std::string key = upid.key.toStdString();
    if (synth != nullptr)
    {
        synth->setFloatParamNormValue(key, x);
        return;
    }
    if (effect == nullptr)
        return;
    // The metadata says which kind the slug is; asking the effect for the wrong kind is reported.
    const auto& meta = effect->getMetadataRef();
    if (FindFloat(meta, key) != nullptr)
    {
        auto floatParam = effect->getFloatParam(key);
        if (floatParam == nullptr)
            return;
        // The processor parameter's mapping may differ from the engine's: go through the plain value.
        const auto parameter = FindParameter(upid, false);
        const double plain = parameter != nullptr ? parameter->normalizedToValue(x) : convertFromNormValue(x, floatParam->metaRef());
        floatParam->setNormValue(convertToNormValue(plain, floatParam->metaRef()));
    }
    else if (FindBool(meta, key) != nullptr)
    {
        if (auto boolParam = effect->getBoolParam(key))
            boolParam->set(x != 0.0f);
    }
    else if (const auto* m = FindEnum(meta, key))
    {
        auto enumParam = effect->getEnumParam(key);
        if (enumParam == nullptr || m->choices.empty())
            return;
        const auto index = size_t(double(m->choices.size() - 1) * x);
        if (!m->choices[index].slug.empty())
            enumParam->set(m->choices[index].slug);
    }
}

std::string NativeDSPProcessor::ValueToText(const UPID& upid, double value) const
{
    if (IsInstrument())
        return std::to_string((long long) std::nearbyint(100.0 * value)) + "%";
    if (effect == nullptr)
        return {};
    const auto& meta = effect->getMetadataRef();
    const std::string key = upid.key.toStdString();
    if (const auto* m = FindFloat(meta, key))
    {
        double d = convertToDisplayValue(value, *m);
        if (m->step > 0.0)
            d = std::round(d / m->step) * m->step;
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << d << (m->displayUnit.empty() ? m->unit : m->displayUnit);
        return text.str();
    }
    if (FindBool(meta, key) != nullptr)
        return int64_t(value) != 0 ? "On" : "Off";
    if (const auto* m = FindEnum(meta, key))
    {
        const auto index = int64_t(value);
        return index >= 0 && size_t(index) < m->choices.size() ? m->choices[size_t(index)].name : std::string();
    }
    return {};
}

pz::Result NativeDSPProcessor::TextToValue(const UPID& upid, std::string text, double& out) const
{
    double number = 0.0;
    if (DSPProcessor::TextToValue(upid, text, number) != pz::Result_Success)
        return pz::Result_Error;
    if (IsInstrument())
    {
        out = std::clamp(number / 100.0, 0.0, 1.0);
        return pz::Result_Success;
    }
    if (effect == nullptr)
        return pz::Result_NotFound;
    const auto& meta = effect->getMetadataRef();
    const std::string key = upid.key.toStdString();
    if (const auto* m = FindFloat(meta, key))
    {
        out = convertFromDisplayValue(number, *m);
        return pz::Result_Success;
    }
    if (FindBool(meta, key) != nullptr)
    {
        out = number != 0.0 || std::isnan(number) ? 1.0 : 0.0;
        return pz::Result_Success;
    }
    if (const auto* m = FindEnum(meta, key))
    {
        out = std::clamp(number, 0.0, double(std::max<size_t>(m->choices.size(), 1) - 1));
        return pz::Result_Success;
    }
    return pz::Result_NotFound;
}

pz::Result NativeDSPProcessor::SetParameterValue(double value, const UPID& upid)
{
    const auto parameter = FindParameter(upid, false);
    if (parameter == nullptr)
        return pz::Result_NotFound;
    const double position = parameter->valueToNormalized(value);
    if (position != parameter->getNormalizedValue())
    {
        parameter->setNormalizedValue(position, IProcessorParameter::NotifyAsync);
        ApplyParameterValue(upid, float(position));
    }
    return pz::Result_Success;
}

pz::Result NativeDSPProcessor::SetEnumParameterByChoiceSlug(const std::string& choiceSlug, const UPID& upid)
{
    int index = 0;
    if (GetEnumChoiceIndex(upid.key.toStdString(), choiceSlug, &index) != pz::Result_Success)
        return pz::Result_NotFound;
    return SetParameterValue(double(index), upid);
}

pz::Result NativeDSPProcessor::FindParameterIdByKey(const std::string& key, UPID* out) const
{
    for (const auto& parameter : GetParameters())
        if (parameter != nullptr && parameter->getUPID().kind == ParameterKind && parameter->getUPID().key == juce::String(key))
        {
            if (out != nullptr)
                *out = parameter->getUPID();
            return pz::Result_Success;
        }
    return pz::Result_NotFound;
}

int NativeDSPProcessor::GetParameterType(const std::shared_ptr<IProcessorParameter>& parameter) const
{
    if (parameter == nullptr || effect == nullptr)
        return NotAParameter;
    const auto& meta = effect->getMetadataRef();
    const std::string key = parameter->getUPID().key.toStdString();
    if (FindFloat(meta, key) != nullptr)
        return FloatParameter;
    if (FindBool(meta, key) != nullptr)
        return SwitchParameter;
    if (FindEnum(meta, key) != nullptr)
        return EnumParameter;
    return NotAParameter;
}

pz::Result NativeDSPProcessor::GetEnumChoiceIndex(const std::string& paramSlug, const std::string& choiceSlug, int* out) const
{
    const auto* m = effect != nullptr ? FindEnum(effect->getMetadataRef(), paramSlug) : nullptr;
    if (m == nullptr)
        return pz::Result_NotFound;
    for (size_t i = 0; i < m->choices.size(); ++i)
        if (m->choices[i].slug == choiceSlug)
        {
            if (out != nullptr)
                *out = int(i);
            return pz::Result_Success;
        }
    return pz::Result_NotFound;
}

pz::Result NativeDSPProcessor::GetEnumChoiceSlug(const std::string& paramSlug, int index, std::string* out) const
{
    const auto* m = effect != nullptr ? FindEnum(effect->getMetadataRef(), paramSlug) : nullptr;
    if (m == nullptr)
        return pz::Result_NotFound;
    if (index < 0 || size_t(index) >= m->choices.size())
        return pz::Result_OutOfRange;
    if (out != nullptr)
        *out = m->choices[size_t(index)].slug;
    return pz::Result_Success;
}

bool NativeDSPProcessor::HasAutomatableVisibleParameter() const
{
    for (const auto& id : GetMappedParameters())
        if (const auto parameter = FindParameter(id, true))
            if (parameter->getInfo().isFinal != 0)
                return true;
    return false;
}

//==============================================================================
pz::Result NativeDSPProcessor::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    pz::Result result = pz::Result_Success;
    auto failed = [&result](pz::Result r, int line) { return StopAfter(r, SourcePath, PersistName, line, result); };

    if (version == 0)
    {
        if (failed(ddx.Xfer(GetDSPPersistObject()), __LINE__))
            return result;
        std::string identifier = ddx.IsSaving() ? GetSlug() : std::string();
        if (failed(ddx.Xfer(identifier), __LINE__))
            return result;

        if (ddx.IsSaving())
        {
            if (effect != nullptr)
            {
                std::string state = effectDataToJsonString({ effect->getState() });
                if (failed(ddx.Xfer(state), __LINE__))
                    return result;
            }
            return result;
        }

        if (identifier.empty())
        {
            ShowPlaceholderForUnknownObject();
            return result;
        }
        // The name the user gave the processor came back with the base record; keep it.
        const std::string savedName = GetName();
        CreateFromIdentifier(identifier, false);
        if (HasEngineObject() && !savedName.empty())
            SetName(savedName);
        // Without an effect the state text is of no use; the reader skips to the record's end.
        if (IsInstrument() || effect == nullptr)
            return result;
        std::string state;
        if (failed(ddx.Xfer(state), __LINE__))
            return result;
        const auto records = zb::EffectMetadataManager::jsonToEffectData(state, true);
        if (!records.empty())
            effect->setState(records.front());
        std::map<std::string, UPID> ids;
        for (const auto& id : GetMappedParameters())
            ids.emplace(id.key.toStdString(), id);
        MapParameters(std::move(ids));
        AttachAutomation();
        return result;
    }

    if (version == 1)
    {
        std::string values;
        if (ddx.IsSaving() && IsInstrument() && !pendingInstrumentValues.empty())
        {
            auto object = std::make_unique<juce::DynamicObject>();
            for (const auto& [id, value] : pendingInstrumentValues)
                object->setProperty(juce::Identifier(id), double(value));
            values = juce::JSON::toString(juce::var(object.release()), true, 15).toStdString();
        }
        if (failed(ddx.Xfer(values), __LINE__))
            return result;
        if (!ddx.IsSaving() && !values.empty())
        {
            const auto parsed = juce::JSON::parse(juce::String(values));
            if (auto* object = parsed.getDynamicObject())
            {
                std::map<std::string, float> map;
                for (const auto& property : object->getProperties())
                    map[property.name.toString().toStdString()] = float(double(property.value));
                SetPendingInstrumentValues(std::move(map));
            }
        }
        return result;
    }

    failed(pz::Result_Error, __LINE__);
    return pz::Result_Error;
}
} // namespace pryx
