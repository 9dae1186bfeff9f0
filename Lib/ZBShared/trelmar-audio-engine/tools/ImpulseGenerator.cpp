#include "ImpulseGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// splitmix64: small, fast and identical on every platform.
class Random
{
public:
    explicit Random(const std::string& seedText)
    {
        state = 0xcbf29ce484222325ull;
        for (char c : seedText)
            state = (state ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    }
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double bipolar() { return uniform() * 2.0 - 1.0; }

private:
    uint64_t state;
};

void normalise(std::vector<float>& samples, double peak)
{
    float maxAbs = 0.0f;
    for (float s : samples)
        maxAbs = std::max(maxAbs, std::fabs(s));
    if (maxAbs > 0.0f)
        for (float& s : samples)
            s = static_cast<float>(s * peak / maxAbs);
}

// ---- rooms, halls, plates ----

struct SpaceRecipe
{
    double rt60;       // seconds to fall by 60 dB
    double length;     // seconds of response
    double earlySpan;  // seconds over which early reflections arrive (0 = none, e.g. a plate)
    double brightStart;
    double brightEnd;  // low-pass corner at the end of the tail (HF damping)
};

const std::map<std::string, SpaceRecipe> spaces = {
    { "atriumADED", { 2.2, 1.6, 0.060, 12000, 2500 } },
    { "chamber", { 1.4, 1.1, 0.030, 11000, 3000 } },
    { "church", { 3.2, 2.2, 0.080, 9000, 1800 } },
    { "classroom", { 0.7, 0.55, 0.020, 12000, 4000 } },
    { "collegeStairwell", { 1.8, 1.3, 0.045, 12000, 3500 } },
    { "drumBooth2", { 0.3, 0.25, 0.008, 14000, 6000 } },
    { "hallADED", { 2.0, 1.5, 0.050, 10000, 2200 } },
    { "hotelHall", { 1.6, 1.2, 0.040, 9000, 2500 } },
    { "largeHall", { 2.6, 1.9, 0.070, 9500, 2000 } },
    { "longPlate", { 2.8, 2.0, 0.0, 15000, 5000 } },
    { "mediumAmbience", { 0.9, 0.65, 0.025, 12000, 4000 } },
    { "room", { 0.8, 0.6, 0.020, 11000, 3500 } },
    { "smallAmbience", { 0.5, 0.4, 0.012, 13000, 5000 } },
    { "smallHall", { 1.5, 1.15, 0.035, 10500, 2600 } },
    { "studentUnionStairwellTop", { 1.9, 1.4, 0.050, 11500, 3000 } },
    { "womensInstitute", { 1.2, 0.9, 0.030, 10000, 3000 } },
};

GeneratedAudio makeSpace(const std::string& name, const SpaceRecipe& r, bool shortVariant)
{
    GeneratedAudio out;
    out.numChannels = 2;
    out.sampleRate = kRate;
    const size_t frames = shortVariant ? 384 : static_cast<size_t>(r.length * kRate);
    // A short variant decays within its few hundred samples.
    const double rt60 = shortVariant ? static_cast<double>(frames) / kRate * 1.2 : r.rt60;
    out.samples.assign(frames * 2, 0.0f);
    Random rng(name);

    for (int ch = 0; ch < 2; ++ch)
    {
        double lowpassState = 0.0;
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double envelope = std::exp(-6.907755 * t / rt60);
            const double progress = static_cast<double>(i) / static_cast<double>(frames);
            const double corner = r.brightStart * std::pow(r.brightEnd / r.brightStart, progress);
            const double a = 1.0 - std::exp(-2.0 * kPi * corner / kRate);
            // Diffuse onset: the tail builds up over the first few milliseconds.
            const double onset = std::min(1.0, t / 0.004 + 0.05);
            const double x = rng.bipolar() * envelope * onset;
            lowpassState += a * (x - lowpassState);
            out.samples[i * 2 + static_cast<size_t>(ch)] = static_cast<float>(lowpassState);
        }
        if (r.earlySpan > 0.0 && !shortVariant)
        {
            const int taps = 8;
            for (int k = 0; k < taps; ++k)
            {
                const double when = 0.002 + r.earlySpan * (static_cast<double>(k) + rng.uniform()) / taps;
                const auto index = static_cast<size_t>(when * kRate);
                if (index >= frames)
                    continue;
                const double gain = 0.9 * std::pow(0.75, k) * (rng.uniform() < 0.5 ? -1.0 : 1.0);
                out.samples[index * 2 + static_cast<size_t>(ch)] += static_cast<float>(gain);
            }
        }
    }
    normalise(out.samples, 0.5);
    return out;
}

// ---- springs ----

GeneratedAudio makeSpring(const std::string& name, double length, int channels, double roundTrip, double decayPerEcho)
{
    GeneratedAudio out;
    out.numChannels = channels;
    out.sampleRate = kRate;
    const auto frames = static_cast<size_t>(length * kRate);
    out.samples.assign(frames * static_cast<size_t>(channels), 0.0f);
    Random rng(name);
    for (int ch = 0; ch < channels; ++ch)
    {
        const double trip = roundTrip * (1.0 + 0.03 * ch);
        for (int k = 0;; ++k)
        {
            const double start = 0.004 + k * trip;
            if (start >= length)
                break;
            const double amplitude = std::pow(decayPerEcho, k);
            // Each echo is a descending chirp that spreads further with every trip (dispersion).
            const double duration = 0.012 * (1.0 + 0.7 * k);
            const double fHigh = 4500.0;
            const double fLow = 180.0;
            double phase = 0.0;
            const auto first = static_cast<size_t>(start * kRate);
            const auto count = static_cast<size_t>(duration * kRate);
            for (size_t i = 0; i < count && first + i < frames; ++i)
            {
                const double u = static_cast<double>(i) / static_cast<double>(count);
                const double freq = fHigh * std::pow(fLow / fHigh, u);
                phase += 2.0 * kPi * freq / kRate;
                const double window = std::sin(kPi * u);
                out.samples[(first + i) * static_cast<size_t>(channels) + static_cast<size_t>(ch)] +=
                    static_cast<float>(amplitude * window * std::sin(phase));
            }
        }
        // A little diffuse noise under the echoes.
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            out.samples[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] +=
                static_cast<float>(0.03 * rng.bipolar() * std::exp(-4.0 * t / length));
        }
    }
    normalise(out.samples, 0.5);
    return out;
}

