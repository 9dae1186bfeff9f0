#include "Engine/Source/OfflineBounce.h"

#include "Engine/Source/EngineController.h"
#include "Engine/Source/Processor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Engine/Source/ProcessorPin.h"
#include "Engine/Source/ProcessorSink.h"
#include "Time/Time.h"
#include "Time/TimeManager.h"
#include "Time/Transport.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace pryx
{
namespace
{
constexpr int64_t MaxSampleCount = (int64_t(1) << 52) - 1;

bool NeedsFileSteps(const BounceItem& item)
{
    const auto& p = item.properties;
    return p.exportToMp3 || p.trimSilence || p.normalizeMode != 0 || p.reverse || p.deleteSourceFile;
}

// Restores what the bounce changed on every way out.
struct ScopeExit
{
    std::function<void()> action;
    ~ScopeExit()
    {
        if (action)
            action();
    }
};
} // namespace

OfflineBounce::OfflineBounce(EngineController& owner) : engine(owner), runOnMessageThread(&RunOnMessageThread) {}

OfflineBounce::~OfflineBounce() = default;

void OfflineBounce::RunOnMessageThread(const std::function<void()>& work)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        work();
        return;
    }
    juce::WaitableEvent done;
    if (!juce::MessageManager::callAsync([&work, &done] {
            work();
            done.signal();
        }))
    {
        work();
        return;
    }
    done.wait();
}

double OfflineBounce::ItemEnd(const BounceItem& item)
{
    return item.end + (item.properties.includeFxTails ? item.tail : 0.0);
}

void OfflineBounce::FoldToMono(const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    const int n = std::min(in.getNumSamples(), out.getNumSamples());
    if (out.getNumChannels() == 0)
        return;
    if (in.getNumChannels() == 0 || in.hasBeenCleared())
    {
        out.clear();
        return;
    }
    if (in.getNumChannels() == 1)
    {
        out.copyFrom(0, 0, in, 0, 0, n);
        return;
    }
    float* dest = out.getWritePointer(0);
    juce::FloatVectorOperations::add(dest, in.getReadPointer(0), in.getReadPointer(1), n);
    juce::FloatVectorOperations::multiply(dest, 0.5f, n);
}

pz::Result OfflineBounce::Run(AudioExportProperties& request)
{
    auto graph = engine.GetProcessorGraph();
    if (graph == nullptr)
        return pz::Result_Init;

    if (request.items.empty())
        return pz::Result_Param;
    double start = request.items.front().start;
    double end = ItemEnd(request.items.front());
    for (const auto& item : request.items)
    {
        if (!std::isfinite(item.start) || !std::isfinite(ItemEnd(item)))
            return pz::Result_Param;
        start = std::min(start, item.start);
        end = std::max(end, ItemEnd(item));
    }
    if (!(start >= 0.0) || !(start < end))
        return pz::Result_Param;

    auto* format = request.format;
    if (format == nullptr || !format->getPossibleSampleRates().contains(request.sampleRate)
        || !format->getPossibleBitDepths().contains(request.bitDepth))
        return pz::Result_Param;

    // Stopped engine first, so the transport stops at once instead of waiting for a tick.
    const bool wasRunning = engine.IsRunning();
    engine.Stop();
    if (auto* transport = engine.GetTransport())
    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        transport->Stop(false, true);
    }

    const bool raised = request.holdModelFlag && modelBounceFlag != nullptr;
    if (raised)
        modelBounceFlag(true);
    ScopeExit lower { [&] {
        if (raised)
            modelBounceFlag(false);
    } };

    // Without a sink nothing was changed and the engine stays stopped.
    const bool hasSink = graph->GetSink() != nullptr;
    const pz::Result result = Bounce(request, *graph);
    if (wasRunning && hasSink)
        runOnMessageThread([this] { engine.Start(); });
    return result;
}

