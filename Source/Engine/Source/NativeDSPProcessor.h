#pragma once

// The processor that hosts one built-in effect or instrument of the audio engine library. It
// adapts the graph's blocks (any length, planar channels, a MIDI buffer) to the engine's
// interleaved stereo processing in blocks of 32 frames, feeds the engine object a clock and a
// transport, shows the engine parameters as processor parameters and keeps its state in "dspb".
#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/ZBClockSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class WebEffect;
class MIDISynth;
class Transport;

namespace pryx
{
class NativeDSPProcessor : public DSPProcessor, public ProcessorAudioThreadParameterListener
{
public:
    static constexpr uint32_t NativeChunkId = pz::UlvoPersist::MakeChunkId("dspb");
    static constexpr int32_t Kind = 11;
    // Frames of one engine block.
    static constexpr int32_t EngineBlock = 32;
    // UPID kind and type of the engine parameters.
    static constexpr int32_t ParameterKind = 11;
    static constexpr int32_t ParameterType = 19;

    // Parameter kinds answered by GetParameterType.
    enum ParameterClass
    {
        NotAParameter = 0,
        FloatParameter = 1,
        SwitchParameter = 2,
        EnumParameter = 3
    };

    explicit NativeDSPProcessor(IEngineController& engine);
    NativeDSPProcessor(IEngineController& engine, const juce::PluginDescription& description);
    NativeDSPProcessor(IEngineController& engine, const std::string& identifier);
    // A new engine object from the source's description; parameter values by position.
    NativeDSPProcessor(const NativeDSPProcessor& source);
    ~NativeDSPProcessor() override;

    // The description of a built-in effect for a slug the effect metadata knows; false otherwise.
    static bool DescribeEffect(const std::string& slug, juce::PluginDescription& description);
    // Frames an effect delays its audio by at a device block size: 0 for whole engine blocks,
    // otherwise the most frames the input side can be left holding between calls.
    static int32_t LatencyForBlockSize(int32_t blockSize);

    // ---- Engine object -----------------------------------------------------------------------
    void CreateEngineObject(const juce::PluginDescription& description, bool mapParameters);
    // False (and the "Invalid Instrument" notice) when the identifier resolves to nothing.
    bool CreateFromIdentifier(const std::string& identifier, bool mapParameters);
    void SetEffect(std::shared_ptr<WebEffect> effect);
    // Takes ownership; the synth must be initialised by the caller or is initialised here.
    void SetSynth(std::unique_ptr<MIDISynth> synth);
    void FeedEngineTransport();
    void NotifyLoadState();
    bool HasEngineObject() const noexcept { return effect != nullptr || synth != nullptr; }
    bool IsInstrument() const noexcept { return GetDescription().isInstrument; }
    std::shared_ptr<WebEffect> GetEffect() const { return effect; }
    MIDISynth* GetSynth() const noexcept { return synth.get(); }
    std::string GetSlug() const;
    std::shared_ptr<ZBClockSource> GetClockSource() const { return clockSource; }
    std::shared_ptr<::Transport> GetEngineTransport() const { return engineTransport; }
    void ShowPlaceholderForUnknownObject();
    // True while a bypassed processor is still running its engine object out on silence.
    bool IsFlushingTail() const noexcept { return tailFlushing; }

    // ---- Parameters ------------------------------------------------------------------------
    // Builds the processor parameters of the effect; savedIds gives the UPID to reuse per slug.
    void MapParameters(std::map<std::string, UPID> savedIds);
    void ApplyParameterValue(const UPID& upid, float normalised);
    pz::Result SetParameterValue(double value, const UPID& upid);
    pz::Result SetEnumParameterByChoiceSlug(const std::string& choiceSlug, const UPID& upid);
    pz::Result FindParameterIdByKey(const std::string& key, UPID* out) const;
    int GetParameterType(const std::shared_ptr<IProcessorParameter>& parameter) const;
    pz::Result GetEnumChoiceIndex(const std::string& paramSlug, const std::string& choiceSlug, int* out) const;
    pz::Result GetEnumChoiceSlug(const std::string& paramSlug, int index, std::string* out) const;
    bool HasAutomatableVisibleParameter() const;
    // Metaparameter values waiting for an instrument.
    void SetPendingInstrumentValues(std::map<std::string, float> values) { pendingInstrumentValues = std::move(values); }
    const std::map<std::string, float>& GetPendingInstrumentValues() const noexcept { return pendingInstrumentValues; }