// ---- speaker cabinets ----

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad makeFilter(int kind, double f0, double q, double gainDb)
{
    // RBJ audio-EQ cookbook: 0 high-pass, 1 low-pass, 2 peaking.
    const double w0 = 2.0 * kPi * f0 / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    double b0, b1, b2, a0, a1, a2;
    if (kind == 0)
    {
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
    }
    else if (kind == 1)
    {
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
    }
    else
    {
        const double A = std::pow(10.0, gainDb / 40.0);
        b0 = 1 + alpha * A;
        b1 = -2 * c;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * c;
        a2 = 1 - alpha / A;
    }
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

struct CabinetRecipe
{
    double highPass;
    double presenceFreq;
    double presenceGainDb;
    double lowPass;
    double lowMidDipFreq;
    size_t length;
};

const std::map<std::string, CabinetRecipe> cabinets = {
    { "1x12JensenAlnico", { 90, 2600, 6, 5200, 450, 1024 } },
    { "1x12TweedDeluxe", { 100, 2200, 5, 4800, 500, 1024 } },
    { "2x12Celestion", { 80, 3000, 7, 5500, 400, 1024 } },
    { "2x12Roland", { 75, 3400, 5, 6500, 380, 1024 } },
    { "ampegAxisShort", { 45, 1800, 4, 3800, 300, 512 } },
    { "bassman30Short", { 60, 2000, 5, 4200, 420, 512 } },
    { "mesaCabShort", { 70, 2800, 6, 5000, 350, 512 } },
    { "orangeClassicShort", { 85, 2400, 7, 4600, 480, 512 } },
    { "tweedCabShort", { 95, 2300, 5, 4700, 520, 512 } },
    { "twinCab", { 80, 3200, 6, 6000, 400, 2048 } },
};

GeneratedAudio makeCabinet(const CabinetRecipe& r)
{
    GeneratedAudio out;
    out.numChannels = 1;
    out.sampleRate = kRate;
    Biquad chain[] = {
        makeFilter(0, r.highPass, 0.707, 0),         makeFilter(0, r.highPass * 1.1, 0.9, 0),
        makeFilter(2, r.lowMidDipFreq, 1.2, -3.0),   makeFilter(2, r.presenceFreq, 1.4, r.presenceGainDb),
        makeFilter(1, r.lowPass, 0.8, 0),            makeFilter(1, r.lowPass * 1.2, 0.707, 0),
    };
    out.samples.resize(r.length);
    for (size_t i = 0; i < r.length; ++i)
    {
        double x = i == 0 ? 1.0 : 0.0;
        for (Biquad& f : chain)
            x = f.process(x);
        // Fade the last eighth so the cut does not click.
        const size_t fadeStart = r.length - r.length / 8;
        if (i >= fadeStart)
            x *= 0.5 * (1.0 + std::cos(kPi * static_cast<double>(i - fadeStart) / static_cast<double>(r.length / 8)));
        out.samples[i] = static_cast<float>(x);
    }
    normalise(out.samples, 0.7);
    return out;
}

// ---- tuner chime ----

GeneratedAudio makeChime()
{
    GeneratedAudio out;
    out.numChannels = 1;
    out.sampleRate = kRate;
    const size_t frames = static_cast<size_t>(0.35 * kRate);
    out.samples.resize(frames);
    const double partials[][2] = { { 1318.51, 1.0 }, { 2637.02, 0.35 }, { 3955.53, 0.12 } };
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.003);
        double s = 0.0;
        for (const auto& p : partials)
            s += p[1] * std::sin(2.0 * kPi * p[0] * t) * std::exp(-t * (6.0 + p[0] / 800.0));
        out.samples[i] = static_cast<float>(attack * s);
    }
    normalise(out.samples, 0.6);
    return out;
}
} // namespace

bool generateAudioResource(const std::string& baseName, GeneratedAudio& out)
{
    if (const auto it = cabinets.find(baseName); it != cabinets.end())
    {
        out = makeCabinet(it->second);
        return true;
    }
    if (baseName == "Ziri_Tuner_Correct_Mono")
    {
        out = makeChime();
        return true;
    }
    if (baseName == "spring_IR")
    {
        out = makeSpring(baseName, 0.25, 1, 0.032, 0.55);
        return true;
    }
    if (baseName == "vintageSpring")
    {
        out = makeSpring(baseName, 1.4, 2, 0.041, 0.72);
        return true;
    }
    const std::string shortSuffix = "Short";
    const bool isShort = baseName.size() > shortSuffix.size() &&
                         baseName.compare(baseName.size() - shortSuffix.size(), shortSuffix.size(), shortSuffix) == 0;
    const std::string spaceName = isShort ? baseName.substr(0, baseName.size() - shortSuffix.size()) : baseName;
    if (const auto it = spaces.find(spaceName); it != spaces.end())
    {
        out = makeSpace(baseName, it->second, isShort);
        return true;
    }
    return false;
}
