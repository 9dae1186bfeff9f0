#include "Engine/Source/PluginProcessor.h"

#include "Engine/Source/EngineController.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Time/Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pryx
{
namespace
{
const juce::KnownPluginList* knownPlugins = nullptr;
PluginProcessor::LoadObserver loadObserver;

juce::String NewUniqueText()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

// Source pair of a mono or stereo bus; channels beyond the block read as silence.
float ReadChannel(const juce::AudioBuffer<float>& block, int channel, int sample)
{
    return channel < block.getNumChannels() ? block.getSample(channel, sample) : 0.0f;
}
} // namespace

void PluginProcessor::SetKnownPlugins(const juce::KnownPluginList* list)
{
    knownPlugins = list;
}

const juce::KnownPluginList* PluginProcessor::GetKnownPlugins()
{
    return knownPlugins;
}

void PluginProcessor::SetLoadObserver(LoadObserver observer)
{
    loadObserver = std::move(observer);
}

const PluginProcessor::LoadObserver& PluginProcessor::GetLoadObserver()
{
    return loadObserver;
}

PluginProcessor::PluginProcessor(IEngineController& engine) : DSPProcessor(engine)
{
    SetName("Plugin");
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
}

PluginProcessor::PluginProcessor(IEngineController& engine, const juce::PluginDescription& description)
    : PluginProcessor(engine)
{
    LoadPlugin(description, true);
}

PluginProcessor::PluginProcessor(const PluginProcessor& source)
    : DSPProcessor(source, false), savedState(source.savedState)
{
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
    pluginUniqueId = source.pluginUniqueId;
    formatName = source.formatName;
    const auto mapped = source.GetMappedParameters();
    // The source's assignments are mapped again below; defaults only when it had none.
    LoadPlugin(source.GetDescription(), mapped.empty());
    if (instance != nullptr && source.instance != nullptr)
    {
        juce::MemoryBlock state;
        source.instance->getStateInformation(state);
        instance->setStateInformation(state.getData(), int(state.getSize()));
    }
    if (instance == nullptr)
    {
        // The copy of a missing plug-in keeps the source's identity.
        SetDescription(source.GetDescription());
        pluginUniqueId = source.pluginUniqueId;
        formatName = source.formatName;
        return;
    }
    std::vector<UPID> renewed;
    for (auto entry : mapped)
    {
        const int index = FindPluginParameterIndex(entry.key);
        if (index < 0)
            continue;
        entry.displayText = NewUniqueText();
        if (MapToInternalParameter(entry, index, false) == pz::Result_Success)
            renewed.push_back(entry);
    }
    if (!renewed.empty())
        SetMappedParameters(std::move(renewed), false);
    AttachAutomation();
}

PluginProcessor::~PluginProcessor()
{
    *alive = false;
    ReleaseInstance();
    for (const auto& parameter : GetParameters())
        if (parameter != nullptr)
            parameter->removeSyncListener(this);
}

void PluginProcessor::ReleaseInstance()
{
    if (instance == nullptr)
        return;
    instance->removeListener(this);
    instance->releaseResources();
    if (IsInitialized())
        DSPProcessor::Uninitialize();
    instance.reset();
    vst3Component = nullptr;
    vst3Controller = nullptr;
    vst2Effect = nullptr;
    audioUnitClient = nullptr;
    pinMainChannels = 0;
    pinSidechainChannels = 0;
    pinSidechainEnabled.store(false);
}

//==============================================================================
bool PluginProcessor::LoadPlugin(const juce::PluginDescription& description, bool mapDefaults)
{
    SetDescription(description);
    pluginUniqueId = description.uniqueId;
    formatName = description.pluginFormatName.toStdString();
    SetName(description.name);

    const AudioSetup& setup = GetEngineController()->GetAudioSetup();
    if (auto* engine = dynamic_cast<EngineController*>(GetEngineController()))
    {
        auto& formats = engine->GetPluginFormatManager();
        juce::String error = "Error loading plugin.";
        for (auto* format : formats.getFormats())
        {
            if (format->getName() != description.pluginFormatName)
                continue;
            // The error text is neither shown nor logged: a missing plug-in keeps its description.
            if (auto created = format->createInstanceFromDescription(description, setup.sampleRate,
                                                                     setup.blockSize, error))
                SetInstance(std::move(created), mapDefaults);
            break;
        }
    }
    return instance != nullptr;
}

bool PluginProcessor::SetInstance(std::unique_ptr<juce::AudioProcessor> newInstance, bool mapDefaults)
{
    isHostedInstance = dynamic_cast<juce::AudioPluginInstance*>(newInstance.get()) != nullptr;
    SetName(GetDescription().name);
    ReleaseInstance();
    instance = std::move(newInstance);
    if (instance == nullptr)
        return false;
    instance->addListener(this);
    if (mapDefaults)
        MapDefaultParameters(false);
    if (isHostedInstance)
        ReadClientInterfaces();
    ResetBusLayout();
    SetLatency(instance->getLatencySamples());
    return true;
}

void PluginProcessor::ReadClientInterfaces()
{
    auto* hosted = dynamic_cast<juce::AudioPluginInstance*>(instance.get());
    if (hosted == nullptr)
        return;
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        void visitVSTClient(const VSTClient& client) override { effect = client.getAEffectPtr(); }
        void visitAudioUnitClient(const AudioUnitClient& client) override { audioUnit = client.getAudioUnitHandle(); }
        Steinberg::Vst::IComponent* component = nullptr;
        AEffect* effect = nullptr;
        void* audioUnit = nullptr;
    } visitor;
    hosted->getExtensions(visitor);
    // JUCE 7 hands out only the VST3 component; the edit controller stays unknown.
    vst3Component = visitor.component;
    vst2Effect = visitor.effect;
    audioUnitClient = visitor.audioUnit;
}

