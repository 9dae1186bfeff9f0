#include "synth/Soundbank.h"

#include "core/ErrorReport.h"
#include "core/Notice.h"
#include "util/FileUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

using nlohmann::json;

namespace
{
const std::vector<int32_t> VALID_KIT_NOTES = { 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 56 };
const std::vector<int32_t> VALID_CREATOR_KIT_NOTES = { 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51 };

const std::vector<std::vector<uint8_t>>& defaultKitMutexSets()
{
    static const std::vector<std::vector<uint8_t>> sets = { { 37, 38 }, { 42, 44, 46 }, { 51, 53 } };
    return sets;
}

int32_t saturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// A JSON number as int: fractions truncated, values beyond the int range saturated. Anything else is a
// corrupt description.
int32_t toInt(const json& value)
{
    if (value.is_number_unsigned())
        return static_cast<int32_t>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int32_t>::max()));
    if (value.is_number_integer())
        return static_cast<int32_t>(std::clamp<int64_t>(value.get<int64_t>(), std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    if (value.is_number_float())
        return saturateToInt(value.get<double>());
    throw std::invalid_argument("expected a number, found " + std::string(value.type_name()));
}

// Seconds at a rate as whole frames, rounded half away from zero.
int32_t secondsToFrames(double seconds, int32_t sampleRate) { return saturateToInt(std::round(static_cast<double>(sampleRate) * seconds)); }

bool contains(const std::vector<int32_t>& notes, int32_t note) { return std::find(notes.begin(), notes.end(), note) != notes.end(); }

const json* member(const json& obj, const char* key)
{
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A sample file name from the description, kept to one path component so it cannot leave the bank folder.
// Empty when nothing usable is left.
std::string sampleFileName(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return {};
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}
} // namespace

int32_t getMIDINoteFromFilename(const std::string& fileName)
{
    if (fileName.size() < 3)
        return -1;
    const std::string head = fileName.substr(0, 3);
    char* endPtr = nullptr;
    const long value = std::strtol(head.c_str(), &endPtr, 10);
    if (endPtr == head.c_str())
        return -1;
    return static_cast<int32_t>(value);
}

int32_t getIntOrDefault(const json& obj, const char* key, int32_t defaultValue)
{
    const json* value = obj.is_object() ? member(obj, key) : nullptr;
    return value != nullptr && value->is_number() ? toInt(*value) : defaultValue;
}

double getDoubleOrDefault(const json& obj, const char* key, double defaultValue)
{
    const json* value = obj.is_object() ? member(obj, key) : nullptr;
    return value != nullptr && value->is_number() ? value->get<double>() : defaultValue;
}

std::string getLastPathComponent(const std::string& path)
{
    ZB_ASSERT_AS(!path.empty(), "!path.empty()", "getLastPathComponent", " ");
    return getFileName(path, false);
}

Soundbank::Soundbank() = default;

Soundbank::~Soundbank() = default;

void Soundbank::load(const std::string& soundbankPath, int32_t sampleRate)
{
    ZB_ASSERT_AS(soundbankPath_.empty(), "soundbankPath.empty()", "Soundbank::load", " ");
    ZB_ASSERT_AS(sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE,
                 "sampleRate_ >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate_ <= MAX_SUPPORTED_SAMPLE_RATE",
                 "Soundbank::load", " ");
    ZB_ASSERT_AS(!soundbankPath.empty() && endsWithBackslash(soundbankPath),
                 "!soundbankPath_.empty() && soundbankPath_.back() == '\\\\'", "Soundbank::load", " ");
    soundbankPath_ = soundbankPath;
    sampleRate_ = sampleRate;

    const std::string soundbankName = getLastPathComponent(soundbankPath_);
    const std::string jsonPath = soundbankPath_ + soundbankName + ".json";
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in.is_open())
    {
        ZB_ASSERT(false, "Soundbank::load", "#### MIDISampleSynth::setSoundbank() could not open %s ", jsonPath.c_str());
        loadResult_ = zb::Result(false, -1, "Could not open the sound bank description " + jsonPath);
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    try
    {
        const json obj = json::parse(text);
        if (!obj.is_object())
            throw std::invalid_argument("the description is not a JSON object");
        parseDescription(obj, soundbankName);
        loadResult_ = zb::Result::success();
    }
    catch (const std::exception& e)
    {
        zb::notice("AudioEngine: #### Soundbank::load Exception thrown while loading soundbank. Corrupt json file?");
        ZB_ASSERT(false, "Soundbank::load", "Corrupt sound bank description %s: %s ", jsonPath.c_str(), e.what());
        loadResult_ = zb::Result(false, -1, "Corrupt sound bank description " + jsonPath + ": " + e.what());
    }
}

void Soundbank::parseDescription(const json& obj, const std::string& soundbankName)
{
    const char* bankName = soundbankName.c_str();
    const json* slug = member(obj, "slug");
    ZB_ASSERT_AS(slug != nullptr && slug->is_string(), "obj[\"slug\"].is_string()", "Soundbank::load",
                 "Missing 'slug' ");
    if (slug == nullptr)
        throw std::invalid_argument("'slug' is missing");
    const std::string slugName = slug->get<std::string>();
    ZB_ASSERT_AS(slugName == soundbankName, "slugName == soundbankName", "Soundbank::load",
                 "slug %s doesn't match soundbank name %s ", slugName.c_str(), bankName);

    release = static_cast<float>(getDoubleOrDefault(obj, "release", 0.0));
    if (release == 0.0f)
        release = 0.133f;

    const json* category = member(obj, "category");
    drumKit = category != nullptr && *category == "kit";
    if (drumKit)
        ignoreNoteOff.set();
    else
        ignoreNoteOff.reset();

    const json* jsonMutexSets = member(obj, "mutexSets");
    if (jsonMutexSets != nullptr && !jsonMutexSets->is_null())
    {
        if (!jsonMutexSets->is_array())
            throw std::invalid_argument("'mutexSets' is not an array");
        mutexSets.clear();
        for (const json& setArray : *jsonMutexSets)
        {
            if (!setArray.is_array())
                throw std::invalid_argument("a mutex set is not an array");
            ZB_ASSERT_AS(!setArray.empty(), "!setArray.empty()", "Soundbank::load", "Empty mutex set? %s ",
                         soundbankPath_.c_str());
            std::vector<uint8_t> set;
            for (const json& member : setArray)
            {
                const int32_t note = toInt(member);
                ZB_ASSERT_AS(note >= 0 && note <= MAX_MIDI_NOTE, "note >= 0 && note <= MAX_MIDI_NOTE",
                             "Soundbank::load", "Invalid note %d in mutexSet? %s ", note, soundbankPath_.c_str());
                set.push_back(static_cast<uint8_t>(note & 0xFF));
            }
            mutexSets.push_back(std::move(set));
        }
    }
    else
        mutexSets = drumKit ? defaultKitMutexSets() : std::vector<std::vector<uint8_t>> {};

    const json* instrumentSlug = member(obj, "instrumentSlug");
    isCreatorsKit = instrumentSlug != nullptr && *instrumentSlug == "creators-kit";

    const json* jsonSamples = member(obj, "samples");
    if (jsonSamples != nullptr && !jsonSamples->is_null() && !jsonSamples->is_array())
        throw std::invalid_argument("'samples' is not an array");
    const bool haveSamples = jsonSamples != nullptr && jsonSamples->is_array() && !jsonSamples->empty();
    ZB_ASSERT_AS(haveSamples, "!jsonSamples.empty()", "Soundbank::load",
                 "#### Soundbank::load json file doesn't specify any samples? ");

    std::bitset<128> noteSupported;
    int32_t numNotesSupported = 0;
    int32_t lowestNote = 127;
    int32_t highestNote = 0;
    if (haveSamples)
    {
        for (const json& jsonSample : *jsonSamples)
        {
            if (!jsonSample.is_object())
                throw std::invalid_argument("a sample is not a JSON object");
            auto info = std::make_shared<MIDISampleInfo>();

            const json* jsonFileName = member(jsonSample, "fileName");
            if (jsonFileName == nullptr)
                throw std::invalid_argument("a sample has no 'fileName'");
            const std::string src = jsonFileName->get<std::string>();
            info->fileName = sampleFileName(src);
            if (!ZB_ASSERT(!info->fileName.empty(), "Soundbank::load", "Invalid sample file name '%s' in %s ", src.c_str(),
                           bankName))
                continue;
            ZB_ASSERT(info->fileName == src, "Soundbank::load", "Sample file name reduced to one path component: %s ",
                      src.c_str());
            const std::string samplePath = soundbankPath_ + info->fileName + ".wav";
            std::error_code ec;
            ZB_ASSERT_AS(std::filesystem::exists(samplePath, ec), "exists(samplePath)", "Soundbank::load",
                         "Missing sample %s ", samplePath.c_str());

            const json* midiNumber = member(jsonSample, "midiNumber");
            if (midiNumber == nullptr)
                throw std::invalid_argument("a sample has no 'midiNumber'");
            info->midiNumber = toInt(*midiNumber);
            ZB_ASSERT_AS(info->midiNumber >= 0 && info->midiNumber <= MAX_MIDI_NOTE,
                         "info->midiNumber >= 0 && info->midiNumber <= MAX_MIDI_NOTE", "Soundbank::load",
                         "midiNumber out of range: %d ", info->midiNumber);
            ZB_ASSERT_AS(getMIDINoteFromFilename(info->fileName) == info->midiNumber,
                         "getMIDINoteFromFilename(src) == info->midiNumber", "Soundbank::load",
                         "src doesn't match midiNumber. src:%s, midiNumber:%d ", info->fileName.c_str(),
                         info->midiNumber);

            info->minRange = getIntOrDefault(jsonSample, "minRange", info->midiNumber);
            ZB_ASSERT_AS(info->minRange >= 0, "info->minRange >= 0", "Soundbank::load",
                         "minRange out of range. minRange:%d, midiNumber:%d ", info->minRange, info->midiNumber);
            info->maxRange = getIntOrDefault(jsonSample, "maxRange", info->midiNumber);
            ZB_ASSERT_AS(info->maxRange <= MAX_MIDI_NOTE, "info->maxRange <= MAX_MIDI_NOTE", "Soundbank::load",
                         "maxRange out of range. maxRange:%d, midiNumber:%d ", info->maxRange, info->midiNumber);
            ZB_ASSERT_AS(info->maxRange >= info->minRange, "info->maxRange >= info->minRange", "Soundbank::load",
                         "minRange cannot be larger than maxRange. minRange:%d maxRange:%d ", info->minRange,
                         info->maxRange);

            if (drumKit)
            {
                ZB_ASSERT_AS(!drumKit || (info->maxRange == info->minRange),
                             "!drumKit || (info->maxRange == info->minRange)", "Soundbank::load",
                             "'kit' soundbank using one sample for multiple notes? minRange:%d, maxRange:%d, "
                             "filename:%s, soundbank:%s ", info->minRange, info->maxRange, info->fileName.c_str(),
                             bankName);
                ZB_ASSERT_AS(!drumKit || contains(VALID_KIT_NOTES, info->midiNumber),
                             "!drumKit || std::find(VALID_KIT_NOTES.begin(), VALID_KIT_NOTES.end(), info->midiNumber) "
                             "!= VALID_KIT_NOTES.end()",
                             "Soundbank::load", "'kit' using unexpected MIDI note %d ", info->midiNumber);
            }
            if (isCreatorsKit)
                ZB_ASSERT_AS(!isCreatorsKit || contains(VALID_CREATOR_KIT_NOTES, info->midiNumber),
                             "!isCreatorsKit || std::find(VALID_CREATOR_KIT_NOTES.begin(), "
                             "VALID_CREATOR_KIT_NOTES.end(), info->midiNumber) != VALID_CREATOR_KIT_NOTES.end()",
                             "Soundbank::load",
                             "'creators-kit' using unexpected MIDI note. note:%d, filename:%s, soundbank:%s ",
                             info->midiNumber, info->fileName.c_str(), bankName);

            const int32_t firstNote = std::max(info->minRange, 0);
            const int32_t lastNote = std::min(info->maxRange, MAX_MIDI_NOTE);
            for (int32_t note = firstNote; note <= lastNote; ++note)
            {
                const auto bit = static_cast<size_t>(note);
                if (!ZB_ASSERT_AS(!noteSupported[bit], "!noteSupported[note]", "Soundbank::load",
                                  "Note already covered by another sample! note:%d, filename: %s, soundbank:%s ", note,
                                  info->fileName.c_str(), bankName))
                    continue;
                noteSupported.set(bit);
                ++numNotesSupported;
            }
            lowestNote = std::min(lowestNote, info->minRange);
            highestNote = std::max(highestNote, info->maxRange);

            if (member(jsonSample, "attackTime") != nullptr)
                info->attackTime = static_cast<float>(getDoubleOrDefault(jsonSample, "attackTime", 0.0));
            if (member(jsonSample, "attackCurve") != nullptr)
                info->attackCurve = static_cast<float>(getDoubleOrDefault(jsonSample, "attackCurve", 0.0));
            info->releaseTime = member(jsonSample, "releaseTime") != nullptr
                                    ? static_cast<float>(getDoubleOrDefault(jsonSample, "releaseTime", 0.0))
                                    : -1.0f;
            if (member(jsonSample, "releaseCurve") != nullptr)
                info->releaseCurve = static_cast<float>(getDoubleOrDefault(jsonSample, "releaseCurve", 0.0));
            if (member(jsonSample, "tune") != nullptr)
                info->tune = getIntOrDefault(jsonSample, "tune", 0);

            const json* oneshot = member(jsonSample, "oneshot");
            info->oneshot = oneshot != nullptr && oneshot->get<bool>();

            if (!info->oneshot)
            {
                const double loopStartSecs = getDoubleOrDefault(jsonSample, "loopStart", 0.0);
                const double loopEndSecs = getDoubleOrDefault(jsonSample, "loopEnd", 0.0);
                const double crossfadeSecs = getDoubleOrDefault(jsonSample, "crossfade", 0.0);
                if (loopStartSecs != 0.0)
                {
                    ZB_ASSERT_AS(loopStartSecs == 0 || (loopEndSecs > loopStartSecs),
                                 "loopStartSecs == 0 || (loopEndSecs > loopStartSecs)", "Soundbank::load",
                                 "Invalid loop info-> loopStart:%lf, loopEnd:%lf ", loopStartSecs, loopEndSecs);
                    ZB_ASSERT_AS(loopStartSecs == 0 || (loopStartSecs >= crossfadeSecs),
                                 "loopStartSecs == 0 || (loopStartSecs >= crossfadeSecs)", "Soundbank::load",
                                 "Invalid cross fade. loopStart:%lf, crossfade:%lf ", loopStartSecs, crossfadeSecs);
                }
                info->loopStart = secondsToFrames(loopStartSecs, sampleRate_);
                info->loopEnd = secondsToFrames(loopEndSecs, sampleRate_);
                info->crossfade = secondsToFrames(crossfadeSecs, sampleRate_);
                ZB_ASSERT_AS(info->loopStart >= 0, "info->loopStart >= 0", "Soundbank::load", "%s : %d < 0 ! ",
                             info->fileName.c_str(), info->loopStart);
                ZB_ASSERT_AS(info->crossfade >= 0, "info->crossfade >= 0", "Soundbank::load", "%s : %d < 0 ! ",
                             info->fileName.c_str(), info->crossfade);
                ZB_ASSERT_AS(info->loopEnd >= 0, "info->loopEnd >= 0", "Soundbank::load", "%s : %d < 0 ! ",
                             info->fileName.c_str(), info->loopEnd);
                ZB_ASSERT_AS(info->loopStart >= info->crossfade, "info->loopStart >= info->crossfade",
                             "Soundbank::load", "%s : %d < %d ! ", info->fileName.c_str(), info->loopStart,
                             info->crossfade);
                ZB_ASSERT_AS(info->loopEnd == 0 || (!drumKit || isCreatorsKit),
                             "info->loopEnd == 0 || (!drumKit || isCreatorsKit)", "Soundbank::load",
                             "Looping not allowed on instruments in category 'kit', unless it's a 'creators-kit' ");
                // A looping kit sample stops on note-off.
                if (drumKit && loopEndSecs != 0.0)
                    for (int32_t note = firstNote; note <= lastNote; ++note)
                        ignoreNoteOff.reset(static_cast<size_t>(note));
            }
            samples.push_back(std::move(info));
        }
    }

    const bool rangeHasGaps = static_cast<int64_t>(numNotesSupported) != static_cast<int64_t>(highestNote) - lowestNote + 1;
    ZB_ASSERT_AS(drumKit || !rangeHasGaps, "drumKit || !rangeHasGaps", "Soundbank::load",
                 "Non-kit soundbank has gaps in range. numNotesSupported:%d, lowestNote:%d, highestNote:%d, "
                 "soundbank:%s ",
                 numNotesSupported, lowestNote, highestNote, bankName);
    if (isCreatorsKit)
    {
        ZB_ASSERT_AS(drumKit, "drumKit", "Soundbank::load",
                     "'creators-kit' soundbank expected to have 'category' set to 'kit' ");
        ZB_ASSERT_AS(lowestNote == 36 && !rangeHasGaps, "lowestNote == 36 && !rangeHasGaps", "Soundbank::load",
                     "'creators-kit' soundbank expected to cover exactly 16 notes from 36 to 51. numNotesSupported:%d, "
                     "lowestNote:%d, highestNote:%d, soundbank:%s ", numNotesSupported, lowestNote, highestNote,
                     bankName);
    }
}
