#pragma once

// A project with real track, clip and selection controllers wired to each other, an undo manager
// with the program's limits, and clips placed by seconds. Audio clips name a real WAV file in a
// folder of the test's own, since cutting an audio clip needs its file.
#include "../Selection/SelectionTestSupport.h"

#include "Controller/Undo/PryxUndoManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace pryx::test
{
struct ClipActionFixture : SelectionFixture
{
    ClipActionFixture()
    {
        clips.SetTrackController(&tracks);
        clips.SetSelectionController(&selection);
        mediaFolder = juce::File::createTempFile("clip-actions");
        mediaFolder.createDirectory();
        WriteWav(mediaFolder.getChildFile("take.wav"));
    }
    ~ClipActionFixture() override { mediaFolder.deleteRecursively(); }

    static void WriteWav(const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out = file.createOutputStream();
        ASSERT_NE(out, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        out.release();
        juce::AudioBuffer<float> silence(1, 4410);
        silence.clear();
        writer->writeFromAudioSampleBuffer(silence, 0, silence.getNumSamples());
    }

    // An audio clip from start to end seconds on the track, added through the clip controller.
    juce::Uuid AddAudio(const std::shared_ptr<IPryxTrack>& track, double start, double end, const juce::String& file = "take.wav")
    {
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(mediaFolder.getFullPathName());
        clip->SetFilePath(file);
        Place(*clip, start, end);
        return clips.AddClipToTrack(track->GetId(), clip, Time::MakeInvalid());
    }
    juce::Uuid AddMidi(const std::shared_ptr<IPryxTrack>& track, double start, double end)
    {
        auto clip = std::make_shared<MidiClip>(juce::MidiMessageSequence {});
        Place(*clip, start, end);
        return clips.AddClipToTrack(track->GetId(), clip, Time::MakeInvalid());
    }

    double StartOf(const juce::Uuid& id) const { return Seconds(clips.GetClip(id)->GetRegionRenderStart(0)); }
    double EndOf(const juce::Uuid& id) const { return Seconds(clips.GetClip(id)->GetRegionRenderEnd(0)); }
    static double Seconds(const Time& t) { return ClipClock::ConvertTo(t, Time::Seconds).GetValue(); }

    // The clips of the track as (start, end) seconds, ordered by start.
    std::vector<std::pair<double, double>> Layout(const std::shared_ptr<IPryxTrack>& track) const
    {
        std::vector<std::pair<double, double>> result;
        for (const auto& clip : tracks.GetTrackClips(track->GetId()))
            result.emplace_back(Seconds(clip->GetRegionRenderStart(0)), Seconds(clip->GetRegionRenderEnd(0)));
        std::sort(result.begin(), result.end());
        return result;
    }

    int ActionsInTransaction() const { return undo.getNumActionsInCurrentTransaction(); }
    template <typename Action>
    Action* LastAction()
    {
        juce::Array<const juce::UndoableAction*> actions;
        undo.getActionsInCurrentTransaction(actions);
        return actions.isEmpty() ? nullptr : const_cast<Action*>(dynamic_cast<const Action*>(actions.getLast()));
    }

    static constexpr double OneSample = 1.0 / 44100.0;

    PryxUndoManager undo;
    juce::File mediaFolder;
};
} // namespace pryx::test
