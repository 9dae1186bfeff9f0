#pragma once

// The level meter of one meter point: one or two channel bars on a skewed -66..0 dB scale with a
// peak part, a held-peak line and a clip indicator. The meter client does the measuring and the
// ballistics; the view polls it every 40 ms on the message thread and repaints only on change.
// A track's meter shows the record input by itself while the track is armed.
#include "Controller/ControllerHints.h"
#include "Engine/Source/CVUMeterClient.h"
#include "Engine/Source/ProcessorParameter.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "Time/IPryxTimer.h"
#include "Time/ITransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pryx
{
class Transport;
}

namespace pryx::View
{
// What the meter asks of the program; tests answer it themselves.
class IMeterEnvironment
{
public:
    virtual ~IMeterEnvironment() = default;
    // A new client for the point (kinds 0..9); null when the point has no meter.
    virtual std::unique_ptr<IVUMeter> CreateClient(const juce::Uuid& owner, const juce::Uuid& processor, int kind) = 0;
    virtual IPryxTimer* GetTimer() = 0;
    virtual Transport* GetTransport() = 0;
    virtual pz::Utils::Broadcaster<EControllerHint>* GetControllerHints() = 0;
    // The open document's change hints; null without one.
    virtual pz::Utils::Broadcaster<EProjectChangeHint>* GetProjectHints() = 0;
    virtual void AddTrackListener(const juce::Uuid& track, pz::Utils::Listener<ETrackChangeHint>* listener) = 0;
    virtual void RemoveTrackListener(const juce::Uuid& track, pz::Utils::Listener<ETrackChangeHint>* listener) = 0;
    // -1 for no track.
    virtual int GetTrackKind(const juce::Uuid& track) = 0;
    virtual bool IsTrackArmed(const juce::Uuid& track) = 0;
    // Whether the track's input (or output) channels are one mono channel.
    virtual bool IsTrackMono(const juce::Uuid& track, bool input) = 0;
    virtual std::shared_ptr<IProcessorParameter> GetArmParameter(const juce::Uuid& track) = 0;
    virtual juce::Uuid GetCurrentTrack() = 0;
    // Counting in, playing, or a start pending.
    virtual bool IsTransportActive() = 0;
    // Counting a recording about to start.
    virtual bool IsRecording() = 0;
};

// The program's answers, through the top controller's accessors.
std::shared_ptr<IMeterEnvironment> GetProgramMeterEnvironment();

class CUIVUMeter : public pz::View::PryxComponentT<juce::Component>,
                   public IPryxTimer::Listener,
                   public IVUMeter::Listener,
                   public ITransport::Listener,
                   public pz::Utils::Listener<EControllerHint>,
                   public pz::Utils::Listener<EProjectChangeHint>,
                   public pz::Utils::Listener<ETrackChangeHint>,
                   public IProcessorParameter::AsyncListener
{
public:
    // Meter points.
    static constexpr int PointInput = 0;
    static constexpr int PointPreFader = 1;
    static constexpr int PointPostFader = 2;
    static constexpr int PointRecordInput = 3;
    static constexpr int PointMainInput = 4;
    static constexpr int PointMainPreFader = 5;
    static constexpr int PointMainPostFader = 6;
    static constexpr int PointPluginInput = 7;
    static constexpr int PointPluginPreFader = 8;
    static constexpr int PointPluginPostFader = 9;
    // Keeps the current client and only registers with it again.
    static constexpr int PointKeep = 10;

    static constexpr float MinimumDb = -66.0f;
    static constexpr int TimerPeriodMs = 40;
    static constexpr uint32_t RiseMs = 50;
    static constexpr uint32_t FallMs = 350;

    static constexpr int BarColourId = 3003;
    static constexpr int PeakColourId = 3004;
    static constexpr int ClipColourId = 3007;
    static constexpr int BackgroundColourId = 3009;

    // Layouts 1 and 2 grow to the right, 3 and 4 upwards; 2 joins the bars in one outline.
    static constexpr int LayoutHorizontal = 1;
    static constexpr int LayoutHorizontalJoined = 2;
    static constexpr int LayoutVertical = 3;
    static constexpr int LayoutVerticalJoined = 4;

    // Null owner: the project's main chain. The environment defaults to the program's.
    CUIVUMeter(const juce::Uuid& owner, const juce::Uuid& processor, int meterPoint,
               std::shared_ptr<IMeterEnvironment> environment = {});
    ~CUIVUMeter() override;

    void SetMeterPoint(int kind);
    int GetMeterPoint() const noexcept { return meterPoint; }
    int GetConfiguredMeterPoint() const noexcept { return configuredMeterPoint; }
    void SetConfiguredMeterPoint(int kind) { configuredMeterPoint = kind; }
    bool IsPluginMeterPoint() const noexcept { return meterPoint >= 7 && meterPoint <= 9; }
    void ResetClip();
    void RefreshMeterPoint(bool force);
    void UpdateChannelCount();

    int GetLayout() const noexcept { return layout; }
    void SetLayout(int newLayout);
    int GetChannelCount() const;
    bool IsClipLit(int channel) const;
    // Peak, bar and held peak (dB) as last read for the channel; nothing-levels outside.
    std::array<float, 3> GetShownLevels(int channel) const;
    // The level accumulated since the last reset (dB) that the clip indicator tests.
    float GetHeldPeak(int channel) const;
    IVUMeter* GetClient() const noexcept { return client.get(); }
    bool HasBackground() const noexcept { return drawBackground; }
    void SetBackground(bool on);
    void SetRightClickEnabled(bool on) noexcept { rightClickEnabled = on; }
    void SetRightClickHandler(std::function<void(const juce::MouseEvent&)> handler) { rightClickHandler = std::move(handler); }
    // Called before the bars (flag false) and again clipped to the bars' outline (flag true).
    void SetOverlayPainter(std::function<void(juce::Graphics&, bool)> painter) { overlayPainter = std::move(painter); }
    // How many times a tick found a change; the view repaints on each.
    int GetChangeCount() const noexcept { return changeCount; }

    // The fraction of the meter length a level fills: 0 at -66 dB and below, 1 at 0 dB and above.
    static float LevelToFraction(float dB);

    // IPryxTimer::Listener: reads the client and repaints on change.
    void OnTimer(int id) override;
    // IVUMeter::Listener: any thread.
    void ChannelCountChanged(int32_t channels) override;
    // ITransport::Listener: any thread; the work is posted.
    void TransportStart() override;
    void TransportStop() override;
    void RecordingStart() override;
    void RecordingStop() override;
    // IProcessorParameter::AsyncListener: the owner track's arm switch.
    void onParameterValueChanged(const UPID& upid, double value) override;

    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;
    // Colours are read again from a new look and feel.
    void lookAndFeelChanged() override;
    bool OnMouseDown(const juce::MouseEvent& e) override;

protected:
    juce::String onInit() override;
    void onNotification(const pz::Utils::Notification<EControllerHint>& notification) override;
    void onNotification(const pz::Utils::Notification<EProjectChangeHint>& notification) override;
    void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override;

private:
    void ResizeBuffers();
    void ReadColours();
    void StartArmListening();
    void StopArmListening();
    bool IsCurrentOwnerTrackPlayingWithoutRecording();
    void PostRefresh(bool force);

    std::shared_ptr<IMeterEnvironment> environment;
    mutable std::mutex lock;
    std::vector<float> currentLevels;
    std::vector<float> paintedLevels;
    std::vector<float> heldLevels;
    std::vector<bool> clipBits;
    juce::Uuid ownerId;
    juce::Uuid processorId;
    int meterPoint = PointPostFader;
    int configuredMeterPoint = PointPostFader;
    std::unique_ptr<IVUMeter> client;
    int layout = LayoutVertical;
    int channelCount = 2;
    float clipGap = 3.0f;
    std::shared_ptr<IProcessorParameter> armParameter;
    bool armListening = false;
    juce::NormalisableRange<float> displayRange { MinimumDb, 0.0f, 0.01f, 0.7f, false };
    bool rightClickEnabled = true;
    std::function<void(const juce::MouseEvent&)> rightClickHandler;
    std::function<void(juce::Graphics&, bool)> overlayPainter;
    juce::Colour barColour { 0xffff0000 };
    juce::Colour peakColour { 0xffff0000 };
    juce::Colour clipColour { 0xffff0000 };
    juce::Colour backgroundColour { 0xffff0000 };
    bool drawBackground = true;
    bool timerAdded = false;
    int changeCount = 0;
    pz::Utils::Broadcaster<EProjectChangeHint>* projectHints = nullptr;
    juce::Path outline;
    // Posted work checks this before touching the meter.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
} // namespace pryx::View