pz::Result OfflineBounce::Bounce(AudioExportProperties& request, ProcessorGraph& graph)
{
    auto sink = graph.GetSink();
    if (sink == nullptr)
        return pz::Result_Error;

    auto* timeManager = engine.GetTimeManager();
    auto* transport = engine.GetTransport();

    cancel = false;
    targets.clear();
    random = std::make_unique<DitherRandom>(ditherSeed.has_value() ? DitherRandom(*ditherSeed) : DitherRandom::FromTime());

    // What the render changes, to be put back on every way out.
    AudioSetup savedSetup;
    Time savedPosition = Time::MakeInvalid();
    Time savedPlayStart = Time::MakeInvalid();
    bool savedCycle = false;
    double savedRate = 0.0;
    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        MarkProcessors(*sink, request);
        // A stopped engine keeps its position as the one it resumes at.
        savedPosition = timeManager->IsEngineRunning() ? timeManager->GetNowTime() : timeManager->GetResumePosition();
        savedPlayStart = transport->GetPlayStart();
        savedCycle = transport->IsLoopEnabled();
        transport->SetLoopEnabled(false);
        savedSetup = engine.GetAudioSetup();
        savedRate = timeManager->GetSampleRate();
    }

    offlineSetup = AudioSetup {};
    offlineSetup.sampleRate = request.sampleRate;
    offlineSetup.blockSize = savedSetup.blockSize > 0 ? savedSetup.blockSize : 512;
    offlineSetup.inputChannels.setRange(0, 2, true);
    offlineSetup.outputChannels.setRange(0, 2, true);
    const bool wasOffline = engine.IsOfflineRendering();
    engine.SetOfflineRendering(true);

    pz::Result result = PrepareTargets(request, *sink, graph);

    if (result == pz::Result_Success)
    {
        double combinedStart = request.items.front().start;
        double combinedEnd = ItemEnd(request.items.front());
        for (const auto& item : request.items)
        {
            combinedStart = std::min(combinedStart, item.start);
            combinedEnd = std::max(combinedEnd, ItemEnd(item));
        }
        const bool shared = std::all_of(request.items.begin(), request.items.end(), [&](const BounceItem& item) {
            return item.start == combinedStart && ItemEnd(item) == combinedEnd;
        });

        if (shared)
        {
            std::vector<Target*> all;
            for (auto& target : targets)
                all.push_back(target.get());
            result = RenderRange(request, graph, combinedStart, combinedEnd, all);
        }
        else
        {
            // Ascending processor id, request order within one processor.
            std::vector<Target*> order;
            for (auto& target : targets)
                order.push_back(target.get());
            std::stable_sort(order.begin(), order.end(),
                             [](const Target* a, const Target* b) { return a->item->processorId < b->item->processorId; });
            for (auto* target : order)
            {
                if (cancel || result != pz::Result_Success)
                    break;
                result = RenderRange(request, graph, target->item->start, ItemEnd(*target->item), { target });
            }
        }
    }

    // Close every file before it is moved or dropped.
    for (auto& target : targets)
        target->writer.reset();

    if (result == pz::Result_Success && !cancel)
    {
        for (auto& target : targets)
            if (target->temp != nullptr && !target->temp->overwriteTargetFileWithTemporary())
                result = pz::Result_NotWriteable;
        if (result == pz::Result_Success)
        {
            if (fileSteps != nullptr)
                result = fileSteps(request);
            else if (std::any_of(request.items.begin(), request.items.end(), NeedsFileSteps))
                result = pz::Result_NotImpl;
        }
    }
    // Temporary files not moved into place are deleted here.
    for (auto& target : targets)
        target->temp.reset();

    // Restore.
    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        for (auto& target : targets)
            if (target->processor != nullptr)
                target->processor->RequestCapture(0);
        ClearMarks(*sink, graph);
    }
    runOnMessageThread([&] {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        engine.SetAudioSetup(savedSetup);
        graph.SetAudioSetup(savedSetup);
        timeManager->SetSampleRate(savedRate);
        transport->SetLoopEnabled(savedCycle);
        transport->Locate(savedPosition, 1, false, true, false);
        // The engine is stopped here, so this is where its next start resumes.
        transport->SetPlayStart(savedPlayStart);
    });
    engine.SetOfflineRendering(wasOffline);
    targets.clear();
    return result;
}

pz::Result OfflineBounce::PrepareTargets(AudioExportProperties& request, ProcessorSink& sink, ProcessorGraph& graph)
{
    for (auto& item : request.items)
    {
        auto target = std::make_unique<Target>();
        target->item = &item;
        target->master = item.processorId == sink.GetId();
        target->captureKind = CaptureKindFor(item);
        if (!target->master)
        {
            target->processor = graph.FindProcessor(item.processorId);
            if (target->processor == nullptr)
                return pz::Result_NotFound;
        }
        targets.push_back(std::move(target));
    }

    for (auto& target : targets)
    {
        if (target->processor != nullptr)
        {
            const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
            target->processor->RequestCapture(target->captureKind);
        }
        if (const pz::Result result = OpenTarget(request, *target); result != pz::Result_Success)
            return result;
    }
    return pz::Result_Success;
}

