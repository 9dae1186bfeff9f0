#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/ErrorReport.h"
#include "core/MusicUtils.h"

namespace
{
const std::string SHARP_SYMBOL = "\u266F";
const std::string FLAT_SYMBOL = "\u266D";

const std::array<const char*, 6> majorAbbreviations = { "majo", "majr", "mjor", "maj", "mjr", "ma" };
const std::array<const char*, 6> minorAbbreviations = { "mino", "minr", "mnor", "min", "mnr", "mi" };

const std::array<std::string, 12> SHARP_NOTES = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const std::array<std::string, 12> FLAT_NOTES = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

// Replaces the first occurrence of `from`.
bool replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from == to)
        return false;
    if (!ZB_ASSERT_AS(!from.empty(), "!from.empty()", "replace",
                      "Makes no sense to search for empty string. from:%s, to:%s", from.c_str(), to.c_str()))
        return false;
    const size_t pos = text.find(from);
    if (pos == std::string::npos)
        return false;
    text.replace(pos, from.size(), to);
    return true;
}

bool contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}
} // namespace

namespace MusicUtils
{
zb::KeySig parseKeySig(const std::string& keyText)
{
    std::string s;
    for (char c : keyText)
        if (c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v' && c != ' ')
            s.push_back(c);
    if (s.empty() || s == "-")
        return {};

    if (s.back() == 'M')
        replace(s, "M", "major");
    else if (s.back() == 'm')
        replace(s, "m", "minor");

    if (const size_t m = s.find('m'); m != std::string::npos)
        s.insert(m, 1, ' ');
    else if (const size_t M = s.find('M'); M != std::string::npos)
        s.insert(M, 1, ' ');
    else
        s += " major";

    replace(s, "M", "m");

    if (!(s.size() > 4 && contains(s, "major")))
    {
        for (const char* abbreviation : majorAbbreviations)
            if (replace(s, abbreviation, "major"))
                break;
    }
    if (!(s.size() > 4 && contains(s, "minor")))
    {
        for (const char* abbreviation : minorAbbreviations)
            if (replace(s, abbreviation, "minor"))
                break;
    }

    replace(s, "#", SHARP_SYMBOL);
    replace(s, "b", FLAT_SYMBOL);
    replace(s, "\u0410", "A");
    replace(s, "\u0412", "B");
    replace(s, "\u0421", "C");
    replace(s, "\u0415", "E");

    for (const auto& item : keySigList())
        if (s == item.name)
            return item.keySig;
    return {};
}

zb::Result validateKeyString(const std::string& keyText)
{
    if (keyText.empty())
        return zb::Result(true, 0, "Empty keyStr will map to 'undefined' key ");
    for (const auto& item : keySigList())
        if (keyText == item.name)
            return zb::Result(true, 0, "");
    const zb::KeySig parsed = parseKeySig(keyText);
    if (parsed == zb::KeySig {})
        return zb::Result(false, -1, "");
    return zb::Result(false, -1, zb::formatCLocale("Use this:'%s' ", keySigToString(parsed).c_str()));
}

bool parseNote(const std::string& noteText, float* midiNote)
{
    if (!ZB_ASSERT_AS(midiNote != nullptr, "midiNote != nullptr", "MusicUtils::parseNote", " "))
        return false;
    *midiNote = -1.0f;

    std::string str = noteText;
    replace(str, SHARP_SYMBOL, "#");
    replace(str, FLAT_SYMBOL, "b");
    replace(str, " ", "");
    if (!ZB_ASSERT_AS(!str.empty(), "!str.empty()", "MusicUtils::parseNote", "Empty note string"))
        return false;

    if (str.find_first_not_of("0123456789.") == std::string::npos)
    {
        float note = 0.0f;
        const auto [end, ec] = std::from_chars(str.data(), str.data() + str.size(), note, std::chars_format::fixed);
        if (ec != std::errc() || end == str.data())
        {
            zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::parseNote",
                                       "noteStr looks like a number, but isn't? %s", str.c_str());
            return false;
        }
        if (!ZB_ASSERT_AS(note >= 0 && note < 128, "note >= 0 && note < 128", "MusicUtils::parseNote",
                          "Note out of midi range"))
            return false;
        *midiNote = note;
        return true;
    }

    const size_t accidental = str.find_first_of("#b");
    const size_t nameLength = accidental == std::string::npos ? 1 : accidental + 1;
    const std::string name = str.substr(0, nameLength);
    const std::string octaveText = str.substr(nameLength);

    int octave = -1;
    if (!octaveText.empty())
    {
        try
        {
            octave = std::stoi(octaveText);
        }
        catch (const std::exception&)
        {
            zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::parseNote",
                                       "Exception while evaluating stoi on %s", octaveText.c_str());
            return false;
        }
    }

