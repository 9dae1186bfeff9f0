#pragma once

// The clip of an instrument track: its material is a shared MIDI event collection timed in
// micro-ticks of data time. Persisted as chunk "mclp"; exchanged with other programs as a
// Standard MIDI File, whose writer also gives the clip's content digest.
#include "Model/AutomationCollection.h"
#include "Model/MediaClip.h"
#include "Model/MidiControllerTable.h"
#include "Model/MidiEventCollection.h"
#include "Model/UPID.h"
#include "PryxPersistObject.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
// The message of one controller value: pitch bend (controller -2), channel pressure (-1) or a
// control change (0..127); anything else gives the two bytes F0 F7. Channel is 1..16, clamped.
juce::MidiMessage MakeControllerMessage(const UPID& upid, int32_t channel, int32_t value);

class MidiClip : public MediaClip, public pz::Utils::Listener<EClipChangeHint>
{
public:
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("mclp");
    static constexpr const char* PersistClassName = "pryx::MidiClip";

    // Bounds on what an imported file may hold; larger files are refused, not truncated.
    static constexpr int64_t MaxMidiFileBytes = 4 * 1024 * 1024;
    static constexpr int MaxMidiFileEvents = 500000;
    // The latest file tick an event may have, read or written: every delta time then fits the
    // four bytes a variable-length quantity may take, and their sum a signed 32-bit integer.
    static constexpr double MaxMidiFileTick = 0x0FFFFFFF;

    // No event collection until one is loaded, imported or set.
    MidiClip();
    // The caller need not have matched the sequence's note pairs.
    explicit MidiClip(const juce::MidiMessageSequence& sequence);
    // Copies of the other clip's events; not initialised.
    MidiClip(const MidiClip& other);
    MidiClip& operator=(const MidiClip&) = delete;
    ~MidiClip() override;

    pz::UlvoPersist::UlvoPersistStream* GetPersistObject() override { return &midiPersistAdapter; }
    pz::Result PersistMidiClip(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx);
    pz::Result OnMidiClipPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx);

    void Initialize() override;
    void Uninitialize() override;
    int GetClipType() const override { return ClipType_Midi; }
    void OnIdChanged() override;
    juce::String GetAssetMD5() const override;
    void OnTimeManagerChanged() override;
    // Without a data length the region covers the events, rounded up to whole bars (one bar for an
    // empty clip); without an end it ends where its data does.
    int AddRegion(const Time& position, const Time& dataStart, const Time& dataLength, const Time& end) override;

    // Safe against a render taking its own reference at the same time.
    std::shared_ptr<MidiEventCollection> GetEventCollection() const { return eventCollection.load(); }
    // Nothing else changes and nothing is broadcast.
    void SetEventCollection(std::shared_ptr<MidiEventCollection> collection) { eventCollection.store(std::move(collection)); }

    int32_t GetChannel() const noexcept { return channel; }
    void SetChannel(int32_t newChannel) noexcept { channel = juce::jlimit(1, 16, newChannel); }
    double GetTicksPerQuarter() const noexcept { return ticksPerQuarter; }

    // MIDI controller automation: one parameter per controller of the controller table, made on
    // first use and registered with the clip's automation collection.
    std::shared_ptr<IProcessorParameter> GetControllerParameter(const UPID& upid) override;
    std::shared_ptr<Automation> GetAutomation(const UPID& upid) override;
    pz::Result UpdateAutomation(const Automation& automation) override;
    // The controller automations for kind 2; null for any other kind.
    AutomationCollection* GetAutomationCollection(int kind) override;
    pz::Result AddAutomation(const Automation& automation) override;
    pz::Result AddAutomationForParameter(std::shared_ptr<IProcessorParameter> parameter) override;
    pz::Result RemoveAutomation(const UPID& upid) override;
    void RebindAutomationParameters();
    // Appends every automation node as a controller message on the clip's channel, at file ticks.
    void AddControllerAutomationToSequence(juce::MidiMessageSequence& sequence) const;

    // Every message time t becomes (t - m) x factor + m + offset, or with `reverse`
    // (t - offset - m) x factor + m, where m is the pivot or else region 0's data start. Region 0's
    // data length is scaled by the factor.
    void StretchEvents(double factor, double offset, std::optional<int64_t> pivot, bool reverse);

    // The events as heard over region 0 (loop passes unrolled), as plain events timed from the
    // render start.
    MidiEventList GetLoopedEvents() const;
    // Replaces the events by GetLoopedEvents and makes region 0 a plain region over them.
    void ConsolidateLoop();
    // The controller table, with the identifiers of the parameters this clip has made.
    std::vector<MidiControllerDescriptor> GetControllerDescriptors() const;

    // Standard MIDI File exchange. A refused file (missing, unreadable, frame-based, truncated, too
    // large, an event past MaxMidiFileTick) leaves the clip as it was and gives an error result.
    // End-of-Track events mark where a track stops; they never become events of the clip.
    pz::Result ImportMidiFile(const juce::String& path);
    // One track ended by one End-of-Track event. A clip with an event outside 0..MaxMidiFileTick
    // at its resolution is refused: false, and nothing is written.
    bool ExportMidiFile(const juce::String& path) const;

private:
    class PersistAdapter final : public pz::UlvoPersist::UlvoPersistObject<PersistAdapter>
    {
    public:
        static constexpr const char* PersistClassName = "pryx::MidiClip";
        explicit PersistAdapter(MidiClip& clip) : owner(clip) {}
        uint32_t GetChunkId() override { return MidiClip::ChunkId; }
        uint16_t GetMaxVersion() override { return 0; }
        uint16_t GetMinVersion() override { return 0; }
        bool IsUnindexed() override { return false; }
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
        {
            return owner.PersistMidiClip(version, ddx);
        }
        pz::Result OnPersistEnd(pz::UlvoPersist::UlvoPersistDDX& ddx) override { return owner.OnMidiClipPersistEnd(ddx); }

    private:
        MidiClip& owner;
    };

    using SelfListener = pz::Utils::Listener<EClipChangeHint>;
    void onNotification(const pz::Utils::Notification<EClipChangeHint>& notification) override;
    using MediaClip::onNotification;
    void SetSourceLengthFromEvents();
    // The events as a sequence at `resolution` ticks per quarter; empty without a collection.
    bool EventsAsSequence(double resolution, juce::MidiMessageSequence& sequence) const;

    // Takes the controller messages out of the sequence into automations, one per controller.
    std::vector<std::shared_ptr<Automation>> TakeControllerMessages(juce::MidiMessageSequence& sequence);

    PersistAdapter midiPersistAdapter { *this };
    int32_t channel = 1;
    std::atomic<std::shared_ptr<MidiEventCollection>> eventCollection;
    std::vector<std::shared_ptr<IProcessorParameter>> controllerParameters;
    std::unique_ptr<AutomationCollection> automationCollection = std::make_unique<AutomationCollection>();
    double ticksPerQuarter = 960.0;
    bool listeningToSelf = false;
};
} // namespace pryx
