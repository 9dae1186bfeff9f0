#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace pryx
{
// Where a pin's signal goes (output pins) or comes from (input pins).
class RoutingInfo
{
public:
    const juce::Uuid& GetTargetId() const noexcept { return targetId; }
    void SetTargetId(const juce::Uuid& id) { targetId = id; }
    bool HasTargetId() const noexcept { return !targetId.isNull(); }
    int64_t GetTargetProcessorId() const noexcept { return targetProcessorId; }
    void SetTargetProcessorId(int64_t id) noexcept { targetProcessorId = id; }
    int32_t GetChannel() const noexcept { return channel; }
    void SetChannel(int32_t value) noexcept { channel = value; }
    bool IsMono() const noexcept { return mono; }
    void SetMono(bool value) noexcept { mono = value; }
    int32_t GetTargetInputPin() const noexcept { return targetInputPin; }
    void SetTargetInputPin(int32_t pin) noexcept { targetInputPin = pin; }
    const juce::Uuid& GetSendId() const noexcept { return sendId; }

private:
    juce::Uuid targetId = juce::Uuid::null();
    int64_t targetProcessorId = -1;
    int32_t channel = 0;
    bool mono = false;
    int32_t targetInputPin = 0;
    juce::Uuid sendId = juce::Uuid::null();
};
} // namespace pryx
