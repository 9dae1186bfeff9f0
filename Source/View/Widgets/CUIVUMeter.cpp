#include "View/Widgets/CUIVUMeter.h"

#include "Controller/ModelController.h"
#include "Controller/PlaybackController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Controller/ViewController.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/RoutingInfo.h"
#include "Time/Transport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pryx::View
{
namespace
{
constexpr int LevelsPerChannel = 3;
constexpr int TrackKindAudio = 1;
constexpr int TrackKindFolder = 4;
constexpr int TrackKindBus = 8;

class ProgramMeterEnvironment final : public IMeterEnvironment
{
public:
    std::unique_ptr<IVUMeter> CreateClient(const juce::Uuid& owner, const juce::Uuid& processor, int kind) override
    {
        auto* views = GetViewController();
        if (views == nullptr || kind < 0 || kind > 9)
            return nullptr;
        CVUMeterClient* made = nullptr;
        pz::Result result = pz::Result_NotFound;
        if (kind >= 7)
            result = views->AddProcessorMeterClient(owner, processor, kind, &made);
        else if (!owner.isNull())
            result = kind <= 3 ? views->AddTrackMeterClient(owner, kind, &made) : pz::Result_NotFound;
        else
            // The main chain has no record input; its points 4..6 are its points 0..2.
            result = kind == 3 ? pz::Result_NotFound : views->AddMasterMeterClient(kind % 4, &made);
        return result == pz::Result_Success ? std::unique_ptr<IVUMeter>(made) : nullptr;
    }

    IPryxTimer* GetTimer() override
    {
        auto* engine = GetEngineController();
        return engine != nullptr ? engine->GetTimer() : nullptr;
    }

    Transport* GetTransport() override { return pryx::GetTransport(); }

    pz::Utils::Broadcaster<EControllerHint>* GetControllerHints() override { return GetPryxController(); }

    pz::Utils::Broadcaster<EProjectChangeHint>* GetProjectHints() override
    {
        auto* model = GetModelController();
        return model != nullptr ? model->GetProject() : nullptr;
    }

    void AddTrackListener(const juce::Uuid& track, pz::Utils::Listener<ETrackChangeHint>* listener) override
    {
        if (auto* tracks = GetTrackController())
            tracks->AddTrackListener(track, listener);
    }

    void RemoveTrackListener(const juce::Uuid& track, pz::Utils::Listener<ETrackChangeHint>* listener) override
    {
        if (auto* tracks = GetTrackController())
            tracks->RemoveTrackListener(track, listener);
    }

    int GetTrackKind(const juce::Uuid& track) override
    {
        auto* tracks = GetTrackController();
        const auto found = tracks != nullptr ? tracks->GetTrack(track) : nullptr;
        return found != nullptr ? found->GetType() : -1;
    }

    bool IsTrackArmed(const juce::Uuid& track) override
    {
        auto* tracks = GetTrackController();
        return tracks != nullptr && tracks->IsTrackArmed(track);
    }

    bool IsTrackMono(const juce::Uuid& track, bool input) override
    {
        auto* tracks = GetTrackController();
        const auto route = tracks != nullptr ? tracks->GetTrackRoutingInfo(track, input) : nullptr;
        return route != nullptr && route->IsMono();
    }

    std::shared_ptr<IProcessorParameter> GetArmParameter(const juce::Uuid& track) override
    {
        auto* tracks = GetTrackController();
        return tracks != nullptr ? tracks->GetTrackArmParameter(track) : nullptr;
    }

    juce::Uuid GetCurrentTrack() override
    {
        auto* tracks = GetTrackController();
        return tracks != nullptr ? tracks->GetCurrentTrack() : juce::Uuid::null();
    }

    bool IsTransportActive() override
    {
        auto* transport = pryx::GetTransport();
        if (transport == nullptr)
            return false;
        const auto state = transport->GetState();
        return state == ITransport::CountingIn || state == ITransport::Playing || transport->IsStartPending();
    }

    bool IsRecording() override
    {
        auto* playback = GetPlaybackController();
        return playback != nullptr && playback->IsRecording(true);
    }
};

juce::Colour ColourOrRed(juce::LookAndFeel& lookAndFeel, int id)
{
    return lookAndFeel.isColourSpecified(id) ? lookAndFeel.findColour(id) : juce::Colour(0xffff0000);
}
} // namespace

std::shared_ptr<IMeterEnvironment> GetProgramMeterEnvironment()
{
    static const auto shared = std::make_shared<ProgramMeterEnvironment>();
    return shared;
}

CUIVUMeter::CUIVUMeter(const juce::Uuid& owner, const juce::Uuid& processor, int kind,
                       std::shared_ptr<IMeterEnvironment> env)
    : pz::Utils::Listener<EControllerHint>(pz::Utils::ListenerBase::DeliveryMessageThread),
      pz::Utils::Listener<EProjectChangeHint>(pz::Utils::ListenerBase::DeliveryMessageThread),
      pz::Utils::Listener<ETrackChangeHint>(pz::Utils::ListenerBase::DeliveryMessageThread),
      environment(env != nullptr ? std::move(env) : GetProgramMeterEnvironment()),
      ownerId(owner),
      processorId(processor),
      meterPoint(kind),
      configuredMeterPoint(kind)
{
    if (!ownerId.isNull())
        armParameter = environment->GetArmParameter(ownerId);
    ReadColours();
    SetMeterPoint(kind);
    StartArmListening();
    if (auto* transport = environment->GetTransport())
        transport->AddListener(this);
}

CUIVUMeter::~CUIVUMeter()
{
    *alive = false;
    if (timerAdded)
        if (auto* timer = environment->GetTimer())
            timer->RemoveListener(this);
    if (!ownerId.isNull())
        environment->RemoveTrackListener(ownerId, this);
    StopArmListening();
    pz::Utils::Listener<EControllerHint>::StopListeningAll();
    pz::Utils::Listener<EProjectChangeHint>::StopListeningAll();
    pz::Utils::Listener<ETrackChangeHint>::StopListeningAll();
    if (auto* transport = environment->GetTransport())
        transport->RemoveListener(this);
    std::unique_ptr<IVUMeter> old;
    {
        std::lock_guard<std::mutex> guard(lock);
        old = std::move(client);
    }
    if (old != nullptr)
        old->RemoveListener(this);
}

juce::String CUIVUMeter::onInit()
{
    ReadColours();
    if (auto* hints = environment->GetControllerHints())
        pz::Utils::Listener<EControllerHint>::StartListening(hints);
    if (auto* hints = environment->GetProjectHints())
    {
        projectHints = hints;
        pz::Utils::Listener<EProjectChangeHint>::StartListening(hints);
    }
    if (!ownerId.isNull())
    {
        environment->AddTrackListener(ownerId, this);
        UpdateChannelCount();
    }
    return {};
}

void CUIVUMeter::ReadColours()
{
    auto& lookAndFeel = getLookAndFeel();
    barColour = ColourOrRed(lookAndFeel, BarColourId);
    peakColour = ColourOrRed(lookAndFeel, PeakColourId);
    clipColour = ColourOrRed(lookAndFeel, ClipColourId);
    backgroundColour = ColourOrRed(lookAndFeel, BackgroundColourId);
}

void CUIVUMeter::lookAndFeelChanged()
{
    ReadColours();
    repaint();
}

void CUIVUMeter::SetMeterPoint(int kind)
{
    meterPoint = kind;
    if (kind != PointKeep)
    {
        auto made = environment->CreateClient(ownerId, IsPluginMeterPoint() ? processorId : juce::Uuid::null(), kind);
        std::unique_ptr<IVUMeter> old;
        {
            std::lock_guard<std::mutex> guard(lock);
            old = std::exchange(client, std::move(made));
        }
        // Outside the lock: the old client may still be telling us of a channel count.
        if (old != nullptr)
            old->RemoveListener(this);
    }
    if (client != nullptr)
    {
        client->AddListener(this);
        client->SetFlags(7);
        client->SetPeakBallistics(RiseMs, FallMs);
        client->SetRmsBallistics(RiseMs, FallMs);
        // A client made on a running point knows its channels before we listen to it.
        WaveFormat format;
        if (client->GetFormat(&format) == pz::Result_Success && format.channels > 0)
        {
            std::lock_guard<std::mutex> guard(lock);
            channelCount = ownerId.isNull() ? std::min<int>(format.channels, 2) : std::min<int>(channelCount, format.channels);
        }
        if (auto* timer = environment->GetTimer(); timer != nullptr && !timerAdded)
        {
            timer->AddListener(this, TimerPeriodMs);
            timerAdded = true;
        }
    }
    ResizeBuffers();
}

void CUIVUMeter::ResizeBuffers()
{
    std::lock_guard<std::mutex> guard(lock);
    const auto values = static_cast<size_t>(channelCount * LevelsPerChannel);
    currentLevels.assign(values, FLT_MIN);
    paintedLevels.assign(values, FLT_MIN);
    heldLevels.assign(values, FLT_MIN);
    clipBits.assign(static_cast<size_t>(channelCount), false);
    displayRange = juce::NormalisableRange<float>(MinimumDb, 0.0f, 0.01f, 0.7f, false);
}

void CUIVUMeter::UpdateChannelCount()
{
    if (ownerId.isNull())
        return;
    const bool armed = environment->IsTrackArmed(ownerId);
    const bool mono = environment->IsTrackMono(ownerId, armed);
    {
        std::lock_guard<std::mutex> guard(lock);
        channelCount = mono ? 1 : 2;
    }
    ResizeBuffers();
    repaint();
}

void CUIVUMeter::ChannelCountChanged(int32_t channels)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        channelCount = juce::jlimit(0, 2, static_cast<int>(channels));
    }
    ResizeBuffers();
}

