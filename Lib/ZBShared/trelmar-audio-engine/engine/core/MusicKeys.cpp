#include <algorithm>
#include <map>

#include "core/ErrorReport.h"
#include "core/MusicUtils.h"

using zb::KeySig;
using zb::Scale;
using zb::Tonic;

namespace
{
std::vector<bool> flags(std::initializer_list<int> classes)
{
    std::vector<bool> out(12, false);
    for (int c : classes)
        out[static_cast<size_t>(c)] = true;
    return out;
}

const std::map<std::string, Tonic> tonicAliases = {
    { "tonic_Db", Tonic::Cs_Db }, { "tonic_Eb", Tonic::Ds_Eb }, { "tonic_Gb", Tonic::Fs_Gb }, { "tonic_Ab", Tonic::Gs_Ab },
    { "tonic_Bb", Tonic::As_Bb }, { "tonic_B", Tonic::B_Cb },   { "tonic_none", Tonic::Undefined },
};

const std::map<std::string, Scale> scaleAliases = {
    { "scale_blues", Scale::MinorBlues },
    { "scale_none", Scale::Undefined },
};

const MusicUtils::ScaleItem* findScale(Scale scale)
{
    for (const auto& item : MusicUtils::scaleList())
        if (item.scale == scale)
            return &item;
    return nullptr;
}

const MusicUtils::KeySigItem* findKeySig(KeySig keySig)
{
    for (const auto& item : MusicUtils::keySigList())
        if (item.keySig == keySig)
            return &item;
    return nullptr;
}

int getMatchingRotation(const std::vector<bool>& x, const std::vector<bool>& y)
{
    if (!ZB_ASSERT_AS(x.size() == y.size(), "x.size() == y.size()", "getMatchingRotation",
                      "x and y must be same length"))
        return -1;
    if (std::count(x.begin(), x.end(), true) != std::count(y.begin(), y.end(), true))
        return -1;
    const size_t n = x.size();
    for (size_t k = 0; k < n; ++k)
    {
        bool same = true;
        for (size_t j = 0; j < n && same; ++j)
            same = x[(j + k) % n] == y[j];
        if (same)
            return static_cast<int>(k);
    }
    return -1;
}
} // namespace