    // ---- DSPProcessor / Processor -----------------------------------------------------------
    int32_t GetKind() const override { return Kind; }
    pz::Result SetAudioSetup(const AudioSetup& setup) override;
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    // The audio pass.
    pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    bool HasEngine() const override { return HasEngineObject(); }
    void SetOfflineRendering(bool offline) override;
    bool IsValid() const override { return HasEngineObject(); }
    double GetTailLengthSeconds() const override { return 10.0; }
    void SetEngineParameter(const UPID& upid, float normalisedValue) override { ApplyParameterValue(upid, normalisedValue); }
    bool HasFlaggedMappedParameter() const override { return HasAutomatableVisibleParameter(); }
    // Starts running the engine object out on silence, one block per audio pass while bypassed.
    void FlushTail() override;
    std::string ValueToText(const UPID& upid, double value) const override;
    pz::Result TextToValue(const UPID& upid, std::string text, double& out) const override;
    void TransportStart() override;
    void TransportStop() override;

    // The "dspb" chunk (versions 0 and 1).
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &nativePersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        return Persist(version, ddx);
    }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

protected:
    void OnAudioThreadParameterValueChanged(const UPID& upid, double value) override;

private:
    class NativePersist final : public pz::UlvoPersist::UlvoPersistObject<NativePersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::NativeDSPProcessor";
        explicit NativePersist(NativeDSPProcessor& processor) : owner(processor) {}
        uint32_t GetChunkId() override { return NativeChunkId; }
        uint16_t GetMinVersion() override { return 0; }
        uint16_t GetMaxVersion() override { return 1; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.Persist(version, ddx);
        }

    private:
        NativeDSPProcessor& owner;
    };

    void InitialiseDescription();
    void CreateEngineTransport(int32_t rate);
    void RemoveEngineParameters();
    void AttachParameter(const std::shared_ptr<IProcessorParameter>& parameter);
    // Sizes buffers and FIFOs for the set-up's block and primes the output side with the latency.
    void ResetBlockAdaptation();
    void RenderEffect(juce::AudioBuffer<float>& block, bool bypassed);
    void RenderInstrument(juce::AudioBuffer<float>& block);
    // Runs the engine object over `frames` interleaved frames of the interleaved buffer.
    void RunEngine(int frames);
    void RunTailFlushStep(int frames);
    void SendMidiToSynth(const juce::MidiBuffer& midi);
    void PostInitialise();
    int32_t EngineSampleRate() const;

    std::shared_ptr<WebEffect> effect;
    std::unique_ptr<MIDISynth> synth;
    juce::AudioBuffer<float> workBuffer;
    std::vector<float> interleaved;
    SampleFifo inputFifo;
    SampleFifo outputFifo;
    std::map<std::string, float> pendingInstrumentValues;
    std::shared_ptr<ZBClockSource> clockSource;
    std::shared_ptr<::Transport> engineTransport;
    NativePersist nativePersist { *this };

    int32_t reblockLatency = 0;
    bool offlineRendering = false;
    bool firstRenderPass = true;
    bool tailFlushing = false;
    int64_t tailSilentSamples = 0;
    int64_t tailProcessedSamples = 0;
    double fedTempo = 0.0;
    int32_t fedNumerator = 0;
    int32_t fedDenominator = 0;
    // Cleared on destruction; posted work checks it first.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};
} // namespace pryx