//==============================================================================
void PluginProcessor::ResetBusLayout()
{
    if (instance == nullptr)
        return;
    instance->enableAllBuses();
    instance->disableNonMainBuses();
    if (auto* sidechain = GetSidechainInputBus())
        sidechain->enable(false);
    const auto stereo = juce::AudioChannelSet::stereo();
    for (bool input : { true, false })
        if (auto* bus = instance->getBus(input, 0))
            if (bus->getCurrentLayout() == juce::AudioChannelSet::mono() && bus->isLayoutSupported(stereo))
                bus->setCurrentLayout(stereo);

    // A VST2 effect's side-chain pins follow its main input pins on its one input bus. Routing that
    // bus as a whole would give it nothing, so the pins are split: the main input gets as many as
    // there are main outputs, the side-chain the rest, off until switched on.
    pinMainChannels = 0;
    pinSidechainChannels = 0;
    pinSidechainEnabled.store(false);
    if (vst2Effect != nullptr && !GetDescription().isInstrument && instance->getBusCount(true) == 1
        && instance->getBusCount(false) >= 1)
    {
        const int inputs = instance->getChannelCountOfBus(true, 0);
        const int outputs = instance->getChannelCountOfBus(false, 0);
        if ((outputs == 1 || outputs == 2) && inputs > outputs)
        {
            pinMainChannels = outputs;
            pinSidechainChannels = inputs - outputs;
        }
    }
    GetSampleFifo().Clear();
}

bool PluginProcessor::IsVendorWaves() const
{
    // The vendor family travels in the description's category text.
    return GetDescription().category == "Waves";
}

juce::AudioProcessor::Bus* PluginProcessor::GetSidechainInputBus() const
{
    if (instance == nullptr || !isHostedInstance)
        return nullptr;
    const int count = instance->getBusCount(true);
    if (GetDescription().isInstrument)
    {
        if (count == 0 || (IsVendorWaves() && audioUnitClient != nullptr && count == 2))
            return nullptr;
        return instance->getBus(true, count - 1);
    }
    return count < 2 ? nullptr : instance->getBus(true, 1);
}

bool PluginProcessor::IsSidechainEnabled() const
{
    if (pinSidechainChannels > 0)
        return pinSidechainEnabled.load();
    auto* bus = GetSidechainInputBus();
    return bus != nullptr && bus->getCurrentLayout().size() > 0;
}

void PluginProcessor::SetSidechainEnabled(bool enable)
{
    // The pins stay connected either way; the audio pass feeds them silence while it is off.
    if (pinSidechainChannels > 0)
    {
        pinSidechainEnabled.store(enable);
        return;
    }
    auto* bus = GetSidechainInputBus();
    if (bus == nullptr)
        return;
    busChangeInProgress.store(true);
    instance->suspendProcessing(true);
    instance->releaseResources();
    bus->enable(enable);
    PrepareInstance();
    instance->suspendProcessing(false);
    busChangeInProgress.store(false);
}