namespace MusicUtils
{
const std::vector<const char*>& tonicList()
{
    static const std::vector<const char*> list = {
        "tonic_C",     "tonic_Cs_Db", "tonic_D", "tonic_Ds_Eb", "tonic_E",     "tonic_F",         "tonic_Fs_Gb",
        "tonic_G",     "tonic_Gs_Ab", "tonic_A", "tonic_As_Bb", "tonic_B_Cb", "tonic_undefined",
    };
    return list;
}

const std::vector<ScaleItem>& scaleList()
{
    static const std::vector<ScaleItem> list = {
        { Scale::Major, "scale_major", false, flags({ 0, 2, 4, 5, 7, 9, 11 }) },
        { Scale::Minor, "scale_minor", true, flags({ 0, 2, 3, 5, 7, 8, 10 }) },
        { Scale::MajorPentatonic, "scale_major_pentatonic", false, flags({ 0, 2, 4, 7, 9 }) },
        { Scale::MinorPentatonic, "scale_minor_pentatonic", true, flags({ 0, 3, 5, 7, 10 }) },
        { Scale::Chromatic, "scale_chromatic", std::nullopt, flags({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
        { Scale::MajorBlues, "scale_major_blues", false, flags({ 0, 2, 3, 4, 7, 9 }) },
        { Scale::MinorBlues, "scale_minor_blues", true, flags({ 0, 3, 5, 6, 7, 10 }) },
        { Scale::HarmonicMajor, "scale_harmonic_major", false, flags({ 0, 2, 4, 5, 7, 8, 11 }) },
        { Scale::HarmonicMinor, "scale_harmonic_minor", true, flags({ 0, 2, 3, 5, 7, 8, 11 }) },
        { Scale::Undefined, "scale_undefined", std::nullopt, {} },
        { Scale::Custom, "scale_custom", std::nullopt, {} },
    };
    return list;
}

const std::vector<KeySigItem>& keySigList()
{
    static const std::vector<KeySigItem> list = {
        { { 0, 0 }, "C major", Tonic::C },         { { -1, 0 }, "F major", Tonic::F },
        { { 1, 0 }, "G major", Tonic::G },         { { -2, 0 }, "B\u266D major", Tonic::As_Bb },
        { { 2, 0 }, "D major", Tonic::D },         { { -3, 0 }, "E\u266D major", Tonic::Ds_Eb },
        { { 3, 0 }, "A major", Tonic::A },         { { -4, 0 }, "A\u266D major", Tonic::Gs_Ab },
        { { 4, 0 }, "E major", Tonic::E },         { { -5, 0 }, "D\u266D major", Tonic::Cs_Db },
        { { 5, 0 }, "B major", Tonic::B_Cb },      { { -6, 0 }, "G\u266D major", Tonic::Fs_Gb },
        { { 6, 0 }, "F\u266F major", Tonic::Fs_Gb }, { { -7, 0 }, "C\u266D major", Tonic::B_Cb },
        { { 7, 0 }, "C\u266F major", Tonic::Cs_Db },
        { { 0, 1 }, "A minor", Tonic::A },         { { -1, 1 }, "D minor", Tonic::D },
        { { 1, 1 }, "E minor", Tonic::E },         { { -2, 1 }, "G minor", Tonic::G },
        { { 2, 1 }, "B minor", Tonic::B_Cb },      { { -3, 1 }, "C minor", Tonic::C },
        { { 3, 1 }, "F\u266F minor", Tonic::Fs_Gb }, { { -4, 1 }, "F minor", Tonic::F },
        { { 4, 1 }, "C\u266F minor", Tonic::Cs_Db }, { { -5, 1 }, "B\u266D minor", Tonic::As_Bb },
        { { 5, 1 }, "G\u266F minor", Tonic::Gs_Ab }, { { -6, 1 }, "E\u266D minor", Tonic::Ds_Eb },
        { { 6, 1 }, "D\u266F minor", Tonic::Ds_Eb }, { { -7, 1 }, "A\u266D minor", Tonic::Gs_Ab },
        { { 7, 1 }, "A\u266F minor", Tonic::As_Bb },
    };
    return list;
}

std::string tonicToSlug(Tonic tonic)
{
    const auto index = static_cast<int>(tonic);
    const auto& list = tonicList();
    if (index < 0 || index >= static_cast<int>(list.size()))
    {
        zb::reportAssertionFailure("tonicIt != tonicList.end()", __FILE__, __LINE__, "MusicUtils::tonicToSlug",
                                   "Can't find tonic. tonic:%d", index);
        return list.back();
    }
    return list[static_cast<size_t>(index)];
}

std::string scaleToSlug(Scale scale)
{
    const ScaleItem* item = findScale(scale);
    if (item == nullptr)
    {
        zb::reportAssertionFailure("scaleIt != scaleList.end()", __FILE__, __LINE__, "MusicUtils::scaleToSlug",
                                   "Can't find scale. scale:%d", static_cast<int>(scale));
        return "scale_undefined";
    }
    return item->slug;
}

Tonic slugToTonic(const std::string& slug)
{
    if (const auto alias = tonicAliases.find(slug); alias != tonicAliases.end())
        return alias->second;
    const auto& list = tonicList();
    for (size_t i = 0; i < list.size(); ++i)
        if (slug == list[i])
            return static_cast<Tonic>(i);
    zb::reportAssertionFailure("tonicIt != tonicList.end()", __FILE__, __LINE__, "MusicUtils::slugToTonic",
                               "Can't find tonic slug:%s. Returning zb::Tonic::Undefined.", slug.c_str());
    return Tonic::Undefined;
}

Scale slugToScale(const std::string& slug)
{
    if (const auto alias = scaleAliases.find(slug); alias != scaleAliases.end())
        return alias->second;
    for (const auto& item : scaleList())
        if (slug == item.slug)
            return item.scale;
    zb::reportAssertionFailure("scaleIt != scaleList.end()", __FILE__, __LINE__, "MusicUtils::slugToScale",
                               "Can't find scale slug:%s. Returning zb::Scale::Undefined.", slug.c_str());
    return Scale::Undefined;
}

int tonicToPitchClass(Tonic tonic)
{
    const int value = static_cast<int>(tonic);
    return (value >= 0 && value < 12) ? value : -1;
}

std::optional<bool> getScaleMode(Scale scale)
{
    const ScaleItem* item = findScale(scale);
    return item ? item->isMinor : std::nullopt;
}

void transposeScale(int tonicPitchClass, const std::vector<bool>& scalePitchClassStates, std::vector<bool>& out)
{
    const bool tonicOk = ZB_ASSERT_AS(tonicPitchClass >= 0 && tonicPitchClass < SEMITONES_PER_OCTAVE,
                                      "tonicPitchClass >= 0 && tonicPitchClass < SEMITONES_PER_OCTAVE",
                                      "MusicUtils::transposeScale", "Out-of-range tonicPitchClass:%d", tonicPitchClass);
    const bool sizeOk = ZB_ASSERT_AS(scalePitchClassStates.size() == SEMITONES_PER_OCTAVE,
                                     "scalePitchClassStates.size() == SEMITONES_PER_OCTAVE",
                                     "MusicUtils::transposeScale", "Incorrect size. scalePitchClassStates.size():%d",
                                     static_cast<int>(scalePitchClassStates.size()));
    const std::vector<bool> input = scalePitchClassStates; // input and output may be one array
    out = input;
    if (!tonicOk || !sizeOk)
        return; // rotation is defined only for twelve flags and a tonic 0..11; the copy stands
    for (int i = 0; i < SEMITONES_PER_OCTAVE; ++i)
        out[static_cast<size_t>((i + tonicPitchClass) % SEMITONES_PER_OCTAVE)] = input[static_cast<size_t>(i)];
}

bool tonicScaleToPitchClassStates(Tonic tonic, Scale scale, std::vector<bool>& pitchClassStates)
{
    if (tonic == Tonic::Undefined || scale == Scale::Undefined)
    {
        pitchClassStates.assign(12, false);
        return false;
    }
    const ScaleItem* item = findScale(scale);
    if (item == nullptr)
    {
        zb::reportAssertionFailure("scaleIt != scaleList.end()", __FILE__, __LINE__,
                                   "MusicUtils::tonicScaleToPitchClassStates", "Can't find scale:%d",
                                   static_cast<int>(scale));
        return false;
    }
    pitchClassStates = item->pitchClassStates;
    transposeScale(static_cast<int>(tonic), pitchClassStates, pitchClassStates);
    return true;
}

void pitchClassStatesToTonicScale(const std::vector<bool>& pitchClassStates, Tonic& tonic, Scale& scale)
{
    tonic = Tonic::Undefined;
    scale = Scale::Undefined;
    for (const auto& item : scaleList())
    {
        if (item.pitchClassStates.empty())
            continue;
        const int rotation = getMatchingRotation(pitchClassStates, item.pitchClassStates);
        if (rotation < 0)
            continue;
        scale = item.scale;
        if (item.isMinor.has_value())
        {
            const int mi = *item.isMinor ? 1 : 0;
            for (const auto& key : keySigList())
            {
                if (key.keySig.mi == mi && static_cast<int>(key.tonic) == rotation)
                {
                    tonic = key.tonic;
                    break;
                }
            }
        }
        return;
    }
}

KeySig getKeySignatureFromScaleAndTonic(Scale scale, Tonic tonic)
{
    if (scale == Scale::Undefined || tonic == Tonic::Undefined)
        return {};
    const ScaleItem* item = findScale(scale);
    if (item == nullptr)
    {
        zb::reportAssertionFailure("scaleIt != scaleList.end()", __FILE__, __LINE__,
                                   "MusicUtils::getKeySignatureFromScaleAndTonic",
                                   "Can't find scale in scaleList? scale:%d", static_cast<int>(scale));
        return {};
    }
    if (!item->isMinor.has_value())
        return {};
    const int mi = *item->isMinor ? 1 : 0;
    for (const auto& key : keySigList())
        if (key.keySig.mi == mi && key.tonic == tonic)
            return key.keySig;
    // Slugs are printed through the checked lookups; an unlisted tonic prints as undefined.
    const int tonicValue = static_cast<int>(tonic);
    const char* tonicSlug = (tonicValue >= 0 && tonicValue < 13) ? tonicList()[static_cast<size_t>(tonicValue)] : "tonic_undefined";
    zb::reportAssertionFailure("keySigIt != keySigList.end()", __FILE__, __LINE__,
                               "MusicUtils::getKeySignatureFromScaleAndTonic", "Can't find key!? scale:%s, tonic:%s",
                               item->slug, tonicSlug);
    return {};
}

void keySigToTonicAndScale(KeySig keySig, Tonic& tonic, Scale& scale)
{
    const KeySigItem* item = findKeySig(keySig);
    if (item == nullptr)
    {
        tonic = Tonic::Undefined;
        scale = Scale::Undefined;
        return;
    }
    tonic = item->tonic;
    scale = keySig.mi == 1 ? Scale::Minor : Scale::Major;
}

Tonic keySigToTonic(KeySig keySig)
{
    Tonic tonic;
    Scale scale;
    keySigToTonicAndScale(keySig, tonic, scale);
    return tonic;
}

Scale keySigToScale(KeySig keySig)
{
    Tonic tonic;
    Scale scale;
    keySigToTonicAndScale(keySig, tonic, scale);
    return scale;
}

bool keySigIsValid(KeySig keySig)
{
    return findKeySig(keySig) != nullptr;
}

bool keySigIsUndefined(KeySig keySig)
{
    if (keySig == KeySig {})
        return true;
    if (findKeySig(keySig) != nullptr)
        return false;
    zb::reportAssertionFailure("false", __FILE__, __LINE__, "zb::MusicUtils::keySigIsUndefined",
                               "Unknown keySig, treating as undefined. sf:%d, mi:%d", keySig.sf, keySig.mi);
    return true;
}

std::string keySigToString(KeySig keySig)
{
    if (keySig == KeySig {})
        return {};
    const KeySigItem* item = findKeySig(keySig);
    if (item == nullptr)
    {
        zb::reportAssertionFailure("it != keySigList.end()", __FILE__, __LINE__, "MusicUtils::keySigToString",
                                   "Invalid keySig: sf:%d, mi:%d", keySig.sf, keySig.mi);
        return {};
    }
    return item->name;
}

int wrapSemitones(int semitones)
{
    int n = semitones % 12;
    if (n < 0)
        n += 12;
    return n >= 7 ? n - 12 : n;
}

int getKeySigTransposition(KeySig from, KeySig to)
{
    if (keySigIsUndefined(from) || keySigIsUndefined(to))
        return 0;
    return wrapSemitones((to.sf - from.sf) * 7);
}

int getTransposition(int fromKey, int toKey)
{
    ZB_ASSERT_AS(fromKey >= -7 && fromKey <= 7, "fromKey >= -7 && fromKey <= 7", "MusicUtils::getTransposition",
                 "Invalid key signature");
    ZB_ASSERT_AS(toKey >= -7 && toKey <= 7, "toKey >= -7 && toKey <= 7", "MusicUtils::getTransposition",
                 "Invalid key signature");
    return getKeySigTransposition({ fromKey, 0 }, { toKey, 0 });
}

KeySig transposeKeySig(KeySig keySig, int semitones)
{
    Tonic tonic;
    Scale scale;
    keySigToTonicAndScale(keySig, tonic, scale);
    if (tonic == Tonic::Undefined)
        return getKeySignatureFromScaleAndTonic(scale, tonic);
    int pc = (static_cast<int>(tonic) + semitones) % 12;
    if (pc < 0)
        pc += 12;
    return getKeySignatureFromScaleAndTonic(scale, static_cast<Tonic>(pc));
}
} // namespace MusicUtils
