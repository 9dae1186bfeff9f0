#pragma once

// A meter client and a program of the test's own for level-meter views: the client hands out the
// levels the test sets and records how it was set up; the program answers track, transport and
// recording questions from fields and makes the test's clients.
#include "View/Widgets/CUIVUMeter.h"

#include <memory>
#include <utility>
#include <vector>

namespace pryx::test::meter_support
{
// Levels per channel as the client hands them out: peak, bar, held peak (dB).
struct Triple
{
    float peak, bar, held;
};

class FakeClient final : public IVUMeter
{
public:
    explicit FakeClient(int& liveCount) : live(liveCount) { ++live; }
    ~FakeClient() override { --live; }

    pz::Result SetFlags(int32_t value) override
    {
        flags = value;
        return pz::Result_Success;
    }
    pz::Result GetFlags(int32_t* value) override
    {
        *value = flags;
        return pz::Result_Success;
    }
    pz::Result SetChangeThreshold(float) override { return pz::Result_Success; }
    pz::Result GetChangeThreshold(float*) override { return pz::Result_Success; }
    pz::Result SetHoldTime(int32_t) override { return pz::Result_Success; }
    pz::Result SetHoldDecay(int32_t) override { return pz::Result_Success; }
    pz::Result SetPeakBallistics(uint32_t attack, uint32_t release) override
    {
        peakBallistics = { attack, release };
        return pz::Result_Success;
    }
    pz::Result SetRmsBallistics(uint32_t attack, uint32_t release) override
    {
        barBallistics = { attack, release };
        return pz::Result_Success;
    }
    pz::Result GetFormat(WaveFormat* format) override
    {
        if (channels == 0)
            return pz::Result_Error;
        format->formatTag = WaveFormat::FormatIeeeFloat;
        format->channels = static_cast<uint16_t>(channels);
        return pz::Result_Success;
    }
    pz::Result GetLevels(int32_t count, VUMeterLevel* out) override
    {
        for (int32_t c = 0; c < count; ++c)
            out[c] = { levels[c].peak, levels[c].bar, levels[c].held };
        return pz::Result_Success;
    }
    pz::Result GetAccumulatedLevels(int32_t count, VUMeterLevel* out) override
    {
        for (int32_t c = 0; c < count; ++c)
            out[c] = { held[c], VUMeterNoLevel, VUMeterNoLevel };
        return pz::Result_Success;
    }
    pz::Result GetPeakTime(int64_t*) override { return pz::Result_Success; }
    pz::Result ResetLevels() override { return pz::Result_Success; }
    pz::Result ResetAccumulated() override
    {
        ++accumulatedResets;
        held[0] = held[1] = VUMeterNoLevel;
        return pz::Result_Success;
    }
    pz::Result AddListener(Listener* listener) override
    {
        ++listenerAdds;
        this->listener = listener;
        return pz::Result_Success;
    }
    pz::Result RemoveListener(Listener* listener) override
    {
        if (this->listener == listener)
            this->listener = nullptr;
        return pz::Result_Success;
    }

    int& live;
    int32_t flags = -1;
    std::pair<uint32_t, uint32_t> peakBallistics {}, barBallistics {};
    int channels = 0;
    Triple levels[2] = { { VUMeterNoLevel, VUMeterNoLevel, VUMeterNoLevel }, { VUMeterNoLevel, VUMeterNoLevel, VUMeterNoLevel } };
    float held[2] = { VUMeterNoLevel, VUMeterNoLevel };
    int accumulatedResets = 0;
    int listenerAdds = 0;
    Listener* listener = nullptr;
};

class FakeTimer final : public IPryxTimer
{
public:
    void AddListener(Listener* listener, int32_t periodMs) override { added.emplace_back(listener, periodMs); }
    void RemoveListener(Listener* listener) override { removed.push_back(listener); }
    void RemoveAllListeners() override {}

    std::vector<std::pair<Listener*, int32_t>> added;
    std::vector<Listener*> removed;
};

struct ClientRequest
{
    juce::Uuid owner, processor;
    int kind;
};

class FakeEnvironment final : public View::IMeterEnvironment
{
public:
    std::unique_ptr<IVUMeter> CreateClient(const juce::Uuid& owner, const juce::Uuid& processor, int kind) override
    {
        requests.push_back({ owner, processor, kind });
        if (!makeClients)
            return nullptr;
        auto client = std::make_unique<FakeClient>(liveClients);
        client->channels = clientChannels;
        last = client.get();
        return client;
    }
    IPryxTimer* GetTimer() override { return &timer; }
    Transport* GetTransport() override { return nullptr; }
    pz::Utils::Broadcaster<EControllerHint>* GetControllerHints() override { return nullptr; }
    pz::Utils::Broadcaster<EProjectChangeHint>* GetProjectHints() override { return &project; }
    void AddTrackListener(const juce::Uuid&, pz::Utils::Listener<ETrackChangeHint>* listener) override
    {
        listener->StartListening(&track);
    }
    void RemoveTrackListener(const juce::Uuid&, pz::Utils::Listener<ETrackChangeHint>* listener) override
    {
        listener->StopListening(&track);
    }
    int GetTrackKind(const juce::Uuid& id) override { return id == trackId ? trackKind : -1; }
    bool IsTrackArmed(const juce::Uuid& id) override { return id == trackId && arm->GetValue() > 0.0; }
    bool IsTrackMono(const juce::Uuid&, bool input) override { return input ? monoInput : monoOutput; }
    std::shared_ptr<IProcessorParameter> GetArmParameter(const juce::Uuid& id) override
    {
        return id == trackId ? arm : nullptr;
    }
    juce::Uuid GetCurrentTrack() override { return currentTrack; }
    bool IsTransportActive() override { return transportActive; }
    bool IsRecording() override { return recording; }

    juce::Uuid trackId;
    int trackKind = 1;
    std::shared_ptr<ProcessorParameter> arm =
        std::make_shared<ProcessorParameter>(UPID(1, 3, 0, -1, "arm", "Arm"), "Arm", 0.0);
    bool monoInput = false;
    bool monoOutput = false;
    juce::Uuid currentTrack;
    bool transportActive = false;
    bool recording = false;
    bool makeClients = true;
    int clientChannels = 0;
    int liveClients = 0;
    FakeClient* last = nullptr;
    std::vector<ClientRequest> requests;
    FakeTimer timer;
    pz::Utils::Broadcaster<EProjectChangeHint> project;
    pz::Utils::Broadcaster<ETrackChangeHint> track;
};

} // namespace pryx::test::meter_support