pz::Result OfflineBounce::OpenTarget(const AudioExportProperties& request, Target& target)
{
    auto& item = *target.item;
    const juce::File file = item.file;
    if (file == juce::File() || !file.getParentDirectory().createDirectory().wasOk())
        return pz::Result_NotWriteable;

    target.temp = std::make_unique<juce::TemporaryFile>(file);
    auto stream = std::make_unique<juce::FileOutputStream>(target.temp->getFile(), FileBufferBytes);
    if (!stream->openedOk())
        return pz::Result_NotWriteable;

    const int channels = item.properties.mono ? 1 : 2;
    const auto qualities = request.format->getQualityOptions();
    const int quality = qualities.size() < 2 ? 0 : qualities.size() - 1;
    auto* writer = request.format->createWriterFor(stream.get(), request.sampleRate, static_cast<unsigned int>(channels),
                                                   request.bitDepth, {}, quality);
    if (writer == nullptr)
        return pz::Result_NotWriteable;
    stream.release(); // the writer owns it now
    target.writer.reset(writer);

    if (request.dithering != 0 && request.bitDepth <= 31)
        target.ditherer = std::make_unique<Ditherer>(request.dithering, *random);

    target.block.setSize(2, offlineSetup.blockSize);
    target.mono.setSize(1, offlineSetup.blockSize);
    item.writeEnabled = true;
    item.leadingSilence = 0;
    item.trailingSilence = 0;
    return pz::Result_Success;
}

void OfflineBounce::MarkProcessors(ProcessorSink& sink, const AudioExportProperties& request)
{
    // Effects stay on for a processor when any of its items wants them.
    std::map<int64_t, bool> effectsOn;
    for (const auto& item : request.items)
    {
        const bool on = !item.properties.bypassEffectsAndMixer;
        auto [entry, added] = effectsOn.emplace(item.processorId, on);
        if (!added)
            entry->second = entry->second || on;
    }

    // A processor reached on several paths keeps the widest state any of them gives it (a later,
    // excluded path must not switch off what an included one needs); it is walked again only
    // when its state grows, which also bounds the walk.
    struct Mark
    {
        bool included = false;
        bool effects = false;
    };
    std::map<Processor*, Mark> marks;
    const auto visit = [&](auto& self, Processor& processor, bool inheritedIncluded, bool inheritedEffects) -> void
    {
        const auto entry = effectsOn.find(processor.GetId());
        const bool listed = entry != effectsOn.end();
        const bool included = inheritedIncluded || listed;
        const bool effects = included && (listed ? entry->second : inheritedEffects);

        auto [found, added] = marks.emplace(&processor, Mark {});
        Mark& mark = found->second;
        if (!added && (mark.included || !included) && (mark.effects || !effects))
            return;
        mark.included = mark.included || included;
        mark.effects = mark.effects || effects;

        processor.SetIncludedInOfflineRender(mark.included);
        if (auto chain = processor.GetChain())
            chain->SetIncludedInOfflineRender(mark.effects);

        for (const auto& in : processor.GetInputPins())
            for (const auto& weak : in->GetConnections())
            {
                auto out = std::dynamic_pointer_cast<ProcessorOutputPin>(weak.lock());
                if (out == nullptr || out->GetProcessor() == nullptr)
                    continue;
                self(self, *out->GetProcessor(), mark.included, mark.effects);
            }
    };
    visit(visit, sink, false, false);
}

void OfflineBounce::ClearMarks(ProcessorSink& sink, ProcessorGraph& graph)
{
    const auto reset = [](Processor& processor) {
        processor.SetIncludedInOfflineRender(true);
        if (auto chain = processor.GetChain())
            chain->SetIncludedInOfflineRender(true);
    };
    reset(sink);
    for (const auto& [id, processor] : graph.GetProcessorMap())
        if (processor != nullptr)
            reset(*processor);
}

