#pragma once

// Where a pin's signal goes: another strip by Uuid, a hardware output by index or by name, on
// which channel, and whether it is folded to mono. Send pins and the input pins they feed carry
// a second Uuid. Persisted as "rout".
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace pryx
{
class IRoutingInfo
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The destination changed.
        virtual void onRoutingChanged(IRoutingInfo*) {}
        // The output channel or the mono switch changed.
        virtual void onRoutingOptionChanged(IRoutingInfo*) {}
        virtual void onRoutingRemoved(IRoutingInfo*) {}
    };

    virtual ~IRoutingInfo() = default;

    virtual void SetDestinationId(const juce::Uuid& id) = 0;
    virtual void SetDestinationName(const std::string& name) = 0;
    virtual void SetDestinationIndex(int index) = 0;
    // -1 unless the destination is an index.
    virtual int GetDestinationIndex() const = 0;
    // Empty unless the destination is a name.
    virtual std::string GetDestinationName() const = 0;
    // The null Uuid unless the destination is a Uuid.
    virtual const juce::Uuid& GetDestinationId() const = 0;
    virtual bool IsIdDestination() const = 0;
    virtual bool IsIndexDestination() const = 0;
    virtual bool IsNameDestination() const = 0;
    virtual void SetOutputChannel(int channel) = 0;
    virtual int GetOutputChannel() const = 0;
    virtual void SetMono(bool mono) = 0;
    virtual bool IsMono() const = 0;
    virtual void SetRuntimeKey(int64_t key) = 0;
    virtual int64_t GetRuntimeKey() const = 0;
    virtual void SetSecondaryIndex(int index) = 0;
    virtual int GetSecondaryIndex() const = 0;
    virtual void SetSecondaryId(const juce::Uuid& id) = 0;
    virtual const juce::Uuid& GetSecondaryId() const = 0;
    virtual void NotifyRoutingChanged() = 0;
    virtual void AddListener(Listener* listener) = 0;
    virtual void RemoveListener(Listener* listener) = 0;
};

class RoutingInfo final : public IRoutingInfo, public pz::UlvoPersist::UlvoPersistObject<RoutingInfo>
{
public:
    static constexpr const char* PersistClassName = "pryx::RoutingInfo";
    static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("rout");

    enum DestinationKind : int32_t
    {
        IdDestination = 0,
        IndexDestination = 1,
        NameDestination = 2,
    };

    RoutingInfo() = default;
    // Copies the values; the copy has no listeners.
    RoutingInfo(const RoutingInfo& other);
    // Takes the other's values through the setters, so this one's listeners hear of the changes.
    RoutingInfo& operator=(const RoutingInfo& other);
    ~RoutingInfo() override = default;

    void SetDestinationId(const juce::Uuid& id) override;
    void SetDestinationName(const std::string& name) override;
    void SetDestinationIndex(int index) override;
    int GetDestinationIndex() const override { return kind == IndexDestination ? destinationIndex : -1; }
    std::string GetDestinationName() const override { return kind == NameDestination ? destinationName : std::string(); }
    const juce::Uuid& GetDestinationId() const override;
    bool IsIdDestination() const override { return kind == IdDestination; }
    bool IsIndexDestination() const override { return kind == IndexDestination; }
    bool IsNameDestination() const override { return kind == NameDestination; }
    void SetOutputChannel(int channel) override;
    int GetOutputChannel() const override { return outputChannel; }
    void SetMono(bool isMono) override;
    bool IsMono() const override { return mono; }
    void SetRuntimeKey(int64_t key) override { runtimeKey = key; }
    int64_t GetRuntimeKey() const override { return runtimeKey; }
    void SetSecondaryIndex(int index) override { secondaryIndex = index; }
    int GetSecondaryIndex() const override { return secondaryIndex; }
    void SetSecondaryId(const juce::Uuid& id) override { secondaryId = id; }
    const juce::Uuid& GetSecondaryId() const override { return secondaryId; }
    void NotifyRoutingChanged() override;
    void AddListener(Listener* listener) override { listeners.add(listener); }
    void RemoveListener(Listener* listener) override { listeners.remove(listener); }

    // The names the track model uses: the target strip's Uuid, the target's processor id (kept
    // at run time only), the channel on the target and the target's input pin.
    const juce::Uuid& GetTargetId() const { return GetDestinationId(); }
    void SetTargetId(const juce::Uuid& id) { SetDestinationId(id); }
    bool HasTargetId() const { return !GetDestinationId().isNull(); }
    int64_t GetTargetProcessorId() const noexcept { return runtimeKey; }
    void SetTargetProcessorId(int64_t id) noexcept { runtimeKey = id; }
    int32_t GetChannel() const noexcept { return outputChannel; }
    void SetChannel(int32_t channel) { SetOutputChannel(channel); }
    int32_t GetTargetInputPin() const noexcept { return secondaryIndex; }
    void SetTargetInputPin(int32_t pin) noexcept { secondaryIndex = pin; }
    const juce::Uuid& GetSendId() const noexcept { return secondaryId; }

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 1; }
    uint16_t GetMinVersion() override { return 0; }
    bool IsUnindexed() override { return true; }
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

private:
    int32_t kind = IdDestination;
    juce::Uuid destinationId = juce::Uuid::null();
    int32_t destinationIndex = -1;
    std::string destinationName;
    int64_t runtimeKey = -1;
    int32_t secondaryIndex = -1;
    int32_t outputChannel = 0;
    bool mono = false;
    juce::ListenerList<Listener> listeners;
    juce::Uuid secondaryId = juce::Uuid::null();
};
} // namespace pryx