    ZB_ASSERT_AS(FLAT_NOTES.size() == SHARP_NOTES.size(), "FLAT_NOTES.size() == SHARP_NOTES.size()",
                 "MusicUtils::parseNote", " ");
    int pitchClass = -1;
    for (size_t i = 0; i < FLAT_NOTES.size(); ++i)
    {
        if (name == FLAT_NOTES[i] || name == SHARP_NOTES[i])
        {
            pitchClass = static_cast<int>(i);
            break;
        }
    }
    if (pitchClass < 0)
        return false;

    const long long note = pitchClass + 12LL * (static_cast<long long>(octave) + 1);
    if (!ZB_ASSERT_AS(note >= 0 && note <= 127, "note >= 0 && note <= 127", "MusicUtils::parseNote",
                      "Note out of midi range"))
        return false;
    *midiNote = static_cast<float>(note);
    return true;
}

double semitonesToRatio(double st)
{
    ZB_ASSERT_AS(st > -500 && st < 500, "st > -500 && st < 500", "zb::MusicUtils::semitonesToRatio",
                 "Seriously?? st: %lf", st);
    return std::pow(2.0, st / 12.0);
}

double ratioToSemitones(double freqRatio)
{
    if (!ZB_ASSERT_AS(freqRatio > 0, "freqRatio > 0", "zb::MusicUtils::ratioToSemitones",
                      "freqRatio must be positive! %lf", freqRatio))
        return 0.0;
    return 12.0 * std::log(freqRatio) / std::log(2.0);
}

double midiToFreq(double midi)
{
    ZB_ASSERT_AS(midi >= 0 && midi <= 127, "midi >= 0 && midi <= 127", "zb::MusicUtils::midiToFreq",
                 "MIDI out of range: %lf", midi);
    return 440.0 * semitonesToRatio(midi - 69.0);
}

double freqToMidi(double freq)
{
    ZB_ASSERT_AS(freq > 0.0, "freq > 0.0", "zb::MusicUtils::freqToMidi", "Negative frequency?");
    return 69.0 + ratioToSemitones(freq / 440.0);
}

// --- levels and pan ---

double linearToDb(double gain)
{
    return 20.0 * std::log10(std::max(gain, 0.0) + 2.2250738585072014e-308);
}

double dbToLinear(double db)
{
    return std::pow(10.0, db / 20.0);
}

float faderPositionToGain(float position)
{
    const float p = std::clamp(position, 0.0f, 1.0f);
    const float gain = 2.0f * p * p;
    if (std::fabs(gain - 1.0f) <= 2.384185791015625e-07f)
        return 1.0f;
    return gain;
}

float gainToFaderPosition(float gain)
{
    return std::sqrt(std::clamp(gain, 0.0f, 2.0f) * 0.5f);
}

void panToGains(float pan, float& leftGain, float& rightGain)
{
    constexpr float sqrt2 = 1.41421356237f;
    if (pan == 0.0f)
    {
        leftGain = rightGain = 1.0f;
        return;
    }
    if (pan <= -1.0f)
    {
        leftGain = sqrt2;
        rightGain = 0.0f;
        return;
    }
    if (pan >= 1.0f)
    {
        leftGain = 0.0f;
        rightGain = sqrt2;
        return;
    }
    const double angle = pan * M_PI / 4.0 + M_PI / 4.0;
    leftGain = static_cast<float>(M_SQRT2 * std::cos(angle));
    rightGain = static_cast<float>(M_SQRT2 * std::sin(angle));
}

std::string volumeToDisplayString(double gain)
{
    const double db = linearToDb(gain);
    if (db < -200.0)
        return "-\u267E dB";
    const double rounded = static_cast<double>(static_cast<long long>(std::round(db * 10.0))) / 10.0;
    return zb::formatCLocale(rounded > 0.0 ? "+%.1f dB" : "%.1f dB", rounded);
}

std::string panToDisplayString(double pan)
{
    const long r = std::lround(std::clamp(pan, -1.0, 1.0) * 100.0);
    if (r == 0)
        return "Center";
    return std::to_string(std::labs(r)) + (r > 0 ? "% R" : "% L");
}

std::string toPercentString(double value)
{
    return std::to_string(std::lround(std::clamp(value, 0.0, 1.0) * 100.0));
}
} // namespace MusicUtils