int PluginProcessor::WorkChannels() const
{
    return instance == nullptr ? 0
                               : std::max(instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
}

void PluginProcessor::PrepareInstance()
{
    if (instance == nullptr)
        return;
    const AudioSetup& setup = GetAudioSetup();
    const int channels = WorkChannels();
    workBuffer.setSize(channels, setup.blockSize);
    workBuffer.clear();
    tailBuffer.setSize(channels, setup.blockSize);
    tailBuffer.clear();
    auto& fifo = GetSampleFifo();
    fifo.Clear();
    fifo.SetNumChannels(channels);
    // Room for the latency plus a few blocks, so the audio pass does not grow it.
    fifo.Reserve(channels, int64_t(instance->getLatencySamples()) + 4 * int64_t(std::max(1, setup.blockSize)));
    instance->prepareToPlay(setup.sampleRate, setup.blockSize);
    SetLatency(instance->getLatencySamples());
}

pz::Result PluginProcessor::SetAudioSetup(const AudioSetup& setup)
{
    const AudioSetup& current = GetAudioSetup();
    if (instance == nullptr)
        return Processor::SetAudioSetup(setup);
    if (setup.sampleRate == current.sampleRate && workBuffer.getNumChannels() == WorkChannels()
        && setup.blockSize == workBuffer.getNumSamples())
        return pz::Result_Success;
    const pz::Result result = Processor::SetAudioSetup(setup);
    PrepareInstance();
    return result;
}

pz::Result PluginProcessor::Initialize()
{
    const pz::Result result = DSPProcessor::Initialize();
    if (result == pz::Result_Success)
        PrepareInstance();
    return result;
}

pz::Result PluginProcessor::Uninitialize()
{
    if (instance != nullptr)
        instance->releaseResources();
    return DSPProcessor::Uninitialize();
}

void PluginProcessor::RequestInitialisation()
{
    // Posted once at a time; the message thread initialises (it may allocate and wait).
    if (initialisationPosted.exchange(true))
        return;
    std::weak_ptr<bool> token = alive;
    juce::MessageManager::callAsync([this, token] {
        auto held = token.lock();
        if (held == nullptr || !*held)
            return;
        initialisationPosted.store(false);
        if (IsInitialized())
            return;
        const std::lock_guard lock(GetEngineController()->GetEngineMutex());
        Initialize();
    });
}

//==============================================================================
pz::Result PluginProcessor::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if (instance == nullptr)
        return pz::Result_Success;
    if ((flags & RenderFlag::Render) != 0 && !IsInitialized())
        RequestInitialisation();
    return DSPProcessor::Process(times, flags, buffer);
}

pz::Result PluginProcessor::Render(const BufferTimes&, RenderFlags& flags, juce::AudioBuffer<float>& block)
{
    if ((flags & RenderFlag::Render) == 0 || busChangeInProgress.load() || instance == nullptr)
        return pz::Result_Success;
    // Uninitialised: the buffers are not sized for the set-up yet.
    if (!IsInitialized() || workBuffer.getNumChannels() == 0)
        return pz::Result_Success;
    const juce::ScopedNoDenormals noDenormals;
    // A block longer than the prepared size would make the work buffer grow here.
    const int samples = block.getNumSamples();
    if (samples <= 0 || samples > GetAudioSetup().blockSize)
        return pz::Result_Success;
    // Held for the whole pass, so a side-chain switch on the message thread waits for it to end;
    // never waited for here.
    const juce::ScopedTryLock callbackLock(instance->getCallbackLock());
    if (!callbackLock.isLocked() || busChangeInProgress.load())
        return pz::Result_Success;
    workBuffer.setSize(workBuffer.getNumChannels(), samples, false, false, true);

    const int pending = TakeBypassPending();
    if (pending == 1)
    {
        FlushLatency();
        FlushTail();
    }
    else if (pending == 0)
        tailFlushing = false;

    const bool bypassed = IsBypassed();
    const int latency = instance->getLatencySamples();
    if (bypassed && tailFlushing)
        RunTailBlock(samples);
    if (bypassed && latency <= 0)
    {
        GetMidiBuffer().clear();
        return pz::Result_Success;
    }

    RouteInputs(block);
    auto& fifo = GetSampleFifo();
    if (bypassed)
    {
        // Keep the dry path as late as the plug-in would be.
        if (fifo.GetNumAvailable() < latency)
            fifo.WriteSilence(latency - fifo.GetNumAvailable());
        fifo.Write(workBuffer, 0, samples);
        fifo.Read(workBuffer, samples);
        GetMidiBuffer().clear();
    }
    else
    {
        auto& midi = GetMidiBuffer();
        instance->processBlock(workBuffer, midi);
        const int64_t held = fifo.GetNumAvailable();
        if (held > 0)
            fifo.Read(workBuffer, int(std::min<int64_t>(held, samples)));
        midi.clear();
    }
    RouteOutputs(block);
    return pz::Result_Success;
}

