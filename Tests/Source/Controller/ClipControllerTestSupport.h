#pragma once

// A project of the test's own making behind a clip controller wired to real track and selection
// controllers, an undo history, and media folders in a scratch folder of the test's own.
#include "Selection/SelectionTestSupport.h"

#include "Controller/Undo/PryxUndoManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace pryx::test
{
constexpr int ClipRate = 44100;

// A distinct value for every frame of every channel.
inline float WavValue(int channel, int64_t frame) { return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame % 30000) * 2.0e-5f; }

struct ClipControllerFixture : SelectionFixture
{
    ClipControllerFixture()
    {
        clips.SetTrackController(&tracks);
        clips.SetSelectionController(&selection);
        audioFolder.createDirectory();
        incoming.createDirectory();
        f.project->SetAudioFolder(audioFolder.getFullPathName());
    }
    ~ClipControllerFixture() override { root.deleteRecursively(); }

    static juce::File ScratchRoot()
    {
        const char* base = std::getenv("PRYX_TEST_ROOT");
        const juce::File parent = base != nullptr ? juce::File(base) : juce::File::getSpecialLocation(juce::File::tempDirectory);
        return parent.getChildFile("ClipController-" + juce::Uuid().toString());
    }

    // A 32-bit float WAV of `frames` frames.
    juce::File WriteWav(const juce::String& name, int frames, const juce::File& folder, int offset = 0)
    {
        const juce::File file = folder.getChildFile(name);
        file.deleteFile();
        juce::AudioBuffer<float> buffer(2, frames);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample(c, i, WavValue(c, i + offset));
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), ClipRate, 2, 32, {}, 0));
        EXPECT_NE(writer, nullptr);
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer(buffer, 0, frames);
        }
        return file;
    }
    juce::File WriteWav(const juce::String& name, int frames) { return WriteWav(name, frames, incoming); }

    // An imported one-second clip at `start` seconds.
    juce::Uuid Import(const std::shared_ptr<IPryxTrack>& track, double start, const juce::String& name = "tone.wav")
    {
        const juce::File file = incoming.getChildFile(name).existsAsFile() ? incoming.getChildFile(name) : WriteWav(name, ClipRate);
        const juce::Uuid id = clips.ImportMediaFileAt(track->GetId(), file.getFullPathName(), 0, Secs(start));
        EXPECT_FALSE(id.isNull()) << name.toStdString();
        return id;
    }

    Region RegionOf(const juce::Uuid& clipId)
    {
        Region region;
        EXPECT_EQ(clips.GetClipRegion(clipId, region), pz::Result_Success);
        return region;
    }
    double StartOf(const juce::Uuid& clipId) { return ClipClock::ConvertTo(RegionOf(clipId).GetRenderStart(), Time::Seconds).GetValue(); }
    double EndOf(const juce::Uuid& clipId) { return ClipClock::ConvertTo(RegionOf(clipId).GetRenderEnd(), Time::Seconds).GetValue(); }
    std::vector<juce::Uuid> SelectedClips() { return selection.GetClipSelection().GetUnkeyedItems(); }

    juce::File root = ScratchRoot();
    juce::File audioFolder = root.getChildFile("Audio");
    juce::File incoming = root.getChildFile("Incoming");
    PryxUndoManager undo;
};
} // namespace pryx::test
