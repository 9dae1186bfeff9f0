// The whole way through the program's controllers, headless: a new project gets an audio track, an
// imported WAV and a take recorded from the engine's input; it plays, its edits are undone and
// redone, it is saved (the first save asks for a file), saved under another name and opened again
// with the same tracks and clips, unchanged, with nothing selected and nothing to undo.
#include "DocumentTestSupport.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ClipController.h"
#include "Controller/PlaybackController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/TrackStructureActions.h"
#include "Engine/Source/EngineController.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <thread>

namespace pryx::test
{
namespace
{
constexpr int Rate = 44100;
constexpr int Block = 441;

float Input(int channel, int64_t i) { return 0.3f * std::sin(0.002f * static_cast<float>(i)) + 0.01f * static_cast<float>(channel); }

juce::File WriteWav(const juce::File& file, int frames)
{
    juce::AudioBuffer<float> samples(1, frames);
    for (int i = 0; i < frames; ++i)
        samples.setSample(0, i, 0.1f);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(file.createOutputStream().release(), Rate, 1, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(samples, 0, frames);
    return file;
}

struct DocumentWorkflow : DocumentTest
{
    // The device's blocks, fed with the input signal from sample `fed` on, on a thread of their own.
    void DeviceBlocks(int count)
    {
        std::thread device(
            [this, count]
            {
                juce::AudioBuffer<float> input(2, Block), output(2, Block);
                for (int b = 0; b < count; ++b)
                {
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < Block; ++i)
                            input.setSample(c, i, Input(c, fed + i));
                    output.clear();
                    engine->ProcessDeviceBlock(input, output);
                    fed += Block;
                }
            });
        device.join();
    }
    void StopTheTransport()
    {
        ASSERT_TRUE(playback->StopPlayback(false));
        for (int b = 0; b < 8 && engine->GetTransport()->GetState() != ITransport::Stopped; ++b)
            DeviceBlocks(1);
        ASSERT_EQ(engine->GetTransport()->GetState(), ITransport::Stopped);
    }
    std::vector<juce::Uuid> ClipIds(const juce::Uuid& trackId) const
    {
        std::vector<juce::Uuid> ids;
        for (const auto& clip : top->GetClipController()->GetTrackAudioClips(trackId))
            ids.push_back(clip->GetId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<juce::Uuid> TrackIds() const
    {
        std::vector<juce::Uuid> ids;
        for (const auto& track : model->GetProject()->GetAllTracks())
            ids.push_back(track->GetId());
        return ids;
    }

    EngineController* engine = nullptr;
    PlaybackController* playback = nullptr;
    int64_t fed = 0;
};

TEST_F(DocumentWorkflow, NewTrackImportRecordPlayUndoRedoSaveSaveAsAndOpenKeepEveryId)
{
    engine = top->GetEngineController();
    playback = top->GetPlaybackController();
    auto* tracks = top->GetTrackController();
    auto* clips = top->GetClipController();
    auto& undo = model->GetUndoManager();
    auto& selection = top->GetAppController()->GetSelectionController();
    GetAppConfig()->SetPunchRecordEnabled(false);
    GetAppConfig()->SetLoopRecordingAsGroup(true);

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    AudioSetup setup;
    setup.sampleRate = Rate;
    setup.blockSize = Block;
    setup.inputChannels.setRange(0, 2, true);
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(engine->SetAudioSetup(setup), pz::Result_Success);
    ASSERT_EQ(engine->Start(), pz::Result_Success);

    // A new audio track under its own transaction, and a WAV imported two seconds in.
    const auto track = PerformAddTrack(undo, *tracks, TrackType_Audio, juce::Uuid::null());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(model->GetUndoCommandName(), "Undo Add Audio Track");
    const juce::Uuid trackId = track->GetId();
    const juce::File wav = WriteWav(folder.getChildFile("Loop.wav"), Rate / 2);
    const juce::Uuid imported = clips->ImportMediaFileAt(trackId, wav.getFullPathName(), 0, Time::FromSeconds(2.0));
    ASSERT_FALSE(imported.isNull());

    // Armed and recorded from the start: one undo step whose clip reads the take.
    ASSERT_EQ(tracks->SetTrackArmed(trackId, true), pz::Result_Success);
    ASSERT_EQ(playback->Record(), 0);
    DeviceBlocks(40);
    EXPECT_EQ(playback->SetNowTime(Time::FromSeconds(5.0), 1, false), pz::Result_State) << "no moves while recording";
    StopTheTransport();
    EXPECT_FALSE(playback->IsRecording(true));
    for (int attempt = 0; attempt < 50 && model->GetUndoCommandName() != "Undo Recording"; ++attempt)
        Pump(10);
    ASSERT_EQ(model->GetUndoCommandName(), "Undo Recording");
    EXPECT_TRUE(model->HasChanged());
    const auto afterRecording = ClipIds(trackId);
    ASSERT_EQ(afterRecording.size(), 2u);
    juce::Uuid take = afterRecording[0] == imported ? afterRecording[1] : afterRecording[0];
    {
        auto clip = std::dynamic_pointer_cast<AudioClip>(clips->GetClip(take));
        ASSERT_NE(clip, nullptr);
        auto reader = clip->GetAudioSource();
        ASSERT_NE(reader, nullptr);
        ASSERT_GE(reader->lengthInSamples, 30 * Block);
        juce::AudioBuffer<float> data(1, 30 * Block);
        reader->read(&data, 0, data.getNumSamples(), 0, true, false);
        for (int i = 0; i < data.getNumSamples(); i += 17)
            ASSERT_NEAR(data.getSample(0, i), Input(0, i), 1.0e-4f) << i;
    }

    // Play and stop again: nothing new to undo.
    ASSERT_EQ(tracks->SetTrackArmed(trackId, false), pz::Result_Success);
    EXPECT_TRUE(playback->TogglePlayback(false));
    DeviceBlocks(5);
    StopTheTransport();
    Pump();
    EXPECT_EQ(model->GetUndoCommandName(), "Undo Recording");

    // Undo and redo the recording: the take comes back as the same clip.
    ASSERT_EQ(model->Undo(), pz::Result_Success);
    EXPECT_EQ(ClipIds(trackId), std::vector<juce::Uuid> { imported });
    ASSERT_EQ(model->Redo(), pz::Result_Success);
    EXPECT_EQ(ClipIds(trackId), afterRecording);

    // The first save asks for a file; Save As writes another one.
    const juce::File first = folder.getChildFile("Song").getChildFile("Song.qop");
    first.getParentDirectory().createDirectory();
    prompts->filesToSave.push_back(first);
    ASSERT_EQ(model->Save(), pz::Result_Success);
    EXPECT_TRUE(first.existsAsFile());
    EXPECT_FALSE(model->HasChanged());
    const juce::File second = folder.getChildFile("Copy").getChildFile("Copy.qop");
    second.getParentDirectory().createDirectory();
    prompts->filesToSave.push_back(second);
    ASSERT_EQ(model->SaveAs(), pz::Result_Success);
    const juce::File saved(model->GetDocumentFile());
    ASSERT_TRUE(saved.existsAsFile()) << saved.getFullPathName();
    const auto trackIds = TrackIds();

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    ASSERT_EQ(model->Open(saved.getFullPathName(), true, false, true), pz::Result_Success);
    EXPECT_EQ(TrackIds(), trackIds);
    EXPECT_EQ(ClipIds(trackId), afterRecording);
    EXPECT_FALSE(model->HasChanged());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(selection.IsSelectionEmpty());
    // The take still reads from the reopened project.
    auto reopened = std::dynamic_pointer_cast<AudioClip>(clips->GetClip(take));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetAudioSource(), nullptr);
    EXPECT_TRUE(juce::File(reopened->GetFilePath(true)).existsAsFile());
    engine->Stop();
}
} // namespace
} // namespace pryx::test
