#pragma once

// The metronome's built-in click sounds and rhythms: style names, sounds (each a complete stereo
// 44.1 kHz PCM WAVE file in memory) and the patterns that say which sound clicks on which step of
// a bar. The tables are built once, on first use, and never change; every metronome copies them.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pryx
{
struct MetronomeSound
{
    int32_t id = -1;
    juce::String name;
    // The embedded WAVE file; owned by the table, valid for the life of the program.
    const uint8_t* data = nullptr;
    int32_t size = -1;
    // The metronome's audio clip made from this sound; null in the shared table.
    juce::Uuid clipId = juce::Uuid::null();
};

struct MetronomeLayout
{
    // Sound id to the steps of a cycle it clicks on. The single list [-1] means every step of the
    // bar but the first (steps 1 to numerator - 1).
    std::map<int32_t, std::vector<int32_t>> soundSteps;
    // Steps after which the layout repeats; -1 means the meter's numerator.
    int32_t cycleLength = 8;
    // Steps counted from the start of the bar whose clicks play with the strong-beat gain.
    std::set<int32_t> accentedSteps;
    // Note-value code of one step (7 quarter, 8 eighth, ...); 0 means the meter's denominator.
    int32_t stepNoteValue = 0;
};

struct MetronomePattern
{
    int32_t id = 0;
    juce::String name;
    MetronomeLayout simple;
    // Used instead of `simple` when the numerator is divisible by 3.
    std::optional<MetronomeLayout> compound;
};

using MetronomeSoundMap = std::map<int32_t, MetronomeSound>;
using MetronomePatternMap = std::map<int32_t, MetronomePattern>;

// Sound ids of the built-in click sounds.
namespace MetronomeSoundId
{
constexpr int32_t StrongClick = 1;
constexpr int32_t WeakClick = 2;
constexpr int32_t Kick = 3;
constexpr int32_t Snare = 4;
constexpr int32_t OpenHat = 5;
constexpr int32_t ClosedHat = 6;
constexpr int32_t CatHi = 10;
constexpr int32_t CatLow = 11;
constexpr int32_t CowbellHi = 18;
constexpr int32_t CowbellLow = 19;
} // namespace MetronomeSoundId

const std::map<int32_t, juce::String>& MetronomeStyleNames();
const MetronomeSoundMap& MetronomeSoundTable();
const MetronomePatternMap& MetronomePatternTable();

// Strong first beat with sound a, every other beat sound b.
MetronomeLayout MakeTwoSoundLayout(int32_t firstSound, int32_t otherSound);
// Every beat sound a, none accented.
MetronomeLayout MakeOneSoundLayout(int32_t sound);

// The layout a pattern uses in a meter with this numerator.
const MetronomeLayout& ChooseMetronomeLayout(const MetronomePattern& pattern, int32_t numerator);

// One click of a bar: on which step, which sound, and whether it plays with the strong-beat gain.
struct MetronomeClick
{
    int32_t step = 0;
    int32_t soundId = 0;
    bool accented = false;

    bool operator==(const MetronomeClick&) const = default;
};

// The clicks of one bar of `stepCount` steps in a meter with this numerator, by ascending sound
// id and, within a sound, in the order its regions are laid (cycle by cycle, steps as listed).
std::vector<MetronomeClick> LayOutMetronomeBar(const MetronomeLayout& layout, int32_t numerator, int32_t stepCount);
} // namespace pryx