void PluginProcessor::RouteInputs(const juce::AudioBuffer<float>& block)
{
    workBuffer.clear();
    if (instance->isSuspended())
        return;
    if (pinSidechainChannels > 0)
    {
        const int sidechainPin = RouteBusInput(block, 0, 0, pinMainChannels);
        if (pinSidechainEnabled.load(std::memory_order_relaxed))
            RouteBusInput(block, 2, sidechainPin, pinSidechainChannels);
        return;
    }
    const bool wavesInstrument = IsVendorWaves() && audioUnitClient != nullptr && GetDescription().isInstrument;
    int source = 0;
    int dest = 0;
    for (int j = 0; j < instance->getBusCount(true); ++j)
    {
        const int width = instance->getChannelCountOfBus(true, j);
        // Mono and stereo buses only; a bus of any other width copies nothing.
        if ((width == 1 || width == 2) && dest + width <= workBuffer.getNumChannels())
        {
            dest = RouteBusInput(block, source, dest, width);
            source += 2;
        }
        if (wavesInstrument)
            source = 0;
    }
}

int PluginProcessor::RouteBusInput(const juce::AudioBuffer<float>& block, int source, int dest, int width)
{
    const int samples = workBuffer.getNumSamples();
    const int end = std::min(dest + width, workBuffer.getNumChannels());
    if (width == 1 && dest < end)
    {
        auto* out = workBuffer.getWritePointer(dest);
        for (int i = 0; i < samples; ++i)
            out[i] = (ReadChannel(block, source, i) + ReadChannel(block, source + 1, i)) * 0.5f;
    }
    else if (width > 1)
    {
        for (int c = 0; c < 2 && dest + c < end; ++c)
            if (source + c < block.getNumChannels())
                workBuffer.copyFrom(dest + c, 0, block, source + c, 0, samples);
    }
    return dest + width;
}

void PluginProcessor::RouteOutputs(juce::AudioBuffer<float>& block)
{
    const int width = instance->getBusCount(false) > 0 ? instance->getChannelCountOfBus(false, 0) : 0;
    const int samples = workBuffer.getNumSamples();
    if (width == 1)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom(c, 0, workBuffer, 0, 0, samples);
    }
    else if (width >= 2)
    {
        const int count = std::min({ block.getNumChannels(), width, workBuffer.getNumChannels() });
        for (int c = 0; c < count; ++c)
            block.copyFrom(c, 0, workBuffer, c, 0, samples);
    }
}

//==============================================================================
void PluginProcessor::FlushLatency()
{
    if (instance == nullptr || workBuffer.getNumChannels() == 0)
        return;
    int remaining = instance->getLatencySamples();
    const int blockSize = std::max(1, GetAudioSetup().blockSize);
    auto& fifo = GetSampleFifo();
    while (remaining > 0)
    {
        const int n = std::min(blockSize, remaining);
        tailBuffer.setSize(tailBuffer.getNumChannels(), n, false, false, true);
        tailBuffer.clear();
        auto& midi = GetMidiBuffer();
        midi.clear();
        midi.addEvents(allNotesOff, 0, 1, 0);
        instance->processBlock(tailBuffer, midi);
        midi.clear();
        fifo.Write(tailBuffer, 0, n);
        remaining -= n;
    }
}

void PluginProcessor::FlushTail()
{
    if (instance == nullptr)
        return;
    const double rate = GetAudioSetup().sampleRate;
    const int blockSize = std::max(1, GetAudioSetup().blockSize);
    tailRemaining = int64_t(GetTailLengthSeconds() * rate);
    tailQuietNeeded = std::max(1, int(rate * 10.0 / blockSize));
    tailQuietCount = 0;
    tailBlocksLeft = 6 * tailQuietNeeded;
    tailFlushing = true;
}

