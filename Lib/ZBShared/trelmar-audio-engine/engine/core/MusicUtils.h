#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"

namespace zb
{
// Grid values, longest first. 1 to 4 are bar lengths that follow the time signature.
enum class Snap : int32_t
{
    ToNone = 0,
    To8Bars,
    To4Bars,
    To2Bars,
    To1Bar,
    ToHalf,
    ToDottedQuarter,
    ToHalfTriplet,
    ToQuarter,
    ToDotted8th,
    ToQuarterTriplet,
    To8th,
    ToDotted16th,
    To8thTriplet,
    To16th,
    ToDotted32nd,
    To16thTriplet,
    To32nd,
    ToDotted64th,
    To32ndTriplet,
    To64th,
    ToDotted128th,
    To64thTriplet,
    To128th,
};

// Numerator and note value of one beat. Valid: beats 1..99, beatUnit a power of two 1..32.
// Aligned to its size so a std::atomic of it is lock-free without libatomic under clang as well.
struct alignas(8) TimeSignature
{
    int32_t beats = 4;
    int32_t beatUnit = 4;
    bool operator==(const TimeSignature&) const = default;
};

enum class Tonic : int32_t
{
    C = 0, Cs_Db, D, Ds_Eb, E, F, Fs_Gb, G, Gs_Ab, A, As_Bb, B_Cb,
    Undefined = 12,
};

enum class Scale : int32_t
{
    Major = 0,
    Minor,
    MajorPentatonic,
    MinorPentatonic,
    Chromatic,
    MajorBlues,
    MinorBlues,
    HarmonicMajor,
    HarmonicMinor,
    Undefined,
    Custom,
};

// Key signature as in a MIDI file: sharps (positive) or flats (negative), and 0 major / 1 minor.
// sf 0, mi -1 is the undefined key signature. Aligned like TimeSignature, for the same reason.
struct alignas(8) KeySig
{
    int32_t sf = 0;
    int32_t mi = -1;
    bool operator==(const KeySig&) const = default;
};
} // namespace zb

