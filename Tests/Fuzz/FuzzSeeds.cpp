// Writes the seed corpora of the fuzz targets into <folder>/<target>/: a small project saved by the
// document, MIDI files exported by a clip and by JUCE, and WAV files in the formats the engine
// reads. The text seeds (metadata, settings) are in Seeds/ beside this file.
#include "Source/Engine/EngineTestSupport.h"
#include "Source/Time/TimeTestSupport.h"

#include "Engine/Source/ProcessorGraph.h"
#include "Model/ClipClock.h"
#include "Model/IProjectServices.h"
#include "Model/MidiClip.h"
#include "Model/MidiTrack.h"
#include "Model/PryxDocument.h"
#include "Time/TempoMap.h"
#include "wav/WavFileUtils.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
bool Fail(const juce::String& what)
{
    std::fprintf(stderr, "PryxFuzzSeeds: %s\n", what.toRawUTF8());
    return false;
}

juce::MidiMessageSequence Notes(int count, double step)
{
    juce::MidiMessageSequence s;
    for (int i = 0; i < count; ++i)
    {
        s.addEvent(juce::MidiMessage::noteOn(1, 48 + i, static_cast<juce::uint8>(64 + i)), i * step);
        s.addEvent(juce::MidiMessage::noteOff(1, 48 + i), i * step + step / 2);
    }
    s.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), step);
    s.addEvent(juce::MidiMessage::pitchWheel(1, 9000), step * 2);
    s.updateMatchedPairs();
    return s;
}

bool WriteProjects(const juce::File& out)
{
    const juce::File work = out.getChildFile("work");
    work.createDirectory();
    pryx::test::TestEngineController engine;
    engine.GetTimeManager()->InstallClipClock();
    const auto graph = std::make_shared<pryx::ProcessorGraph>(engine);
    const auto services = std::make_shared<pryx::DefaultProjectServices>();
    const std::lock_guard<std::recursive_mutex> lock(engine.GetEngineMutex());

    // An empty project, and one with a tree of tracks, names, colours and a MIDI clip.
    for (const bool filled : { false, true })
    {
        pryx::PryxDocument document(graph, *engine.GetTimeManager(), services, ".qop", "*.qop", "Open Project", "Save Project", "Pryx", "1.0.0");
        document.NewProject({});
        auto& project = *document.GetProject();
        if (filled)
        {
            project.GetOrCreateMasterBus();
            project.insertTrack(pryx::TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
            auto folder = project.insertTrack(pryx::TrackType_Folder, juce::Uuid::null(), juce::Uuid::null());
            auto midi = project.insertTrack(pryx::TrackType_Instrument, folder->GetId(), juce::Uuid::null());
            project.insertTrack(pryx::TrackType_Bus, juce::Uuid::null(), juce::Uuid::null());
            for (const auto& track : project.GetAllTracks())
                track->SetName("Track " + juce::String(track->GetType()));
            auto clip = std::make_shared<pryx::MidiClip>(Notes(4, 960.0));
            clip->AddRegion(pryx::Time::FromUTicks(0), pryx::Time::FromUTicks(0), pryx::Time::MakeInvalid(), pryx::Time::MakeInvalid());
            std::dynamic_pointer_cast<pryx::MidiTrack>(midi)->GetClips()->AddClip(clip);
            project.AddItemOwner(clip->GetId(), midi->GetId());
        }
        const juce::String name = filled ? "tracks" : "empty";
        if (!document.saveDocument(work.getChildFile(name + ".qop")).wasOk())
            return Fail("cannot save the " + name + " project");
        if (!document.getFile().copyFileTo(out.getChildFile("FuzzProjectLoad").getChildFile(name + ".qop")))
            return Fail("cannot copy the " + name + " project");
    }
    work.deleteRecursively();
    return true;
}

bool WriteMidiFiles(const juce::File& folder)
{
    // The clip converts its event times through the installed clock.
    TimeTest::FixedClock clock;
    pryx::TempoMap tempo { clock, 120.0 };
    pryx::ClipClock::Install(&clock, &tempo);
    pryx::MidiClip clip(Notes(6, 240.0));
    const bool exported = clip.ExportMidiFile(folder.getChildFile("clip.mid").getFullPathName());
    pryx::ClipClock::Install(nullptr, nullptr);
    if (!exported)
        return Fail("cannot export the clip");

    // Type 1 at 96 ticks per quarter: a tempo track with meta events, and a track of channel events and sysex.
    juce::MidiMessageSequence meta;
    meta.addEvent(juce::MidiMessage::tempoMetaEvent(500000));
    meta.addEvent(juce::MidiMessage::timeSignatureMetaEvent(3, 4));
    meta.addEvent(juce::MidiMessage::textMetaEvent(3, "Seed"));
    meta.addEvent(juce::MidiMessage::keySignatureMetaEvent(2, false), 96.0);
    auto notes = Notes(3, 96.0);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    notes.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof(sysex)), 10.0);
    notes.addEvent(juce::MidiMessage::programChange(2, 5), 20.0);
    notes.addEvent(juce::MidiMessage::channelPressureChange(2, 30), 30.0);
    notes.addEvent(juce::MidiMessage::aftertouchChange(2, 60, 40), 40.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addTrack(meta);
    file.addTrack(notes);
    juce::FileOutputStream stream(folder.getChildFile("type1.mid"));
    if (!stream.openedOk() || !file.writeTo(stream, 1))
        return Fail("cannot write type1.mid");
    return true;
}

bool WriteWavFiles(const juce::File& folder)
{
    std::vector<int16_t> pcm(600 * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i)));
    if (!audioWrite(folder.getChildFile("pcm16.wav").getFullPathName().toStdString(), pcm, 44100, 2))
        return Fail("cannot write pcm16.wav");

    // Formats the engine writes no seed of: 8 and 24 bits, float, three channels.
    struct Format
    {
        const char* name;
        int bits;
        int channels;
    };
    for (const auto& f : { Format { "pcm8.wav", 8, 1 }, Format { "pcm24.wav", 24, 1 }, Format { "float32.wav", 32, 2 },
                           Format { "pcm16-3ch.wav", 16, 3 } })
    {
        juce::AudioBuffer<float> buffer(f.channels, 300);
        for (int c = 0; c < f.channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(c, i, 0.5f * std::sin(0.03f * static_cast<float>(i * (c + 1))));
        juce::WavAudioFormat wav;
        const juce::File target = folder.getChildFile(f.name);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(target), 48000.0, static_cast<unsigned>(f.channels), f.bits, {}, 0));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
            return Fail(juce::String("cannot write ") + f.name);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: PryxFuzzSeeds <folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    for (const char* target : { "FuzzProjectLoad", "FuzzMidiImport", "FuzzWavReader" })
        if (!out.getChildFile(target).createDirectory())
            return Fail(juce::String("cannot make ") + target) ? 0 : 1;
    const bool ok = WriteProjects(out) && WriteMidiFiles(out.getChildFile("FuzzMidiImport"))
                    && WriteWavFiles(out.getChildFile("FuzzWavReader"));
    return ok ? 0 : 1;
}
