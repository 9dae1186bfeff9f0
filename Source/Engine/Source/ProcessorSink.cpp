#include "Engine/Source/ProcessorSink.h"

#include "Config/IAppConfig.h"
#include "Controller/PryxAccessors.h"
#include "Controller/PryxController.h"
#include "Engine/Source/DropoutNotice.h"
#include "Engine/Source/IEngineController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/CVUMeterServer.h"
#include "Engine/Source/ProcessorModelServices.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/SoloResolution.h"
#include "Time/Transport.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace pryx
{
namespace
{
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

ProcessorSink::ProcessorSink(IEngineController& engineController, int64_t id)
    : MixerSource(2, 1, engineController)
{
    SetId(id);
}

ProcessorSink::~ProcessorSink()
{
    cancelPendingUpdate();
    StopListeningToTransport();
}

pz::Result ProcessorSink::Initialize()
{
    const auto result = MixerSource::Initialize();
    SetName("ProcessorSink");
    if (auto* config = GetAppConfig())
        threadMode = config->GetEngineThreadMode();
    SetAudioSetup(GetEngineController()->GetAudioSetup());
    // The start of playback resumes rendering after a dropout.
    if (listenedTransport == nullptr)
        if (auto* transport = dynamic_cast<Transport*>(GetEngineController()->GetTransport()))
        {
            std::scoped_lock lock(GetEngineController()->GetEngineMutex());
            transport->AddListener(this);
            listenedTransport = transport;
        }
    return result;
}

pz::Result ProcessorSink::Uninitialize()
{
    StopListeningToTransport();
    MixerSource::Uninitialize();
    return pz::Result_Success;
}

void ProcessorSink::StopListeningToTransport()
{
    if (listenedTransport == nullptr)
        return;
    std::scoped_lock lock(GetEngineController()->GetEngineMutex());
    listenedTransport->RemoveListener(this);
    listenedTransport = nullptr;
}

pz::Result ProcessorSink::ActivateUpstream()
{
    lastGain = GetMasterVolume();
    SetAudioSetup(GetEngineController()->GetAudioSetup());
    return MixerSource::ActivateUpstream();
}

void ProcessorSink::OnStart()
{
    if (auto* config = GetAppConfig())
        threadMode = config->GetEngineThreadMode();
    ActivateUpstream();
}

void ProcessorSink::OnStop()
{
    DeactivateUpstream();
}

pz::Result ProcessorSink::SetAudioSetup(const AudioSetup& setup)
{
    if (setup == GetAudioSetup())
        return pz::Result_Success;
    const int outputs = setup.outputChannels.countNumberOfSetBits();
    while (GetPinCount(true) - 1 < (outputs + 1) / 2)
        AddInputPin(nullptr);
    if (const auto result = MixerSource::SetAudioSetup(setup); result != pz::Result_Success)
        return result;
    blockDeadline = DropoutWatch::ComputeDeadline(setup.blockSize, setup.sampleRate);
    if (meterScratch.getNumChannels() != 2 || meterScratch.getNumSamples() != setup.blockSize)
        meterScratch.setSize(2, std::max(0, setup.blockSize));
    return pz::Result_Success;
}

void ProcessorSink::SetSegment(int64_t start, int64_t length) noexcept
{
    segmentStart = start;
    segmentLength = length;
}

void ProcessorSink::RenderPiece(int64_t offset, int64_t length, int64_t elapsedSamples, int64_t nowUTicks)
{
    OnTick(BufferTimes { elapsedSamples, nowUTicks }, offset, length);
}

void ProcessorSink::OnTick(const BufferTimes& times, int64_t start, int64_t length)
{
    auto* engine = GetEngineController();
    engine->SetRenderSegment(start, length);
    engine->ProvideRenderBuffer(renderBuffer, false, 0, GetAudioSetup().outputChannels.countNumberOfSetBits());
    const bool offline = engine->IsOfflineRendering();
    finishFlagKept = false;
    SetSegment(start, length);
    bool reported = true;
    ProcessAllStages(times, offline ? RenderFlag::Offline : 0, renderBuffer, reported);
}

void ProcessorSink::ProcessAllStages(const BufferTimes& times, RenderFlags flags, juce::AudioBuffer<float>& buffer,
                                     bool& reported)
{
    if (watch.IsStopped())
        return;
    auto* engine = GetEngineController();
    auto graph = engine->GetProcessorGraph();
    if (graph == nullptr)
        return;

    if (!graph->GetSoloSuspension().load() && graph->IsSoloDirty())
        InitMuteDueToSoloStates();

    RenderFlags f1 = flags | RenderFlag::Prepare;
    Process(times, f1, buffer);

    if (graph->IsDirty())
        graph->UpdateLatencies();

    RenderFlags f2 = flags | (f1 & RenderFlag::Solo) | RenderFlag::Render | RenderFlag::PassMarker;
    const int64_t deadline = engine->ShouldStopTransportOnDropout() ? blockDeadline : -1;

    EngineScheduler::ProcessingResult result;
    if (threadMode == 1)
    {
        auto& scheduler = engine->GetScheduler();
        const std::optional<int64_t> limit = deadline >= 0 ? std::optional<int64_t>(deadline) : std::nullopt;
        layeredStageFlags = f2;
        if (planVersion != 0 && planVersion == graph->GetTopologyVersion())
        {
            blockTimes = times;
            blockFlags = f2;
            blockSamples = buffer.getNumSamples();
            blockBuffer = &buffer;
            result = scheduler.RunLayers(planLayers, limit);
        }
        else
        {
            // No plan for this topology (a sink outside its graph): walk the graph for this block.
            scheduler.ClearLayers();
            scheduler.AddTask(static_cast<std::size_t>(std::max(0, GetDepth())),
                              [this, times, &buffer]
                              {
                                  RenderFlags own = layeredStageFlags;
                                  Process(times, own, buffer);
                                  layeredStageFlags = own;
                              });
            ScheduleUpstreamLayeredTasks(times, f2, 2, buffer.getNumSamples());
            result = scheduler.ProcessLayeredTasks(limit);
        }
        f2 = layeredStageFlags;
    }
    else
    {
        const int64_t t0 = NowNs();
        Process(times, f2, buffer);
        result.elapsed = NowNs() - t0;
        if (DropoutWatch::IsLate(result.elapsed, deadline, false))
            result.status = EngineScheduler::ProcessingResult::DeadlineReached;
    }

    ProcessProcessingResult(result, buffer);
    reported = (f2 & RenderFlag::PassMarker) != 0;

    RenderFlags f3 = flags | RenderFlag::Finish | RenderFlag::Compensated;
    Process(times, f3, buffer);
    finishFlagKept = (f3 & RenderFlag::Compensated) != 0;
}

void ProcessorSink::ScheduleUpstreamLayeredTasks(const BufferTimes& times, RenderFlags flags, int channelCount,
                                                 int sampleCount)
{
    auto& scheduler = GetEngineController()->GetScheduler();
    // Each output pin gets one task per block; a pin already scheduled was walked past before,
    // so everything upstream of it is scheduled too.
    const auto visit = [&](auto& self, Processor& processor) -> void
    {
        for (const auto& in : processor.GetInputPins())
            for (const auto& weak : in->GetConnections())
            {
                auto out = std::dynamic_pointer_cast<ProcessorOutputPin>(weak.lock());
                if (out == nullptr || out->IsScheduled())
                    continue;
                Processor* upstream = out->GetProcessor();
                if (upstream == nullptr)
                    continue;
                scheduler.AddTask(static_cast<std::size_t>(std::max(0, upstream->GetDepth())),
                                  [out, times, flags, channelCount, sampleCount]
                                  {
                                      RenderFlags own = flags;
                                      out->RenderOutput(times, own, channelCount, sampleCount);
                                  });
                out->SetScheduled(true);
                self(self, *upstream);
            }
    };
    visit(visit, *this);
}

namespace
{
// Live connections of all of a processor's pins on one side.
int CountConnections(const Processor& processor, bool inputs)
{
    int count = 0;
    const auto countPin = [&count](const auto& pin)
    {
        for (const auto& weak : pin->GetConnections())
            count += weak.expired() ? 0 : 1;
    };
    if (inputs)
        for (const auto& pin : processor.GetInputPins())
            countPin(pin);
    else
        for (const auto& pin : processor.GetOutputPins())
            countPin(pin);
    return count;
}

// Bounds the plan's layers and the pulls within one task, also should a loop reach the graph.
constexpr int MaxPlanDepth = 4096;
} // namespace

void ProcessorSink::BuildRenderPlan(const IProcessorGraph::ProcessorMap& processors, uint64_t version)
{
    struct Entry
    {
        std::shared_ptr<ProcessorOutputPin> pin;
        int depth = 0;
    };
    std::vector<Entry> entries;
    std::map<const ProcessorOutputPin*, std::size_t> entryOf;
    std::vector<std::shared_ptr<Processor>> keep;

    const auto hold = [&](const Processor& processor)
    {
        const auto it = processors.find(processor.GetId());
        if (it != processors.end() && it->second.get() == &processor)
            keep.push_back(it->second);
    };

    // The processors on the current walk: a connection back to one of them closes a loop, which
    // the pulls of the render break at run time; the plan just does not follow it.
    std::vector<const Processor*> path;
    // consumer renders in a task at `depth`; `pulls` counts the processors that task pulls.
    const auto visit = [&](auto& self, Processor& consumer, int depth, int pulls) -> void
    {
        path.push_back(&consumer);
        // Only a single input on a pin the consumer gathers itself is pulled in its task.
        const bool singleInput = CountConnections(consumer, true) == 1;
        for (const auto& in : consumer.GetInputPins())
            for (const auto& weak : in->GetConnections())
            {
                auto out = std::dynamic_pointer_cast<ProcessorOutputPin>(weak.lock());
                Processor* upstream = out != nullptr ? out->GetProcessor() : nullptr;
                if (upstream == nullptr || std::find(path.begin(), path.end(), upstream) != path.end())
                    continue;
                if (singleInput && !in->HasSecondaryRoute() && CountConnections(*upstream, false) == 1)
                {
                    if (pulls < MaxPlanDepth)
                    {
                        hold(*upstream);
                        self(self, *upstream, depth, pulls + 1);
                    }
                    continue;
                }
                const int upstreamDepth = depth + 1;
                if (upstreamDepth > MaxPlanDepth)
                    continue;
                const auto [it, added] = entryOf.try_emplace(out.get(), entries.size());
                if (added)
                {
                    entries.push_back({ out, upstreamDepth });
                    hold(*upstream);
                }
                else if (entries[it->second].depth >= upstreamDepth)
                {
                    continue;
                }
                entries[it->second].depth = upstreamDepth;
                self(self, *upstream, upstreamDepth, 0);
            }
        path.pop_back();
    };
    visit(visit, *this, 0, 0);

    planLayers.Clear();
    planLayers.Add(0,
                   [this]
                   {
                       RenderFlags own = layeredStageFlags;
                       Process(blockTimes, own, *blockBuffer);
                       layeredStageFlags = own;
                   });
    std::vector<std::shared_ptr<ProcessorOutputPin>> pins;
    pins.reserve(entries.size());
    for (const auto& entry : entries)
    {
        ProcessorOutputPin* pin = entry.pin.get();
        planLayers.Add(static_cast<std::size_t>(entry.depth),
                       [this, pin]
                       {
                           RenderFlags own = blockFlags;
                           pin->RenderOutput(blockTimes, own, 2, blockSamples);
                       });
        pins.push_back(entry.pin);
    }
    // The old plan's references go last, so nothing it points at dies while still planned.
    planPins.swap(pins);
    planProcessors.swap(keep);
    planVersion = version;
}

void ProcessorSink::ProcessProcessingResult(const EngineScheduler::ProcessingResult& result,
                                            juce::AudioBuffer<float>& buffer)
{
    const bool onTime = result.status == EngineScheduler::ProcessingResult::OnTime;
    // The scheduler stopped before the sink's own layer ran: silence, not a half-rendered block.
    if (!onTime && result.layer != 0)
        buffer.clear();
    if (watch.Record(onTime))
        triggerAsyncUpdate();
}

void ProcessorSink::handleAsyncUpdate()
{
    auto* engine = GetEngineController();
    if (auto* transport = engine->GetTransport())
        transport->Stop(false, false);
    if (auto graph = engine->GetProcessorGraph())
    {
        std::scoped_lock lock(engine->GetEngineMutex());
        graph->UpdateAllMeters();
    }
    AppNotificationController* target = noticeTarget;
    if (target == nullptr)
        if (auto* controller = GetPryxController())
            target = controller->GetAppNotificationController();
    // The application controller has no preferences command yet; the action gets it once it has.
    if (target != nullptr)
        PostDropoutNotice(*target, {});
}

void ProcessorSink::TransportStart()
{
    if (auto graph = GetEngineController()->GetProcessorGraph())
        graph->UpdateLatencies();
    watch.ResetHistory();
    MixerSource::TransportStart();
}

void ProcessorSink::InitMuteDueToSoloStates()
{
    if (ProcessorModelServices::IsSoloOverridden())
        return;
    auto graph = GetEngineController()->GetProcessorGraph();
    if (graph == nullptr)
        return;
    graph->SetSoloedIds(SoloResolution::Run(*this, graph->GetProcessorMap(), graph->GetOwnerId()));
    graph->SetSoloDirty(false);
}

pz::Result ProcessorSink::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    const int pinCount = GetPinCount(true);
    if (pinCount == 0)
        return pz::Result_Success;
    for (int k = 0; k < pinCount; ++k)
        RenderInputPin(k, times, flags);
    // The track controller's unrouted track sources are rendered here once it keeps such a set.
    if ((flags & RenderFlag::Render) == 0)
        return pz::Result_Success;

    const bool muted = IsMuted();
    if (muted || segmentStart == 0)
        buffer.clear();
    auto* postMeter = GetPostEffectsMeter();
    auto* outputMeter = GetOutputMeter();
    const bool metering = (postMeter != nullptr && postMeter->IsInUse()) || (outputMeter != nullptr && outputMeter->IsInUse());
    if (metering)
        meterScratch.clear();
    const int maxLength = muted ? 0 : MixIntoDevice(buffer);
    if (metering)
    {
        if (!muted && maxLength > 0)
            GatherPeaks(buffer, maxLength);
        if (postMeter != nullptr)
            postMeter->AddSamples(meterScratch);
    }
    const float gain = GetMasterVolume();
    ApplyMasterGain(buffer, gain);
    if (metering && outputMeter != nullptr)
    {
        meterScratch.applyGain(gain);
        outputMeter->AddSamples(meterScratch);
    }
    return pz::Result_Success;
}

void ProcessorSink::GatherPeaks(const juce::AudioBuffer<float>& buffer, int maxLength)
{
    if (meterScratch.getNumSamples() != maxLength)
    {
        meterScratch.setSize(2, maxLength, false, false, true);
        meterScratch.clear();
    }
    // Per sample: the peak of the even-numbered and of the odd-numbered device channels.
    const int channels = std::min(buffer.getNumChannels(), GetAudioSetup().outputChannels.countNumberOfSetBits());
    const int start = static_cast<int>(segmentStart);
    const int length = std::min(maxLength, buffer.getNumSamples() - start);
    auto* even = meterScratch.getWritePointer(0);
    auto* odd = meterScratch.getWritePointer(1);
    for (int i = 0; i < length; ++i)
    {
        float peaks[2] = { 0.0f, 0.0f };
        for (int j = 0; j < channels; ++j)
            peaks[j % 2] = std::max(peaks[j % 2], std::abs(buffer.getSample(j, start + i)));
        even[i] = peaks[0];
        odd[i] = peaks[1];
    }
}

void ProcessorSink::RenderInputPin(int index, const BufferTimes& times, RenderFlags& flags)
{
    auto pin = GetInputPin(index);
    if (pin == nullptr)
        return;
    auto& pinBuffer = pin->GetBuffer();
    if ((flags & RenderFlag::Prepare) != 0)
    {
        const int length = static_cast<int>(segmentLength);
        if (pinBuffer.getNumChannels() != 2 || pinBuffer.getNumSamples() != length)
            pinBuffer.setSize(2, length, false, false, true);
        pinBuffer.clear();
    }
    pin->Render(times, flags, pinBuffer);
}

int ProcessorSink::MixIntoDevice(juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int start = static_cast<int>(segmentStart);
    const int room = buffer.getNumSamples() - start;
    int maxLength = 0;
    const int pinCount = GetPinCount(true);
    for (int k = 0; k < pinCount; ++k)
    {
        auto pin = GetInputPin(k);
        if (pin == nullptr || !pin->IsConnected())
            continue;
        auto& source = pin->GetBuffer();
        maxLength = std::max(maxLength, source.getNumSamples());
        if (source.hasBeenCleared() || source.getNumChannels() < 2)
            continue;
        const int length = std::min(source.getNumSamples(), room);
        if (length <= 0)
            continue;
        const int left = 2 * k;
        if (channels == 1)
        {
            buffer.addFrom(0, start, source, 0, 0, length);
            buffer.addFrom(0, start, source, 1, 0, length);
            buffer.applyGain(0, start, static_cast<int>(std::min<int64_t>(segmentLength, room)), 0.5f);
        }
        else if (left + 1 < channels)
        {
            buffer.addFrom(left, start, source, 0, 0, length);
            buffer.addFrom(left + 1, start, source, 1, 0, length);
        }
        else if (left + 1 == channels)
        {
            buffer.addFrom(left, start, source, 0, 0, length);
            buffer.addFrom(left, start, source, 1, 0, length);
            buffer.applyGain(left, start, static_cast<int>(std::min<int64_t>(segmentLength, room)), 0.5f);
        }
    }
    return maxLength;
}

void ProcessorSink::ApplyMasterGain(juce::AudioBuffer<float>& buffer, float gain)
{
    const int start = static_cast<int>(segmentStart);
    const int length = static_cast<int>(std::min<int64_t>(segmentLength, buffer.getNumSamples() - start));
    if (length > 0)
    {
        if (gain != lastGain || std::isnan(gain) || std::isnan(lastGain))
            buffer.applyGainRamp(start, length, lastGain, gain);
        else
            buffer.applyGain(start, length, gain);
    }
    lastGain = gain;
}

float ProcessorSink::GetMasterVolume() const
{
    return GetPinCount(false) > 0 ? static_cast<float>(GetVolume()) : 0.0f;
}
} // namespace pryx
