#include "GrooveWriter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

#include "core/ByteStreamUtils.h"
#include "core/MIDIEvent.h"

namespace
{
constexpr int kDivision = 480; // ticks per quarter note
constexpr int kStep = kDivision / 4;

struct Lane
{
    uint8_t note;
    const char* steps; // 16 steps per bar: 'x' accent, 'o' normal, 'g' ghost, '.' rest
};

struct Style
{
    double tempo;
    int swingTicks; // delay of every second sixteenth
    std::vector<Lane> barA;
    std::vector<Lane> barB; // the second bar of variation B
};

const std::map<std::string, Style> styles = {
    { "break-beats", { 96.0, 0,
                       { { 36, "x.....o...o....." }, { 38, "....x..g.g..x..g" }, { 42, "o.o.o.o.o.o.o.oo" } },
                       { { 36, "x.....o.o...o..." }, { 38, "....x..g....x.g." }, { 42, "o.o.o.o.o.o.o.o." },
                         { 46, "..............o." } } } },
    { "classic-house", { 124.0, 0,
                         { { 36, "x...x...x...x..." }, { 39, "....x.......x..." }, { 46, "..o...o...o...o." } },
                         { { 36, "x...x...x...x..." }, { 39, "....x.......x..o" }, { 46, "..o...o...o...o." },
                           { 42, "o.o.o.o.o.o.o.o." } } } },
    { "dark-trap", { 140.0, 0,
                     { { 36, "x......o..x....." }, { 38, "........x......." }, { 42, "o.o.o.o.oooo.o.o" } },
                     { { 36, "x......o.x...o.." }, { 38, "........x......." }, { 42, "o.o.o.ooo.o.oooo" } } } },
    { "default", { 120.0, 0,
                   { { 36, "x.......x......." }, { 38, "....x.......x..." }, { 42, "o.o.o.o.o.o.o.o." } },
                   { { 36, "x.......x.o....." }, { 38, "....x.......x..." }, { 42, "o.o.o.o.o.o.o.o." } } } },
    { "lofi-jam", { 82.0, 40,
                    { { 36, "x.....o...x....." }, { 38, "....x..g....x..." }, { 42, "o.o.o.o.o.o.o.o." } },
                    { { 36, "x.....o.....x..." }, { 38, "....x......gx..." }, { 42, "o.o.o.o.o.o.o.oo" } } } },
};

uint8_t velocityFor(char step, int index)
{
    switch (step)
    {
        case 'x': return static_cast<uint8_t>(112 + (index * 7) % 9);
        case 'o': return static_cast<uint8_t>(84 + (index * 5) % 11);
        case 'g': return static_cast<uint8_t>(40 + (index * 3) % 9);
        default: return 0;
    }
}

void addBar(std::vector<MIDIEvent>& events, const std::vector<Lane>& lanes, int barStart, int swing)
{
    for (const Lane& lane : lanes)
    {
        for (int s = 0; s < 16; ++s)
        {
            const uint8_t velocity = velocityFor(lane.steps[s], s + lane.note);
            if (velocity == 0)
                continue;
            const int start = barStart + s * kStep + ((s % 2) ? swing : 0);
            MIDIEvent on = MIDIEvent::makeNoteOnEvent(lane.note, velocity, start);
            MIDIEvent off = MIDIEvent::makeNoteOffEvent(lane.note, start + kStep / 2);
            on.status |= 9; // drums on channel 10
            off.status |= 9;
            events.push_back(on);
            events.push_back(off);
        }
    }
}
} // namespace

std::vector<uint8_t> writeGrooveMidi(const std::string& style, char variation)
{
    const auto it = styles.find(style);
    if (it == styles.end())
        return {};
    const Style& s = it->second;

    std::vector<MIDIEvent> events;
    addBar(events, s.barA, 0, s.swingTicks);
    int length = 4 * kDivision;
    if (variation == 'B')
    {
        addBar(events, s.barB, length, s.swingTicks);
        length *= 2;
    }
    std::stable_sort(events.begin(), events.end());

    std::vector<MIDIEvent> track;
    track.push_back(MIDIEvent::makeTrackNameEvent("brimlet " + style + " " + variation));
    track.push_back(MIDIEvent::makeTempoEvent(s.tempo));
    track.push_back(MIDIEvent::makeTimeSignatureEvent(4, 2));
    track.insert(track.end(), events.begin(), events.end());
    track.push_back(MIDIEvent::makeEndOfTrackEvent(length));

    std::ostringstream body;
    int32_t previous = 0;
    for (const MIDIEvent& e : track)
    {
        writeVarLen(body, static_cast<uint32_t>(e.time - previous));
        previous = e.time;
        e.write(body);
    }
    const std::string trackBytes = body.str();

    std::ostringstream file;
    writeUInt32BE(file, 0x4D546864); // "MThd"
    writeUInt32BE(file, 6);
    writeUInt16BE(file, 0); // format 0
    writeUInt16BE(file, 1); // one track
    writeUInt16BE(file, kDivision);
    writeUInt32BE(file, 0x4D54726B); // "MTrk"
    writeUInt32BE(file, static_cast<int>(trackBytes.size()));
    file << trackBytes;
    const std::string bytes = file.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