void PluginProcessor::RunTailBlock(int samples)
{
    // One block of silence per audio pass; the output is discarded.
    tailBuffer.setSize(tailBuffer.getNumChannels(), samples, false, false, true);
    tailBuffer.clear();
    juce::MidiBuffer& midi = GetMidiBuffer();
    midi.clear();
    midi.addEvents(allNotesOff, 0, 1, 0);
    instance->processBlock(tailBuffer, midi);
    midi.clear();
    tailRemaining -= samples;
    float peak = 0.0f;
    for (int c = 0; c < tailBuffer.getNumChannels(); ++c)
        peak = std::max(peak, tailBuffer.getMagnitude(c, 0, samples));
    tailQuietCount = peak < QuietPeak ? tailQuietCount + 1 : 0;
    --tailBlocksLeft;
    if ((tailRemaining <= 0 && tailQuietCount >= tailQuietNeeded) || tailBlocksLeft <= 0)
        tailFlushing = false;
}

void PluginProcessor::PrimeBypassDelay()
{
    auto& fifo = GetSampleFifo();
    fifo.Clear();
    if (instance != nullptr && IsBypassed() && instance->getLatencySamples() > 0)
        fifo.WriteSilence(instance->getLatencySamples());
}

void PluginProcessor::TransportStart()
{
    DSPProcessor::TransportStart();
    PrimeBypassDelay();
}

//==============================================================================
bool PluginProcessor::GetStateData(juce::MemoryBlock& data)
{
    if (instance == nullptr)
        return false;
    instance->getStateInformation(data);
    return true;
}

bool PluginProcessor::SetStateData(const juce::MemoryBlock& data)
{
    if (instance == nullptr)
        return false;
    instance->setStateInformation(data.getData(), int(data.getSize()));
    return true;
}

void PluginProcessor::SetOfflineRendering(bool offline)
{
    if (instance == nullptr)
        return;
    instance->reset();
    instance->setNonRealtime(offline);
}

bool PluginProcessor::IsMono() const
{
    return instance == nullptr || instance->getTotalNumOutputChannels() < 2;
}

double PluginProcessor::GetTailLengthSeconds() const
{
    if (instance == nullptr)
        return 0.0;
    const double tail = instance->getTailLengthSeconds();
    return std::isfinite(tail) ? std::clamp(tail, 0.0, MaxTailSeconds) : MaxTailSeconds;
}

void PluginProcessor::UpdateTrackProperties(const juce::AudioProcessor::TrackProperties& properties)
{
    if (instance != nullptr)
        instance->updateTrackProperties(properties);
}

//==============================================================================
juce::String PluginProcessor::GetPluginParameterKey(int index) const
{
    if (instance != nullptr && isHostedInstance)
    {
        const auto& parameters = instance->getParameters();
        if (index >= 0 && index < parameters.size())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[index]))
                return hosted->getParameterID();
    }
    return juce::String(index);
}

int PluginProcessor::FindPluginParameterIndex(const juce::String& key) const
{
    if (instance == nullptr)
        return -1;
    const auto& parameters = instance->getParameters();
    if (isHostedInstance)
        for (int i = 0; i < parameters.size(); ++i)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]))
                if (hosted->getParameterID() == key)
                    return i;
    if (key.isEmpty() || !key.containsOnly("-0123456789"))
        return -1;
    const int64_t number = key.getLargeIntValue();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()
        || juce::String(number) != key)
        return -1;
    for (auto* parameter : parameters)
        if (parameter->getParameterIndex() == int(number))
            return int(number);
    return -1;
}

juce::AudioProcessorParameter* PluginProcessor::FindPluginParameter(const juce::String& key) const
{
    const int index = FindPluginParameterIndex(key);
    if (index < 0)
        return nullptr;
    for (auto* parameter : instance->getParameters())
        if (parameter->getParameterIndex() == index)
            return parameter;
    return nullptr;
}

bool PluginProcessor::IsDiscreteParameter(juce::AudioProcessorParameter* parameter) const
{
    if (parameter == nullptr)
        return false;
    if (formatName == "VST" || formatName == "VST3")
    {
        const int steps = parameter->getNumSteps();
        return steps != 0 && steps != juce::AudioProcessor::getDefaultNumParameterSteps();
    }
    return parameter->isDiscrete();
}

std::vector<juce::AudioProcessorParameter*> PluginProcessor::GetAutomatableParameters() const
{
    std::vector<juce::AudioProcessorParameter*> result;
    if (instance == nullptr)
        return result;
    for (auto* parameter : instance->getParameters())
        if (parameter->isAutomatable() && parameter->getName(1).isNotEmpty())
            result.push_back(parameter);
    std::stable_sort(result.begin(), result.end(), [](auto* a, auto* b) {
        return a->getParameterIndex() < b->getParameterIndex();
    });
    return result;
}

