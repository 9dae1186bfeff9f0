#pragma once

// The processor that hosts one plug-in instance of another maker (VST2 and VST3 through JUCE's
// format layer, or any juce::AudioProcessor handed to SetInstance). It keeps the instance to one main
// stereo input and output plus an optional side-chain input, feeds it each block's audio and MIDI,
// keeps a latency-aligned dry path while bypassed and runs the instance's tail out on silence,
// one block per audio pass, after bypass is switched on. Its state is the "plug" chunk.
#include "Engine/Source/DSPProcessor.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
class IEditController;
} // namespace Steinberg::Vst

namespace pryx
{
class PluginProcessor : public DSPProcessor, public juce::AudioProcessorListener
{
public:
    static constexpr uint32_t PluginChunkId = pz::UlvoPersist::MakeChunkId("plug");
    static constexpr int32_t Kind = 6;
    // UPID kind and type of a plug-in parameter.
    static constexpr int32_t ParameterKind = 6;
    static constexpr int32_t ParameterType = 19;
    static constexpr double MaxTailSeconds = 60.0;
    // Peak below which a block of the tail counts as quiet (about -48 dB).
    static constexpr float QuietPeak = 0.0039810717f;

    explicit PluginProcessor(IEngineController& engine);
    PluginProcessor(IEngineController& engine, const juce::PluginDescription& description);
    PluginProcessor(const PluginProcessor& source);
    ~PluginProcessor() override;

    // The descriptions LoadSavedPlugin searches (the application's known plug-ins); none by default.
    static void SetKnownPlugins(const juce::KnownPluginList* list);
    static const juce::KnownPluginList* GetKnownPlugins();

    // What the document being opened decides about saved plug-ins, on the message thread: whether
    // one may be instantiated (the safe-mode question), and which ones could not be made. Either
    // may be empty: then every plug-in loads and failures are only kept as missing.
    struct LoadObserver
    {
        std::function<bool(const juce::PluginDescription&)> shouldLoad;
        std::function<void(const juce::PluginDescription&)> loadFailed;
    };
    static void SetLoadObserver(LoadObserver observer);
    static const LoadObserver& GetLoadObserver();

    // ---- Loading ---------------------------------------------------------------------------
    bool LoadPlugin(const juce::PluginDescription& description, bool mapDefaults);
    bool SetInstance(std::unique_ptr<juce::AudioProcessor> newInstance, bool mapDefaults);
    // Finds a known description for the saved identity and loads it; false (and the saved
    // identity kept as the description) when none loads.
    bool LoadSavedPlugin(int uniqueId, std::string pluginName, std::string format);
    juce::AudioProcessor* GetInstance() const noexcept { return instance.get(); }
    bool HasInstance() const noexcept { return instance != nullptr; }
    bool IsHostedInstance() const noexcept { return isHostedInstance; }
    const std::string& GetFormatName() const noexcept { return formatName; }
    int32_t GetPluginUniqueId() const noexcept { return pluginUniqueId; }
    const juce::MemoryBlock& GetSavedState() const noexcept { return savedState; }
    Steinberg::Vst::IComponent* GetVST3Component() const noexcept { return vst3Component; }
    Steinberg::Vst::IEditController* GetVST3Controller() const noexcept { return vst3Controller; }
    AEffect* GetVST2Effect() const noexcept { return vst2Effect; }

    // ---- Buses -----------------------------------------------------------------------------
    // A VST2 plug-in has no buses of its own: JUCE shows all its input pins as one bus. An effect
    // with more input pins than output pins takes its main input on the first pins (as many as it
    // has outputs) and its side-chain on the rest; it then has no side-chain bus, but a side-chain.
    void ResetBusLayout();
    juce::AudioProcessor::Bus* GetSidechainInputBus() const;
    bool HasSidechain() const { return GetSidechainInputBus() != nullptr || pinSidechainChannels > 0; }
    bool IsSidechainEnabled() const;
    void SetSidechainEnabled(bool enable);
    void PrepareInstance();