int CUIVUMeter::GetChannelCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return channelCount;
}

bool CUIVUMeter::IsClipLit(int channel) const
{
    std::lock_guard<std::mutex> guard(lock);
    return channel >= 0 && static_cast<size_t>(channel) < clipBits.size() && clipBits[static_cast<size_t>(channel)];
}

std::array<float, 3> CUIVUMeter::GetShownLevels(int channel) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (channel < 0 || channel >= channelCount || currentLevels.size() < size_t((channel + 1) * 3))
        return { VUMeterNoLevel, VUMeterNoLevel, VUMeterNoLevel };
    const float* values = &currentLevels[size_t(channel * 3)];
    return { values[0], values[1], values[2] };
}

float CUIVUMeter::GetHeldPeak(int channel) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (channel < 0 || channel >= channelCount || heldLevels.size() < size_t((channel + 1) * 3))
        return VUMeterNoLevel;
    return heldLevels[size_t(channel * 3)];
}

void CUIVUMeter::SetLayout(int newLayout)
{
    if (newLayout < LayoutHorizontal || newLayout > LayoutVerticalJoined || newLayout == layout)
        return;
    layout = newLayout;
    repaint();
}

void CUIVUMeter::SetBackground(bool on)
{
    if (on == drawBackground)
        return;
    drawBackground = on;
    repaint();
}

