#pragma once

// The base of every processor that transforms audio or MIDI inside a chain (built-in and hosted
// plug-in processors, chains, racks, the latency proxy): the "Bypass", "Module Expand" and
// "Editor Open" switches, the block's MIDI, automation playback before each block, mapped
// parameters, a state text, a note range, a plug-in description, a sample FIFO for re-blocking
// and delay lines, and the "dspp" chunk. Each kind supplies Render and decides what bypassed means.
#include "Engine/Source/AudioBufferHelpers.h"
#include "Engine/Source/Processor.h"
#include "Model/AutomationCollection.h"
#include "Model/UPID.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pryx
{
class ProcessorParameterBool;

class DSPProcessor : public Processor
{
public:
    static constexpr uint32_t DSPChunkId = pz::UlvoPersist::MakeChunkId("dspp");
    // Blocks longer than this are processed in pieces when automation exists.
    static constexpr int SubBlockLength = 256;

    // UPID types of the three switches (kind 5).
    static constexpr int32_t BypassType = 6;
    static constexpr int32_t ModuleExpandType = 21;
    static constexpr int32_t EditorOpenType = 20;

    explicit DSPProcessor(IEngineController& engine);
    DSPProcessor(IEngineController& engine, const juce::PluginDescription& description);
    // The source's description, mapped parameters and automation; bypass and expansion as the
    // source's, the editor closed. Pins, name and chain are the derived copy's business.
    DSPProcessor(const DSPProcessor& source, bool shareChainMembers);
    ~DSPProcessor() override;

    // ---- Operations the kinds supply -------------------------------------------------------
    // One block of the kind's processing. The base renders nothing and answers 2.
    virtual pz::Result Render(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer);
    // Before Render while the transport plays (sample times of the block).
    virtual void OnBlockRange(int64_t start, int64_t end) {}
    virtual bool HasEngine() const { return true; }
    virtual bool IsBypassed() const;
    // Stores the switch (listeners told only on a change) and marks bypass pending in any case.
    virtual void SetBypassed(bool on, int notificationFlags = IProcessorParameter::NotifyAll);
    virtual bool IsModuleExpanded() const;
    virtual void SetModuleExpanded(bool on, int notificationFlags = IProcessorParameter::NotifyAll);
    virtual bool IsEditorOpen() const;
    virtual void SetEditorOpen(bool on, int notificationFlags = IProcessorParameter::NotifyAll);
    virtual std::string GetStateText() const { return stateText; }
    virtual void SetStateText(std::string text);
    virtual bool GetStateData(juce::MemoryBlock& data) { return false; }
    virtual bool SetStateData(const juce::MemoryBlock& data) { return false; }
    // Prepares the kind's engine for an offline render (true) or real-time playback (false).
    virtual void SetOfflineRendering(bool offline) = 0;
    virtual bool IsValid() const = 0;
    virtual double GetTailLengthSeconds() const { return 0.0; }
    virtual void SetEngineParameter(const UPID& upid, float normalisedValue) {}
    // Ignored while mapping is disabled; announce posts the list to the listeners on the message thread.
    virtual void SetMappedParameters(std::vector<UPID> list, bool announce);
    virtual std::shared_ptr<IProcessorParameter> FindMappedParameter(const UPID& upid, bool ignoreDisplayName) const;
    // 9 when no entry has the UPID's kind, type, indices and key; else the entry takes its text.
    virtual pz::Result UpdateMappedParameter(const UPID& upid);
    // Binds every automation to the parameter it is for.
    virtual void AttachAutomation();
    virtual const std::vector<UPID>& GetMappedParameters() const { return mappedParameters; }
    virtual void SetMappedParameterList(std::vector<UPID> list) { mappedParameters = std::move(list); }
    virtual bool HasFlaggedMappedParameter() const { return false; }
    virtual std::pair<uint8_t, uint8_t> GetNoteRange() const { return { lowestNote, highestNote }; }
    // Pushes the kind's in-flight output (its latency's worth) into its sample FIFO.
    virtual void FlushLatency() {}
    // Runs the kind on silence until its tail has died away.
    virtual void FlushTail() {}
    virtual void UpdateTrackProperties(const juce::AudioProcessor::TrackProperties& properties) {}
    // "%.1f".
    virtual std::string ValueToText(const UPID& upid, double value) const;
    // 1 (out unchanged) for a text that is not a number.
    virtual pz::Result TextToValue(const UPID& upid, std::string text, double& out) const;

    // ---- Processor ---------------------------------------------------------------------------
    pz::Result Initialize() override;
    pz::Result Uninitialize() override;
    // The render stage only: meters the input, plays automation while the transport runs, then Render.
    pz::Result Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer) override;
    // Own parameters for UPID kinds 5, 6 and 11; nothing for other kinds.
    std::shared_ptr<IProcessorParameter> FindParameter(const UPID& upid, bool ignoreDisplayName) const override;
    pz::Result AddParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) override;
    pz::Result RemoveParameterListener(const UPID& upid, IProcessorParameter::AsyncListener* listener) override;
    // The start of playback also empties the sample FIFO.
    void TransportStart() override;

    // The "dspp" chunk. Kinds with chunks of their own nest it through GetDSPPersistObject.
    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &dspPersist; }
    pz::Result ObjectPersist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;
    pz::UlvoPersist::UlvoPersistStream* GetDSPPersistObject() noexcept { return &dspPersist; }
    pz::Result PersistDSP(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);

    // ---- Shared helpers ----------------------------------------------------------------------
    SampleFifo& GetSampleFifo();
    bool HasSampleFifo() const noexcept { return sampleFifo != nullptr; }
    // Null until first use.
    const SampleFifo* FindSampleFifo() const noexcept { return sampleFifo.get(); }
    void WriteToSampleFifo(const juce::AudioBuffer<float>& buffer);
    pz::Result ReadFromSampleFifo(juce::AudioBuffer<float>& buffer, int32_t count);
    // Everything the FIFO holds, as one buffer; empty without a FIFO.
    juce::AudioBuffer<float>& DrainSampleFifo();
    void WriteSilenceToSampleFifo(int32_t channels, int32_t samples);
    // Process, in pieces of at most SubBlockLength samples when automation exists, so automation
    // is applied at most that far apart; the MIDI of the block goes to the piece it falls in.
    pz::Result RenderInSubBlocks(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer);
    // Sets every own parameter to its automation's value at the position (micro-ticks), unless
    // the parameter is being edited or its automation records.
    void ApplyAutomation(int64_t position);

    juce::MidiBuffer& GetMidiBuffer() noexcept { return midiBuffer; }
    const juce::PluginDescription& GetDescription() const noexcept { return description; }
    void SetDescription(const juce::PluginDescription& newDescription) { description = newDescription; }
    void SetNoteRange(uint8_t lowest, uint8_t highest)
    {
        lowestNote = lowest;
        highestNote = highest;
    }
    AutomationCollection& GetAutomation() noexcept { return automation; }
    // Consumed by the kind's Render: the last bypass switch request, or -1 when none is pending.
    int TakeBypassPending() noexcept;

    // Parameter assignment: the empty UPID asks for one, any other is the assignment itself.
    static UPID EmptyAssignment() { return UPID::Placeholder(); }
    void RequestAssignment(const UPID& upid);
    void ClearAssignmentRequest() noexcept { assignmentRequested = false; }
    bool IsAssignmentRequested() const noexcept { return assignmentRequested; }
    const UPID& GetAssignedParameter() const noexcept { return assignedParameter; }
    void ResetParameterAssignments() { assignedParameter = EmptyAssignment(); }

    // Disables SetMappedParameters for its lifetime.
    class ScopedMappingDisabled
    {
    public:
        explicit ScopedMappingDisabled(DSPProcessor& processorToUse)
            : processor(processorToUse), previous(processorToUse.mappingEnabled)
        {
            processor.mappingEnabled = false;
        }
        ~ScopedMappingDisabled() { processor.mappingEnabled = previous; }
        ScopedMappingDisabled(const ScopedMappingDisabled&) = delete;
        ScopedMappingDisabled& operator=(const ScopedMappingDisabled&) = delete;

    private:
        DSPProcessor& processor;
        bool previous;
    };

