#pragma once

// One view's reader of a meter server: turns the server's frames into dB with ballistics and a
// falling peak hold, and keeps the levels accumulated since its last reset. Polled from the
// message thread with single lock attempts: a busy lock leaves the caller's values as they were.
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/IDeviceManager.h"

#include <functional>

namespace pryx
{
class IVUMeter
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ChannelCountChanged(int32_t channels) = 0;
    };

    virtual ~IVUMeter() = default;
    // Bits of CVUMeterServer::FlagPeak, FlagRms, FlagHold; 0 switches the client off.
    virtual pz::Result SetFlags(int32_t flags) = 0;
    virtual pz::Result GetFlags(int32_t* flags) = 0;
    // -1e30 makes every change show.
    virtual pz::Result SetChangeThreshold(float dB) = 0;
    virtual pz::Result GetChangeThreshold(float* dB) = 0;
    virtual pz::Result SetHoldTime(int32_t ms) = 0;
    virtual pz::Result SetHoldDecay(int32_t msPerDb) = 0;
    // Time for 90 % of a step.
    virtual pz::Result SetPeakBallistics(uint32_t attackMs, uint32_t releaseMs) = 0;
    virtual pz::Result SetRmsBallistics(uint32_t attackMs, uint32_t releaseMs) = 0;
    virtual pz::Result GetFormat(WaveFormat* format) = 0;
    virtual pz::Result GetLevels(int32_t count, VUMeterLevel* out) = 0;
    virtual pz::Result GetAccumulatedLevels(int32_t count, VUMeterLevel* out) = 0;
    // Frame time (100-ns units) at which the accumulated peak last rose; 13 when none.
    virtual pz::Result GetPeakTime(int64_t* time) = 0;
    virtual pz::Result ResetLevels() = 0;
    virtual pz::Result ResetAccumulated() = 0;
    virtual pz::Result AddListener(Listener* listener) = 0;
    virtual pz::Result RemoveListener(Listener* listener) = 0;
};

struct VUMeterBallistics
{
    float rmsState = -144.0f;
    float peakState = -144.0f;
    uint32_t time = 0;
    bool peakMoving = false;
    bool rmsMoving = false;
};

struct VUMeterHold
{
    float value = VUMeterNoLevel;
    uint32_t time = 0;
};

class CVUMeterClient final : public IVUMeter, public IDeviceManager::Listener
{
public:
    // Made by CVUMeterServer::CreateClient.
    explicit CVUMeterClient(CVUMeterServer* server);
    ~CVUMeterClient() override;
    CVUMeterClient(const CVUMeterClient&) = delete;
    CVUMeterClient& operator=(const CVUMeterClient&) = delete;

    // IVUMeter
    pz::Result SetFlags(int32_t flags) override;
    pz::Result GetFlags(int32_t* flags) override;
    pz::Result SetChangeThreshold(float dB) override;
    pz::Result GetChangeThreshold(float* dB) override;
    pz::Result SetHoldTime(int32_t ms) override;
    pz::Result SetHoldDecay(int32_t msPerDb) override;
    pz::Result SetPeakBallistics(uint32_t attackMs, uint32_t releaseMs) override;
    pz::Result SetRmsBallistics(uint32_t attackMs, uint32_t releaseMs) override;
    pz::Result GetFormat(WaveFormat* format) override;
    pz::Result GetLevels(int32_t count, VUMeterLevel* out) override;
    pz::Result GetAccumulatedLevels(int32_t count, VUMeterLevel* out) override;
    pz::Result GetPeakTime(int64_t* time) override;
    pz::Result ResetLevels() override;
    pz::Result ResetAccumulated() override;
    pz::Result AddListener(IVUMeter::Listener* listener) override;
    pz::Result RemoveListener(IVUMeter::Listener* listener) override;

    // IDeviceManager::Listener: a device start or stop clears the display.
    void OnAudioDeviceAboutToStart(IDeviceManager*) override;
    void OnAudioDeviceStopped(IDeviceManager*) override;

    pz::Result SetFormat(const WaveFormat* format);
    pz::Result AllocateChannels();
    pz::Result ReleaseChannels();

    CVUMeterServer* GetServer() const noexcept { return server.load(); }
    int32_t GetNumChannels() const noexcept { return channelCount.load(); }
    int64_t GetAccumulatedFrameCount() const noexcept { return accumulatedFrames.load(); }

    // The display clock in milliseconds since the client was made; tests replace it.
    void SetDisplayClock(std::function<uint32_t()> clock);

private:
    friend class CVUMeterServer;

    uint32_t Now() const;
    void BallisticsStep(int k, uint32_t now, VUMeterLevel& level);
    void HoldStep(int k, uint32_t now, VUMeterLevel& level);

    std::vector<IVUMeter::Listener*> listeners;
    mutable std::recursive_mutex lock;
    WaveFormat format;
    std::atomic<CVUMeterServer*> server { nullptr };
    std::atomic<int32_t> flags { 0 };
    float changeThreshold = 0.0f;
    std::atomic<int64_t> accumulatedFrames { 0 };
    int32_t holdDecay = 40;
    uint32_t holdTime = 750;
    int32_t holdCutOff = 40 * 144;
    int64_t creationTime = 0;
    float rmsAttack = 0.0f;
    float rmsRelease = 0.0f;
    float peakAttack = 0.0f;
    float peakRelease = 0.0f;
    std::atomic<int32_t> channelCount { 0 };
    std::vector<VUMeterLevel> raw;
    std::vector<VUMeterLevel> displayed;
    std::vector<VUMeterLevel> accumulated;
    std::vector<VUMeterLevel> accumulatedOutput;
    std::atomic<int64_t> peakTime { -1 };
    std::vector<VUMeterLevel> pendingPeaks;
    int64_t lastReadTime = -1;
    std::vector<VUMeterBallistics> ballistics;
    std::vector<VUMeterHold> holds;
    std::function<uint32_t()> displayClock;
};
} // namespace pryx
