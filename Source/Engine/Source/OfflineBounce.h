#pragma once

// Renders chosen processors' outputs over chosen time ranges into audio files, faster than real
// time, on the calling (background) thread. The engine is stopped and its offline flag set for the
// whole bounce, so the device entry stays out of the graph; each rendered block is ticked under the
// engine lock, which is never held while the bounce waits for the message thread.
//
// Files are written to a temporary file beside each target and renamed into place only when the
// whole bounce succeeded: a failed or cancelled bounce leaves no partial file and keeps whatever
// file was there before.
#include "Engine/Source/Dither.h"
#include "Engine/Source/ExportSettings.h"
#include "Engine/Source/RenderTypes.h"
#include "PryxShared/Utils/Result.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pryx
{
class EngineController;
class Processor;
class ProcessorGraph;
class ProcessorSink;

class OfflineBounce
{
public:
    // Runs work on the message thread and returns once it has run there.
    using MessageThreadRunner = std::function<void(const std::function<void()>& work)>;
    // The file steps after a successful render (trim, normalise, reverse, MP3 copy, delete source).
    using FileSteps = std::function<pz::Result(AudioExportProperties& request)>;
    // Raises (true) or lowers (false) the model controller's bounce flag.
    using ModelBounceFlag = std::function<void(bool raised)>;

    static constexpr int FileBufferBytes = 32768;

    explicit OfflineBounce(EngineController& engine);
    ~OfflineBounce();

    OfflineBounce(const OfflineBounce&) = delete;
    OfflineBounce& operator=(const OfflineBounce&) = delete;

    // The dither noise repeats for the same seed; without one it is seeded from the clock.
    void SetDitherSeed(uint32_t seed) { ditherSeed = seed; }
    // Default: RunOnMessageThread.
    void SetMessageThreadRunner(MessageThreadRunner runner) { runOnMessageThread = std::move(runner); }
    void SetFileSteps(FileSteps steps) { fileSteps = std::move(steps); }
    void SetModelBounceFlag(ModelBounceFlag flag) { modelBounceFlag = std::move(flag); }

    // 0 on success and after a cancellation; 3 without a graph; 4 for no items, an empty or
    // negative range, or a format that is missing or lacks the rate or depth; 9 for an item whose
    // processor is not in the graph; 1 without a sink; 12 when a file or writer cannot be made or a
    // write fails; else the file steps' result (2 when an item asks for file steps and none are set).
    pz::Result Run(AudioExportProperties& request);

    // Inline on the message thread or without a message manager; otherwise posts the work and
    // waits for it (the caller must not hold the engine lock).
    static void RunOnMessageThread(const std::function<void()>& work);

    // Capture point the item's processor is asked for: 1 (before effects and strip) when effects
    // and mixer are bypassed, else 3 (after the strip).
    static int CaptureKindFor(const BounceItem& item) { return item.properties.bypassEffectsAndMixer ? 1 : 3; }
    // out's channel 0 gets (channel 0 + channel 1) * 0.5 of in; a one-channel in is copied.
    static void FoldToMono(const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out);
    // Item's end in seconds, with its tail when effect tails are on.
    static double ItemEnd(const BounceItem& item);

private:
    struct Target
    {
        BounceItem* item = nullptr;
        std::shared_ptr<Processor> processor; // null for a master item
        bool master = false;
        int captureKind = 3;
        std::unique_ptr<juce::TemporaryFile> temp;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        std::unique_ptr<Ditherer> ditherer;
        int64_t startSample = 0;
        int64_t endSample = 0;
        float peak = 0.0f;
        float rms = 0.0f;
        int64_t leadingSilence = 0;
        int64_t trailingSilence = 0;
        bool heardSound = false;
        // This block's samples, copied under the engine lock and written after it.
        juce::AudioBuffer<float> block;
        juce::AudioBuffer<float> mono;
        bool blockSet = false;
    };

    pz::Result Bounce(AudioExportProperties& request, ProcessorGraph& graph);
    pz::Result PrepareTargets(AudioExportProperties& request, ProcessorSink& sink, ProcessorGraph& graph);
    pz::Result OpenTarget(const AudioExportProperties& request, Target& target);
    void MarkProcessors(ProcessorSink& sink, const AudioExportProperties& request);
    void ClearMarks(ProcessorSink& sink, ProcessorGraph& graph);
    pz::Result RenderRange(const AudioExportProperties& request, ProcessorGraph& graph, double start, double end,
                           const std::vector<Target*>& concerned);
    pz::Result TakeBlock(const AudioExportProperties& request, Target& target, int64_t blockStart, int n);

    EngineController& engine;
    std::optional<uint32_t> ditherSeed;
    MessageThreadRunner runOnMessageThread;
    FileSteps fileSteps;
    ModelBounceFlag modelBounceFlag;

    AudioSetup offlineSetup;
    std::unique_ptr<DitherRandom> random;
    std::vector<std::unique_ptr<Target>> targets;
    bool cancel = false;
};
} // namespace pryx