    // ---- Parameters ------------------------------------------------------------------------
    juce::String GetPluginParameterKey(int index) const;
    int FindPluginParameterIndex(const juce::String& key) const;
    juce::AudioProcessorParameter* FindPluginParameter(const juce::String& key) const;
    bool IsDiscreteParameter(juce::AudioProcessorParameter* parameter) const;
    std::vector<juce::AudioProcessorParameter*> GetAutomatableParameters() const;
    // 0 mapped, 1 no instance, 14 already mapped, 9 no plug-in parameter for the key.
    pz::Result MapToInternalParameter(const UPID& upid, int index, bool looseMatch);
    void MapDefaultParameters(bool all);
    std::shared_ptr<IProcessorParameter> FindMappedPluginParameter(int index) const;
    void ApplyParameterValue(const juce::String& key, double value);

    // ---- DSPProcessor / Processor ----------------------------------------------------------
    int32_t GetKind() const override { return Kind; }
    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    // The audio pass.
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    bool HasEngine() const override { return instance != nullptr; }
    bool IsValid() const override { return instance != nullptr; }
    bool GetStateData(juce::MemoryBlock& data) override;
    bool SetStateData(const juce::MemoryBlock& data) override;
    void SetOfflineRendering(bool offline) override;
    bool IsMono() const;
    double GetTailLengthSeconds() const override;
    void SetEngineParameter(const UPID& upid, float normalisedValue) override;
    // Pushes the instance's in-flight output (its latency) into the bypass delay.
    void FlushLatency() override;
    // Starts running the instance out on silence, one block per audio pass while bypassed.
    void FlushTail() override;
    bool IsFlushingTail() const noexcept { return tailFlushing; }
    void UpdateTrackProperties(const juce::AudioProcessor::TrackProperties& properties) override;
    std::string ValueToText(const UPID& upid, double value) const override;
    pz::Result TextToValue(const UPID& upid, std::string text, double& out) const override;
    void TransportStart() override;

    // ---- juce::AudioProcessorListener -----------------------------------------------------
    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    // ---- The "plug" chunk -------------------------------------------------------------------
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &pluginPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return Persist(version, ddx);
    }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

protected:
    void OnSyncParameterValueChanged(const UPID& upid, double value) override;

private:
    class PluginPersist final : public pz::UlvoPersist::UlvoPersistObject<PluginPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::PluginProcessor";
        explicit PluginPersist(PluginProcessor& processor) : owner(processor) {}
        uint32_t GetChunkId() override { return PluginChunkId; }
        uint16_t GetMinVersion() override { return 0; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override;
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override;
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.Persist(version, ddx);
        }

    private:
        PluginProcessor& owner;
    };

    void ReleaseInstance();
    void ReadClientInterfaces();
    void RestoreParameterMappings();
    void RequestInitialisation();
    int WorkChannels() const;
    void RouteInputs(const juce::AudioBuffer<float>& block);
    // Fills `width` work channels from `dest` with block channels `source` and `source` + 1: a mono
    // target takes their mean, a wider one the pair and silence past it. Answers the next work channel.
    int RouteBusInput(const juce::AudioBuffer<float>& block, int source, int dest, int width);
    void RouteOutputs(juce::AudioBuffer<float>& block);
    void RunTailBlock(int samples);
    void PrimeBypassDelay();
    bool IsVendorWaves() const;

    std::unique_ptr<juce::AudioProcessor> instance;
    bool loadingFromProject = false;
    bool isHostedInstance = true;
    void* audioUnitClient = nullptr;
    Steinberg::Vst::IComponent* vst3Component = nullptr;
    Steinberg::Vst::IEditController* vst3Controller = nullptr;
    AEffect* vst2Effect = nullptr;
    // The side-chain pins of a VST2 effect's single input bus (see ResetBusLayout): the main input
    // takes its first pinMainChannels, the side-chain the pinSidechainChannels after them.
    int pinMainChannels = 0;
    int pinSidechainChannels = 0;
    std::atomic<bool> pinSidechainEnabled { false };
    std::map<int, juce::String> noteNames;
    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> tailBuffer;
    int32_t pluginUniqueId = 0;
    std::string formatName = "Unknown";
    juce::MemoryBlock savedState;
    std::atomic<bool> busChangeInProgress { false };
    juce::MidiBuffer allNotesOff;
    // Tail flush state (audio thread only).
    bool tailFlushing = false;
    int64_t tailRemaining = 0;
    int tailQuietNeeded = 0;
    int tailQuietCount = 0;
    int tailBlocksLeft = 0;
    std::atomic<bool> initialisationPosted { false };
    PluginPersist pluginPersist { *this };
    // Cleared on destruction; posted work checks it first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
} // namespace pryx