void CUIVUMeter::ResetClip()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        std::fill(clipBits.begin(), clipBits.end(), false);
    }
    if (client != nullptr)
        client->ResetAccumulated();
    repaint();
}

float CUIVUMeter::LevelToFraction(float dB)
{
    const float linear = (juce::jlimit(MinimumDb, 0.0f, dB) - MinimumDb) / -MinimumDb;
    return std::pow(linear, 1.0f / 0.7f);
}

void CUIVUMeter::OnTimer(int)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (client == nullptr || channelCount <= 0)
            return;
        VUMeterLevel levels[2];
        VUMeterLevel held[2];
        for (int c = 0; c < channelCount; ++c)
        {
            levels[c] = { currentLevels[size_t(c * 3)], currentLevels[size_t(c * 3 + 1)], currentLevels[size_t(c * 3 + 2)] };
            held[c] = { heldLevels[size_t(c * 3)], heldLevels[size_t(c * 3 + 1)], heldLevels[size_t(c * 3 + 2)] };
        }
        client->GetLevels(channelCount, levels);
        client->GetAccumulatedLevels(channelCount, held);
        for (int c = 0; c < channelCount; ++c)
        {
            float* current = &currentLevels[size_t(c * 3)];
            current[0] = levels[c].peak;
            current[1] = levels[c].power;
            current[2] = levels[c].hold;
            float* heldValues = &heldLevels[size_t(c * 3)];
            heldValues[0] = held[c].peak;
            heldValues[1] = held[c].power;
            heldValues[2] = held[c].hold;
            const float* painted = &paintedLevels[size_t(c * 3)];
            // A held peak of exactly 0 dB counts as a change, though it lights nothing.
            if (current[0] != painted[0] || current[1] != painted[1] || current[2] != painted[2]
                || clipBits[size_t(c)] != (heldValues[0] >= 0.0f))
                changed = true;
        }
        paintedLevels = currentLevels;
    }
    if (changed)
    {
        ++changeCount;
        repaint();
    }
}