namespace MusicUtils
{
inline constexpr int SEMITONES_PER_OCTAVE = 12;

// A point of a curve whose position is in seconds or ticks; the value is carried unchanged.
struct CurvePoint
{
    double position = 0.0;
    double value = 0.0;
    bool operator==(const CurvePoint&) const = default;
};

// --- time ---
std::string snapToSlug(zb::Snap snap);
zb::Snap slugToSnap(const std::string& slug);
double snapToBeats(zb::Snap snap, zb::TimeSignature timeSig);
double snapToSeconds(zb::Snap snap, double tempoBpm, zb::TimeSignature timeSig);
double snapToTicks(zb::Snap snap, int ticksPerQuarter, zb::TimeSignature timeSig);
double quantizeToSnap(double positionTicks, zb::Snap snap, int ticksPerQuarter, zb::TimeSignature timeSig);
double ticksToSecs(double ticks, int ticksPerQuarter, double tempoBpm);
double secsToTicks(double seconds, int ticksPerQuarter, double tempoBpm);
double ticksToSamples(double ticks, int ticksPerQuarter, double tempoBpm, int32_t sampleRate);
double samplesToTicks(double samples, int ticksPerQuarter, double tempoBpm, int32_t sampleRate);
std::vector<CurvePoint> secsToTicksCurve(const std::vector<CurvePoint>& curve, int ticksPerQuarter, double tempoBpm);
std::vector<CurvePoint> ticksToSecsCurve(const std::vector<CurvePoint>& curve, int ticksPerQuarter, double tempoBpm);
inline double quantizeTicks(double ticks, zb::Snap snap, int ticksPerQuarter, zb::TimeSignature timeSig)
{
    return quantizeToSnap(ticks, snap, ticksPerQuarter, timeSig);
}
bool isValidTimeSig(zb::TimeSignature timeSig);
bool isValidTempo(double tempoBpm);
std::string timeSigToString(int numerator, int denominatorPower);

// --- tempo-synced rates ---
// A note value as a rate: tempo (bpm) x factor is one cycle per note, in Hz.
struct SyncRateFactor
{
    double factor;
    const char* name;
};
// Sixteen note values from "1/1" to "1/32", slowest first.
const std::vector<SyncRateFactor>& syncRateFactors();
// The row that a control value in 0..1 selects.
size_t syncRateIndex(double control);

// --- keys and scales ---
struct ScaleItem
{
    zb::Scale scale;
    const char* slug;
    std::optional<bool> isMinor;
    std::vector<bool> pitchClassStates; // 12 flags for the scale on C; empty for Undefined and Custom
};
struct KeySigItem
{
    zb::KeySig keySig;
    const char* name;
    zb::Tonic tonic;
};
const std::vector<const char*>& tonicList();
const std::vector<ScaleItem>& scaleList();
const std::vector<KeySigItem>& keySigList();

std::string tonicToSlug(zb::Tonic tonic);
std::string scaleToSlug(zb::Scale scale);
zb::Tonic slugToTonic(const std::string& slug);
zb::Scale slugToScale(const std::string& slug);
int tonicToPitchClass(zb::Tonic tonic);
std::optional<bool> getScaleMode(zb::Scale scale);
bool tonicScaleToPitchClassStates(zb::Tonic tonic, zb::Scale scale, std::vector<bool>& pitchClassStates);
void transposeScale(int tonicPitchClass, const std::vector<bool>& scalePitchClassStates, std::vector<bool>& out);
void pitchClassStatesToTonicScale(const std::vector<bool>& pitchClassStates, zb::Tonic& tonic, zb::Scale& scale);
zb::KeySig getKeySignatureFromScaleAndTonic(zb::Scale scale, zb::Tonic tonic);
void keySigToTonicAndScale(zb::KeySig keySig, zb::Tonic& tonic, zb::Scale& scale);
zb::Tonic keySigToTonic(zb::KeySig keySig);
zb::Scale keySigToScale(zb::KeySig keySig);
bool keySigIsValid(zb::KeySig keySig);
inline bool isKnownKeySignature(zb::KeySig keySig) { return keySigIsValid(keySig); }
bool keySigIsUndefined(zb::KeySig keySig);
std::string keySigToString(zb::KeySig keySig);
int getTransposition(int fromSf, int toSf);
int getKeySigTransposition(zb::KeySig from, zb::KeySig to);
zb::KeySig transposeKeySig(zb::KeySig keySig, int semitones);
int wrapSemitones(int semitones);

// --- key texts ---
zb::KeySig parseKeySig(const std::string& keyText);
zb::Result validateKeyString(const std::string& keyText);

// --- levels and pan ---
double linearToDb(double gain);
double dbToLinear(double db);
float faderPositionToGain(float position);
float gainToFaderPosition(float gain);
void panToGains(float pan, float& leftGain, float& rightGain);
std::string volumeToDisplayString(double gain);
std::string panToDisplayString(double pan);
std::string toPercentString(double value);

// --- note names and pitch ---
bool parseNote(const std::string& noteText, float* midiNote);
inline bool parseNote(const std::string& noteText, float& midiNote) { return parseNote(noteText, &midiNote); }
double midiToFreq(double midiNote);
double freqToMidi(double freq);
double semitonesToRatio(double semitones);
double ratioToSemitones(double freqRatio);
} // namespace MusicUtils

namespace zb::MusicUtils
{
using ::MusicUtils::CurvePoint;
using ::MusicUtils::freqToMidi;
using ::MusicUtils::keySigIsUndefined;
using ::MusicUtils::midiToFreq;
using ::MusicUtils::ratioToSemitones;
using ::MusicUtils::samplesToTicks;
using ::MusicUtils::secsToTicks;
using ::MusicUtils::semitonesToRatio;
using ::MusicUtils::snapToBeats;
using ::MusicUtils::snapToSeconds;
using ::MusicUtils::snapToSlug;
using ::MusicUtils::slugToSnap;
using ::MusicUtils::snapToTicks;
using ::MusicUtils::quantizeToSnap;
using ::MusicUtils::ticksToSamples;
using ::MusicUtils::ticksToSecs;
using ::MusicUtils::isValidTempo;
using ::MusicUtils::isValidTimeSig;
using ::MusicUtils::keySigToString;
using ::MusicUtils::linearToDb;
using ::MusicUtils::dbToLinear;
} // namespace zb::MusicUtils