pz::Result PluginProcessor::MapToInternalParameter(const UPID& upid, int index, bool looseMatch)
{
    if (instance == nullptr)
        return pz::Result_Error;
    if (FindParameter(upid, looseMatch) != nullptr)
        return pz::Result_Duplicate;
    auto* plugin = FindPluginParameter(GetPluginParameterKey(index));
    if (plugin == nullptr)
        return pz::Result_NotFound;

    const double step = plugin->getNumSteps() == 2 ? 1.0 : 0.000001;
    ProcessorParameterInfo info(plugin->getName(32), 0.0, 1.0, plugin->getDefaultValue(), step, plugin->getLabel(),
                                "lin", IsDiscreteParameter(plugin) ? 1 : 0, plugin->isAutomatable() ? 1 : 0);
    auto parameter = std::make_shared<ProcessorParameterDouble>(upid, info);
    double value = plugin->getValue();
    value = std::isnan(value) ? info.defaultValue : std::clamp(value == 0.0 ? 0.0 : value, 0.0, 1.0);
    parameter->setNormalizedValue(value, IProcessorParameter::NotifyNone);

    const std::weak_ptr<bool> token = alive;
    parameter->setValueToTextFunction([this, token, upid](double v) {
        const auto held = token.lock();
        return held != nullptr && *held ? ValueToText(upid, v) : juce::String(v, 1).toStdString();
    });
    parameter->setTextToValueFunction([this, token, upid](const std::string& text) {
        double out = 0.0;
        if (const auto held = token.lock(); held != nullptr && *held)
            TextToValue(upid, text, out);
        return out;
    });
    AddParameter(parameter);
    parameter->addSyncListener(this);
    if (plugin->isAutomatable())
        GetAutomation().RegisterParameter(parameter);
    return pz::Result_Success;
}

void PluginProcessor::MapDefaultParameters(bool all)
{
    const bool everything = all || GetDescription().manufacturerName == "Trelmar";
    std::vector<UPID> list;
    for (auto* parameter : GetAutomatableParameters())
    {
        if (!everything && list.size() >= 8)
            break;
        const int index = parameter->getParameterIndex();
        UPID upid(ParameterKind, ParameterType, 0, 0, GetPluginParameterKey(index), NewUniqueText());
        if (MapToInternalParameter(upid, index, false) == pz::Result_Success)
            list.push_back(upid);
    }
    if (!list.empty())
        SetMappedParameters(std::move(list), false);
}

std::shared_ptr<IProcessorParameter> PluginProcessor::FindMappedPluginParameter(int index) const
{
    if (instance == nullptr)
        return nullptr;
    const UPID upid(ParameterKind, ParameterType, 0, 0, GetPluginParameterKey(index));
    for (const auto& entry : GetMappedParameters())
        if (entry.Equals(upid, true))
            return FindParameter(entry, false);
    return nullptr;
}

void PluginProcessor::ApplyParameterValue(const juce::String& key, double value)
{
    if (auto* plugin = FindPluginParameter(key))
    {
        if (isHostedInstance)
            plugin->setValue(float(value));
        else
            plugin->setValueNotifyingHost(float(value));
    }
}

void PluginProcessor::SetEngineParameter(const UPID& upid, float normalisedValue)
{
    ApplyParameterValue(upid.key, normalisedValue);
}

void PluginProcessor::OnSyncParameterValueChanged(const UPID& upid, double value)
{
    DSPProcessor::OnSyncParameterValueChanged(upid, value);
    if (upid.kind == ParameterKind)
        ApplyParameterValue(upid.key, value);
}

std::string PluginProcessor::ValueToText(const UPID& upid, double value) const
{
    if (auto* plugin = FindPluginParameter(upid.key))
        return (plugin->getText(float(value), 20) + plugin->getLabel()).toStdString();
    return juce::String(value, 1).toStdString();
}

pz::Result PluginProcessor::TextToValue(const UPID& upid, std::string text, double& out) const
{
    if (auto* plugin = FindPluginParameter(upid.key))
    {
        out = plugin->getValueForText(juce::String(text));
        return pz::Result_Success;
    }
    return DSPProcessor::TextToValue(upid, std::move(text), out);
}

void PluginProcessor::audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Only mapped parameters follow the plug-in; learning is the controllers' business.
    if (auto parameter = FindMappedPluginParameter(parameterIndex))
        parameter->setNormalizedValue(std::clamp(double(newValue), 0.0, 1.0), IProcessorParameter::NotifyAsync);
}

void PluginProcessor::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged && instance != nullptr)
        SetLatency(instance->getLatencySamples());
}
} // namespace pryx
