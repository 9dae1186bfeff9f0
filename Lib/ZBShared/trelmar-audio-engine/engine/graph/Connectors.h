#pragma once

#include "graph/Node.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Passes audio through unchanged.
class AudioConnector : public Node
{
public:
    explicit AudioConnector(int32_t numCh);
    ~AudioConnector() override;
    void process(int32_t numFrames) override;
};

// Passes MIDI events through unchanged.
class MIDIConnector : public Node
{
public:
    MIDIConnector();
    ~MIDIConnector() override;
    void process(int32_t numFrames) override;
};

struct LevelMeterLevels
{
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float recentLeft = 0.0f;
    float recentRight = 0.0f;
};

namespace zb
{
// Peak levels (linear, 1.0 full scale) and a waveform snapshot of the audio passing through; any thread.
class LevelMeter
{
public:
    virtual ~LevelMeter() = default;
    virtual LevelMeterLevels getLevels() = 0;
    virtual void resetHeldLevels() = 0;
    virtual std::vector<float> getWaveform(int32_t numPoints) = 0;
};
} // namespace zb

class LevelMeter : public AudioConnector, public zb::LevelMeter
{
public:
    explicit LevelMeter(int32_t numCh);
    ~LevelMeter() override = default;

    void process(int32_t numFrames) override;
    LevelMeterLevels getLevels() override;
    void resetHeldLevels() override;
    std::vector<float> getWaveform(int32_t numPoints) override;

private:
    // Aligned to its size: the audio thread updates it, so its atomic must be lock-free inline.
    struct alignas(8) LevelPair
    {
        float left = 0.0f;
        float right = 0.0f;
    };
    static void raiseTo(std::atomic<LevelPair>& levels, LevelPair loaded, LevelPair peaks);

    PortSpinLock meterLock;
    std::atomic<LevelPair> heldLevels { LevelPair {} };
    std::atomic<LevelPair> recentLevels { LevelPair {} };
    static_assert(std::atomic<LevelPair>::is_always_lock_free);
};