pz::Result OfflineBounce::RenderRange(const AudioExportProperties& request, ProcessorGraph& graph, double start,
                                      double end, const std::vector<Target*>& concerned)
{
    auto* timeManager = engine.GetTimeManager();
    auto* transport = engine.GetTransport();

    // Set-up changes and the engine-started notice belong to the message thread; the engine lock
    // is taken there, never held here across the wait.
    runOnMessageThread([&] {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        engine.SetAudioSetup(offlineSetup);
        graph.SetAudioSetup(offlineSetup);
        timeManager->SetSampleRate(offlineSetup.sampleRate);
        timeManager->OnEngineStarted();
        if (auto sink = graph.GetSink())
            sink->OnStart();
    });

    const auto toSamples = [timeManager](double seconds) {
        const int64_t samples = timeManager->SecondsToSamplesTime(Time::FromSeconds(seconds)).GetSamples();
        return std::clamp<int64_t>(samples, 0, MaxSampleCount);
    };
    for (auto* target : concerned)
    {
        target->startSample = toSamples(target->item->start);
        target->endSample = toSamples(ItemEnd(*target->item));
    }

    engine.PrepareOfflineRender(offlineSetup);
    engine.NotifyBounceStarted();
    engine.SetOfflineRendering(true);

    const int64_t rangeStart = toSamples(start);
    const int64_t total = std::max<int64_t>(0, toSamples(end) - rangeStart);
    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        transport->Locate(Time::FromSamples(rangeStart), 1, false, true, true);
        transport->Start(false);
    }

    pz::Result result = pz::Result_Success;
    {
        const juce::ScopedNoDenormals noDenormals;
        const int blockSize = offlineSetup.blockSize;
        int64_t remaining = total;
        juce::AudioBuffer<float> rendered;
        while (remaining > 0 && result == pz::Result_Success && !cancel)
        {
            const int n = static_cast<int>(std::min<int64_t>(blockSize, remaining));
            const int64_t blockStart = rangeStart + total - remaining;
            {
                const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
                timeManager->Tick(blockSize);
                engine.ProvideRenderBuffer(rendered, false, 0, 2);
                for (auto* target : concerned)
                {
                    target->blockSet = blockStart < target->endSample && blockStart + n > target->startSample;
                    if (!target->blockSet)
                        continue;
                    auto& block = target->block;
                    block.clear();
                    const juce::AudioBuffer<float>* source = nullptr;
                    if (target->master)
                        source = &rendered;
                    else if (target->processor->IsCaptured(target->captureKind))
                        source = &target->processor->GetCaptureBuffer(target->captureKind);
                    if (source == nullptr || source->getNumChannels() == 0)
                        continue;
                    const int samples = std::min(block.getNumSamples(), source->getNumSamples());
                    for (int c = 0; c < block.getNumChannels(); ++c)
                        block.copyFrom(c, 0, *source, std::min(c, source->getNumChannels() - 1), 0, samples);
                }
                rendered.clear();
            }

            for (auto* target : concerned)
                if (target->blockSet)
                    if (const pz::Result written = TakeBlock(request, *target, blockStart, n); written != pz::Result_Success)
                        result = written;

            remaining -= n;
            const float progress = total > 0 ? static_cast<float>(double(total - remaining) / double(total) * 100.0) : 100.0f;
            engine.NotifyBounceProgress(std::clamp(progress, 0.0f, 100.0f), &cancel);
        }
    }

    for (auto* target : concerned)
        if (target->writer != nullptr)
        {
            target->writer->flush();
            target->writer.reset();
        }

    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        timeManager->OnEngineStopped();
        if (auto sink = graph.GetSink())
            sink->OnStop();
    }
    engine.NotifyBounceFinished(cancel);
    {
        const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());
        transport->Stop(false, true);
    }
    return result;
}

pz::Result OfflineBounce::TakeBlock(const AudioExportProperties& request, Target& target, int64_t blockStart, int n)
{
    auto& item = *target.item;
    const int offset = static_cast<int>(std::max<int64_t>(target.startSample - blockStart, 0));
    const int last = static_cast<int>(std::min<int64_t>(n, target.endSample - blockStart));
    const int count = last - offset;
    if (count <= 0)
        return pz::Result_Success;

    juce::AudioBuffer<float>* buffer = &target.block;
    if (item.properties.mono)
    {
        FoldToMono(target.block, target.mono);
        buffer = &target.mono;
    }
    if (target.ditherer != nullptr && request.bitDepth <= 24)
        target.ditherer->Process(*buffer, request.bitDepth);

    const float peak = buffer->hasBeenCleared() ? 0.0f : buffer->getMagnitude(offset, count);
    const double thresholdDb = request.bounceProperties.silenceThreshold;
    const float threshold = thresholdDb > -100.0 ? static_cast<float>(std::pow(10.0, thresholdDb / 20.0)) : 0.0f;
    const bool silent = peak < threshold;

    if (item.properties.trimSilence && !target.heardSound)
    {
        if (silent)
        {
            target.leadingSilence += count;
            item.leadingSilence += count;
        }
        else
        {
            target.heardSound = true;
        }
    }

    if (item.properties.normalizeMode != 0 || item.properties.includeFxTails || item.properties.trimSilence)
    {
        target.peak = std::max(target.peak, peak);
        if (item.properties.normalizeMode == 2)
            for (int c = 0; c < buffer->getNumChannels(); ++c)
                target.rms = std::max(target.rms, buffer->getRMSLevel(c, offset, count));
        target.trailingSilence = silent ? target.trailingSilence + count : 0;
        item.leadingSilence = target.leadingSilence;
        item.trailingSilence = target.trailingSilence;
    }

    if (item.writeEnabled && target.writer != nullptr)
        if (!target.writer->writeFromAudioSampleBuffer(*buffer, offset, count))
        {
            item.writeEnabled = false;
            return pz::Result_NotWriteable;
        }
    return pz::Result_Success;
}
} // namespace pryx
