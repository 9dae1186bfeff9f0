// Standard MIDI File import into a clip. A file the clip accepts must export, and the export must
// import again with as many events: the import refuses whatever it could not write back.
#include "FuzzSupport.h"

#include "Source/Time/TimeTestSupport.h"

#include "Model/ClipClock.h"
#include "Model/MidiClip.h"
#include "Model/MidiEventCollection.h"
#include "PryxShared/Utils/Result.h"
#include "Time/TempoMap.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

namespace
{
size_t EventCount(const pryx::MidiClip& clip)
{
    const auto collection = clip.GetEventCollection();
    return collection != nullptr ? collection->getAllEvents().size() : 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pz::Error::SetLoggingLevel(0);
    // Lives for the whole run: the model posts its notifications through the message manager.
    static juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A clip converts its event times through the installed clock; export refuses without one.
    static TimeTest::FixedClock clock;
    static pryx::TempoMap tempo { clock, 120.0 };
    pryx::ClipClock::Install(&clock, &tempo);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = pryx::fuzz::WriteScratch(data, size, "input.mid");
    pryx::MidiClip clip;
    if (clip.ImportMidiFile(juce::String(path)) != pz::Result_Success)
        return 0;
    clip.GetLoopedEvents();

    const auto exported = pryx::fuzz::ScratchFolder() / "exported.mid";
    if (!clip.ExportMidiFile(juce::String(exported.string())))
        __builtin_trap();
    pryx::MidiClip again;
    if (again.ImportMidiFile(juce::String(exported.string())) != pz::Result_Success || EventCount(again) != EventCount(clip))
        __builtin_trap();
    return 0;
}
