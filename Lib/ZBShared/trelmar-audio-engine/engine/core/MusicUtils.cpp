#include "core/MusicUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "core/ErrorReport.h"

using zb::Snap;

namespace
{
const std::map<std::string, Snap> snapSlugs = {
    { "off", Snap::ToNone },
    { "eightBar", Snap::To8Bars },
    { "fourBar", Snap::To4Bars },
    { "twoBar", Snap::To2Bars },
    { "oneBar", Snap::To1Bar },
    { "halfNote", Snap::ToHalf },
    { "dottedQuarterNote", Snap::ToDottedQuarter },
    { "halfNoteTriplet", Snap::ToHalfTriplet },
    { "quarterNote", Snap::ToQuarter },
    { "dottedEighthNote", Snap::ToDotted8th },
    { "quarterNoteTriplet", Snap::ToQuarterTriplet },
    { "eighthNote", Snap::To8th },
    { "dottedSixteenthNote", Snap::ToDotted16th },
    { "eighthNoteTriplet", Snap::To8thTriplet },
    { "sixteenthNote", Snap::To16th },
    { "dottedThirtySecondNote", Snap::ToDotted32nd },
    { "sixteenthNoteTriplet", Snap::To16thTriplet },
    { "thirtySecondNote", Snap::To32nd },
    { "dottedSixtyFourthNote", Snap::ToDotted64th },
    { "thirtySecondNoteTriplet", Snap::To32ndTriplet },
    { "sixtyFourthNote", Snap::To64th },
    { "dottedOneHundredTwentyEighthNote", Snap::ToDotted128th },
    { "sixtyFourthNoteTriplet", Snap::To64thTriplet },
    { "oneHundredTwentyEighthNote", Snap::To128th },
};

const std::map<Snap, double>& noteLengths()
{
    static const std::map<Snap, double> lengths = {
        { Snap::ToNone, 0.0 },           { Snap::ToHalf, 2.0 },         { Snap::ToDottedQuarter, 1.5 },
        { Snap::ToHalfTriplet, 4.0 / 3.0 }, { Snap::ToQuarter, 1.0 },   { Snap::ToDotted8th, 0.75 },
        { Snap::ToQuarterTriplet, 2.0 / 3.0 }, { Snap::To8th, 0.5 },    { Snap::ToDotted16th, 0.375 },
        { Snap::To8thTriplet, 1.0 / 3.0 }, { Snap::To16th, 0.25 },      { Snap::ToDotted32nd, 0.1875 },
        { Snap::To16thTriplet, 1.0 / 6.0 }, { Snap::To32nd, 0.125 },    { Snap::ToDotted64th, 0.09375 },
        { Snap::To32ndTriplet, 1.0 / 12.0 }, { Snap::To64th, 0.0625 },  { Snap::ToDotted128th, 0.046875 },
        { Snap::To64thTriplet, 1.0 / 24.0 }, { Snap::To128th, 0.03125 },
    };
    return lengths;
}

const std::map<Snap, double>& barCounts()
{
    static const std::map<Snap, double> counts = {
        { Snap::To8Bars, 8.0 }, { Snap::To4Bars, 4.0 }, { Snap::To2Bars, 2.0 }, { Snap::To1Bar, 1.0 },
    };
    return counts;
}

constexpr zb::TimeSignature kDefaultTimeSig { 4, 4 };
} // namespace

namespace MusicUtils
{
std::string snapToSlug(Snap snap)
{
    for (const auto& [slug, value] : snapSlugs)
        if (value == snap)
            return slug;
    zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::snapToSlug",
                               "MusicUtils::snapToSlug: snap value not found. snap:%d", static_cast<int>(snap));
    return "quarterNote";
}

Snap slugToSnap(const std::string& slug)
{
    const auto it = snapSlugs.find(slug);
    if (it != snapSlugs.end())
        return it->second;
    zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::slugToSnap",
                               "MusicUtils::slugToSnap Unknown slug value. %s", slug.c_str());
    return Snap::ToQuarter;
}

bool isValidTimeSig(zb::TimeSignature timeSig)
{
    if (timeSig.beats < 1 || timeSig.beats > 99)
        return false;
    for (int unit = 1; unit <= 32; unit *= 2)
        if (timeSig.beatUnit == unit)
            return true;
    return false;
}

bool isValidTempo(double tempoBpm)
{
    return tempoBpm >= 8.0 && tempoBpm <= 999.0;
}

double snapToBeats(Snap snap, zb::TimeSignature timeSig)
{
    const auto note = noteLengths().find(snap);
    if (note != noteLengths().end())
        return note->second;
    const auto bars = barCounts().find(snap);
    if (bars == barCounts().end())
    {
        zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::snapToBeats", "Invalid snap value. snap:%d",
                                   static_cast<int>(snap));
        return 1.0;
    }
    if (!isValidTimeSig(timeSig))
    {
        zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::snapToBeats",
                                   "Invalid timeSig %d/%d, defaulting to %d/%d", timeSig.beats, timeSig.beatUnit,
                                   kDefaultTimeSig.beats, kDefaultTimeSig.beatUnit);
        timeSig = kDefaultTimeSig;
    }
    return timeSig.beats * 4.0 / timeSig.beatUnit * bars->second;
}