protected:
    std::shared_ptr<ProcessorParameterBool> GetBypassParameter() const { return bypass; }

private:
    static constexpr uint8_t NoBypassPending = 0xFF;

    void CreateSwitches(bool editorOpenDefault);
    void SetSwitch(ProcessorParameterBool& parameter, bool on, int notificationFlags);
    void AddTransportListener();
    void RemoveTransportListener();

    class DSPPersist final : public pz::UlvoPersist::UlvoPersistObject<DSPPersist>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::DSPProcessor";
        explicit DSPPersist(DSPProcessor& processor) : owner(processor) {}
        uint32_t GetChunkId() override { return DSPChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        bool IsUnindexed() override { return true; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.PersistDSP(version, ddx);
        }

    private:
        DSPProcessor& owner;
    };

    std::shared_ptr<ProcessorParameterBool> bypass;
    std::atomic<uint8_t> bypassPending { NoBypassPending };
    uint8_t lowestNote = 36;
    uint8_t highestNote = 60;
    juce::PluginDescription description;
    juce::MidiBuffer midiBuffer;
    juce::MidiBuffer subBlockMidi;
    AutomationChangeMap automationValues;
    DSPPersist dspPersist { *this };
    std::shared_ptr<ProcessorParameterBool> moduleExpanded;
    std::shared_ptr<ProcessorParameterBool> editorOpen;
    std::vector<UPID> mappedParameters;
    std::string stateText;
    std::unique_ptr<SampleFifo> sampleFifo;
    juce::AudioBuffer<float> drainBuffer;
    AutomationCollection automation;
    bool mappingEnabled = true;
    bool assignmentRequested = false;
    UPID assignedParameter = EmptyAssignment();
    bool transportListening = false;
    // Cleared on destruction; a posted announcement checks it before touching the processor.
    std::shared_ptr<bool> lifeToken = std::make_shared<bool>(true);
};
} // namespace pryx