void CUIVUMeter::paint(juce::Graphics& g)
{
    // The client's channel-count notice may reallocate the buffers from another thread.
    std::lock_guard<std::mutex> guard(lock);
    if (client == nullptr || channelCount <= 0 || currentLevels.empty())
        return;
    const bool horizontal = layout == LayoutHorizontal || layout == LayoutHorizontalJoined;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float length = (horizontal ? width : height) - clipGap;
    const float thickness = ((horizontal ? height : width) - 1.0f) / static_cast<float>(channelCount);

    if (overlayPainter)
        overlayPainter(g, false);

    outline.clear();
    bool anyBar = false;
    for (int c = 0; c < channelCount; ++c)
    {
        const float* values = &currentLevels[size_t(c * 3)];
        const float f0 = LevelToFraction(values[0]);
        const float f1 = LevelToFraction(values[1]);
        const float f2 = LevelToFraction(values[2]);
        const bool clip = heldLevels[size_t(c * 3)] > 0.0f;
        clipBits[size_t(c)] = clip;
        const float start = (thickness + 1.0f) * static_cast<float>(c);

        juce::Rectangle<float> area, bar, peak, held, clipBox;
        if (horizontal)
        {
            area = { 0.0f, start, width, thickness };
            bar = { 0.0f, start, f1 * length, thickness };
            peak = { f1 * length, start, std::max(0.0f, (f0 - f1) * length), thickness };
            held = { f2 * length, start, 1.0f, thickness };
            clipBox = { length, start, clipGap, thickness };
        }
        else
        {
            area = { start, 0.0f, thickness, height };
            bar = { start, clipGap + (1.0f - f1) * length, thickness, f1 * length };
            if (!bar.isEmpty())
                peak = { start, clipGap + (1.0f - f0) * length, thickness, std::max(0.0f, (f0 - f1) * length) };
            held = { start, clipGap + (1.0f - f2) * length, thickness, 1.0f };
            clipBox = { start, 0.0f, thickness, clipGap };
        }

        juce::Graphics::ScopedSaveState state(g);
        juce::Path rounded;
        rounded.addRoundedRectangle(area, 2.0f);
        g.reduceClipRegion(rounded);
        if (drawBackground)
        {
            g.setColour(backgroundColour);
            g.fillRect(area);
        }
        if (bar.getWidth() > 0.0f && bar.getHeight() > 0.0f)
        {
            g.setColour(barColour);
            g.fillRect(bar);
            anyBar = true;
            if (layout == LayoutHorizontalJoined && c + 1 < channelCount)
                outline.addRectangle(bar.withHeight(thickness + 1.0f));
            else
                outline.addRectangle(bar);
        }
        if (peak.getWidth() > 0.0f && peak.getHeight() > 0.0f)
        {
            g.setColour(peakColour);
            g.fillRect(peak);
        }
        if (values[2] > MinimumDb)
        {
            g.setColour(barColour);
            g.fillRect(held);
        }
        if (clip)
        {
            g.setColour(clipColour);
            g.fillRect(clipBox);
        }
    }
    if (overlayPainter && anyBar)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(outline);
        overlayPainter(g, true);
    }
}