double snapToSeconds(Snap snap, double tempoBpm, zb::TimeSignature timeSig)
{
    if (!isValidTempo(tempoBpm))
    {
        zb::reportAssertionFailure("false", __FILE__, __LINE__, "MusicUtils::snapToSeconds",
                                   "Invalid bpm %.3lf, defaulting to %.3lf", tempoBpm, 120.0);
        tempoBpm = 120.0;
    }
    return snapToBeats(snap, timeSig) * 60.0 / tempoBpm;
}

double snapToTicks(Snap snap, int ticksPerQuarter, zb::TimeSignature timeSig)
{
    return snapToBeats(snap, timeSig) * ticksPerQuarter;
}

double quantizeToSnap(double positionTicks, Snap snap, int ticksPerQuarter, zb::TimeSignature timeSig)
{
    const double step = snapToBeats(snap, timeSig) * ticksPerQuarter;
    if (step == 0.0)
        return positionTicks;
    return std::round(positionTicks / step) * step;
}

double ticksToSecs(double ticks, int ticksPerQuarter, double tempoBpm)
{
    if (ticks == 0.0)
        return 0.0;
    ZB_ASSERT_AS(ticksPerQuarter > 0, "ticksPerQuarter > 0", "zb::MusicUtils::ticksToSecs", "ticksPerQuarter:%d",
                 ticksPerQuarter);
    if (tempoBpm == 0.0)
        tempoBpm = DBL_MIN;
    return (60.0 / tempoBpm) * (ticks / ticksPerQuarter);
}

double secsToTicks(double seconds, int ticksPerQuarter, double tempoBPM)
{
    if (!ZB_ASSERT_AS(tempoBPM > 0, "tempoBPM > 0", "zb::MusicUtils::secsToTicks", "Invalid tempoBPM:%lf", tempoBPM))
        return 0.0;
    if (!ZB_ASSERT_AS(ticksPerQuarter > 0, "ticksPerQuarter > 0", "zb::MusicUtils::secsToTicks",
                      "Invalid ticksPerQuarter:%d", ticksPerQuarter))
        return 0.0;
    if (seconds == 0.0)
        return 0.0;
    return ticksPerQuarter * seconds * tempoBPM / 60.0;
}

double ticksToSamples(double ticks, int ticksPerQuarter, double tempoBpm, int32_t sampleRate)
{
    return ticksToSecs(ticks, ticksPerQuarter, tempoBpm) * sampleRate;
}

double samplesToTicks(double samples, int ticksPerQuarter, double tempoBpm, int32_t sampleRate)
{
    return secsToTicks(samples / sampleRate, ticksPerQuarter, tempoBpm);
}

namespace
{
template <typename Convert>
std::vector<CurvePoint> convertCurve(const std::vector<CurvePoint>& curve, const char* function, Convert convert)
{
    std::vector<CurvePoint> out;
    out.reserve(curve.size());
    for (const CurvePoint& p : curve)
    {
        if (!(0 <= p.position))
            zb::reportAssertionFailure("0 <= p.position", __FILE__, __LINE__, function, "Position must be non-negative.");
        out.push_back({ convert(p.position), p.value });
    }
    return out;
}
} // namespace

std::vector<CurvePoint> secsToTicksCurve(const std::vector<CurvePoint>& curve, int ticksPerQuarter, double tempoBpm)
{
    return convertCurve(curve, "MusicUtils::secsToTicksCurve",
                        [&](double s) { return secsToTicks(s, ticksPerQuarter, tempoBpm); });
}

std::vector<CurvePoint> ticksToSecsCurve(const std::vector<CurvePoint>& curve, int ticksPerQuarter, double tempoBpm)
{
    return convertCurve(curve, "MusicUtils::ticksToSecsCurve",
                        [&](double t) { return ticksToSecs(t, ticksPerQuarter, tempoBpm); });
}

std::string timeSigToString(int numerator, int denominatorPower)
{
    const long long denominator = (denominatorPower >= 0 && denominatorPower < 62) ? (1LL << denominatorPower) : 0;
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}
} // namespace MusicUtils

namespace MusicUtils
{
const std::vector<SyncRateFactor>& syncRateFactors()
{
    static const std::vector<SyncRateFactor> factors = {
        { 1.0 / 240.0, "1/1" },  { 1.0 / 180.0, "1/2D" },  { 1.0 / 160.0, "1/1T" }, { 1.0 / 120.0, "1/2" },
        { 1.0 / 90.0, "1/4D" },  { 1.0 / 80.0, "1/2T" },   { 1.0 / 60.0, "1/4" },   { 1.0 / 45.0, "1/8D" },
        { 1.0 / 40.0, "1/4T" },  { 1.0 / 30.0, "1/8" },    { 1.0 / 22.5, "1/16D" }, { 1.0 / 20.0, "1/8T" },
        { 1.0 / 15.0, "1/16" },  { 1.0 / 11.25, "1/32D" }, { 1.0 / 10.0, "1/16T" }, { 1.0 / 7.5, "1/32" },
    };
    return factors;
}

size_t syncRateIndex(double control)
{
    const size_t last = syncRateFactors().size() - 1;
    if (!(control > 0.0)) // NaN selects the first row too
        return 0;
    if (control >= 1.0)
        return last;
    return std::min(static_cast<size_t>(control * static_cast<double>(syncRateFactors().size())), last);
}
} // namespace MusicUtils