void CUIVUMeter::visibilityChanged()
{
    if (client != nullptr)
        client->SetFlags(isVisible() ? 7 : 0);
}

bool CUIVUMeter::OnMouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        ResetClip();
        return true;
    }
    if (e.mods.isRightButtonDown() && rightClickEnabled && rightClickHandler)
    {
        rightClickHandler(e);
        return true;
    }
    return false;
}

bool CUIVUMeter::IsCurrentOwnerTrackPlayingWithoutRecording()
{
    return environment->GetCurrentTrack() == ownerId && environment->IsTransportActive() && !environment->IsRecording();
}

void CUIVUMeter::RefreshMeterPoint(bool force)
{
    if (ownerId.isNull() || environment->GetTrackKind(ownerId) != TrackKindAudio)
        return;
    const int configured = configuredMeterPoint == PointRecordInput ? PointPostFader : configuredMeterPoint;
    int next = configured;
    if (!force && environment->IsTrackArmed(ownerId) && !IsCurrentOwnerTrackPlayingWithoutRecording())
        next = PointRecordInput;
    if (next != meterPoint)
        SetMeterPoint(next);
}

void CUIVUMeter::PostRefresh(bool force)
{
    std::weak_ptr<bool> weak = alive;
    juce::MessageManager::callAsync([this, weak, force] {
        if (auto still = weak.lock(); still != nullptr && *still)
            RefreshMeterPoint(force);
    });
}

void CUIVUMeter::TransportStart()
{
    std::weak_ptr<bool> weak = alive;
    juce::MessageManager::callAsync([this, weak] {
        if (auto still = weak.lock(); still == nullptr || !*still)
            return;
        const bool force = environment->GetCurrentTrack() == ownerId && !environment->IsRecording();
        RefreshMeterPoint(force);
    });
}

void CUIVUMeter::TransportStop() { PostRefresh(false); }
void CUIVUMeter::RecordingStart() { PostRefresh(false); }
void CUIVUMeter::RecordingStop() { PostRefresh(false); }

void CUIVUMeter::StartArmListening()
{
    if (armParameter == nullptr || armListening || IsPluginMeterPoint())
        return;
    const int kind = environment->GetTrackKind(ownerId);
    if (kind == TrackKindFolder || kind == TrackKindBus)
        return;
    armParameter->addAsyncListener(this);
    armListening = true;
}

void CUIVUMeter::StopArmListening()
{
    if (armParameter != nullptr && armListening)
        armParameter->removeAsyncListener(this);
    armListening = false;
}

void CUIVUMeter::onParameterValueChanged(const UPID& upid, double value)
{
    if (armParameter == nullptr || !(upid == armParameter->GetUPID()))
        return;
    if (value > 0.0)
    {
        if (meterPoint != PointRecordInput)
        {
            configuredMeterPoint = meterPoint;
            RefreshMeterPoint(false);
        }
    }
    else if (configuredMeterPoint == PointRecordInput)
        configuredMeterPoint = PointPostFader;
}

void CUIVUMeter::onNotification(const pz::Utils::Notification<EControllerHint>& notification)
{
    const int hint = static_cast<int>(notification.hint);
    if (hint == 1)
    {
        if (auto* hints = environment->GetProjectHints())
        {
            projectHints = hints;
            pz::Utils::Listener<EProjectChangeHint>::StartListening(hints);
        }
    }
    else if (hint == 2 && projectHints != nullptr)
    {
        pz::Utils::Listener<EProjectChangeHint>::StopListening(projectHints);
        projectHints = nullptr;
    }
}

void CUIVUMeter::onNotification(const pz::Utils::Notification<EProjectChangeHint>& notification)
{
    if (static_cast<int>(notification.hint) == 15)
        RefreshMeterPoint(false);
}

void CUIVUMeter::onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification)
{
    switch (static_cast<int>(notification.hint))
    {
        case 34:
            RefreshMeterPoint(false);
            break;
        case 8: case 23: case 25: case 28:
            UpdateChannelCount();
            break;
        default:
            break;
    }
}
} // namespace pryx::View
