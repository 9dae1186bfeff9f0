#include "MetronomeTables.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace pryx
{
namespace
{
constexpr int sampleRate = 44100;
constexpr double twoPi = 6.283185307179586476925286766559;

// Deterministic noise, so every build and run makes the same bytes.
class NoiseSource
{
public:
    explicit NoiseSource(uint32_t seed) : state(seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double)(state >> 8) / (double)(1u << 23) - 1.0;
    }

private:
    uint32_t state;
};

// One sound's recipe: frames, bit depth and a generator of (left, right) at frame n.
struct SoundRecipe
{
    int32_t id;
    const char* name;
    int bits;
    int frames;
    std::function<void(int frame, double& left, double& right)> generate;
};

void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((uint8_t)((value >> (8 * i)) & 0xff));
}

// Byte by byte like putLE: GCC 12 at -O3 misreads a range insert after reserve() as an overflow.
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)tag[i]);
}

// A plain RIFF WAVE file: "fmt " (PCM, 2 channels, 44.1 kHz) and "data".
std::vector<uint8_t> renderWave(const SoundRecipe& recipe)
{
    const int channels = 2;
    const int bytesPerSample = recipe.bits / 8;
    const uint32_t dataBytes = (uint32_t)(recipe.frames * channels * bytesPerSample);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes + 1);
    putTag(out, "RIFF");
    putLE(out, 36 + dataBytes + (dataBytes & 1), 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2);
    putLE(out, (uint32_t)channels, 2);
    putLE(out, (uint32_t)sampleRate, 4);
    putLE(out, (uint32_t)(sampleRate * channels * bytesPerSample), 4);
    putLE(out, (uint32_t)(channels * bytesPerSample), 2);
    putLE(out, (uint32_t)recipe.bits, 2);
    putTag(out, "data");
    putLE(out, dataBytes, 4);

    const double fullScale = (double)((1 << (recipe.bits - 1)) - 1);
    // A short fade at the end so no sound stops on a step.
    const int fadeFrames = std::min(64, recipe.frames);
    for (int n = 0; n < recipe.frames; ++n)
    {
        double left = 0.0, right = 0.0;
        recipe.generate(n, left, right);
        const int fromEnd = recipe.frames - 1 - n;
        const double fade = fromEnd < fadeFrames ? (double)fromEnd / (double)fadeFrames : 1.0;
        for (double value : { left * fade, right * fade })
        {
            const double clipped = std::max(-1.0, std::min(1.0, value));
            const auto sample = (int32_t)std::lround(clipped * fullScale);
            putLE(out, (uint32_t)sample, bytesPerSample);
        }
    }
    if (dataBytes & 1)
        out.push_back(0);
    return out;
}

double decay(int n, double seconds)
{
    return std::exp(-(double)n / (seconds * sampleRate));
}

double seconds(int n)
{
    return (double)n / sampleRate;
}

// The recipes of the built-in sounds: plain synthesis, no recorded material.
std::vector<SoundRecipe> makeRecipes()
{
    using namespace MetronomeSoundId;
    std::vector<SoundRecipe> recipes;

    auto click = [](double hz, double level) {
        return [hz, level](int n, double& l, double& r) {
            const double t = seconds(n);
            const double v = level * decay(n, 0.012) * (std::sin(twoPi * hz * t) + 0.3 * std::sin(twoPi * 2.0 * hz * t));
            l = r = v;
        };
    };
    recipes.push_back({ StrongClick, "Strong Click", 16, 4096, click(1760.0, 0.7) });
    recipes.push_back({ WeakClick, "Weak Click", 16, 4096, click(1320.0, 0.5) });

    recipes.push_back({ Kick, "Kick", 24, 4052, [](int n, double& l, double& r) {
                           // A falling sine: the phase of a sweep from 160 Hz down towards 45 Hz.
                           const double t = seconds(n);
                           const double phase = twoPi * (45.0 * t + (160.0 - 45.0) * 0.03 * (1.0 - std::exp(-t / 0.03)));
                           l = r = 0.9 * decay(n, 0.035) * std::sin(phase);
                       } });

    recipes.push_back({ Snare, "Snare", 24, 56643, [noise = NoiseSource(0x5eed0004u)](int n, double& l, double& r) mutable {
                           const double t = seconds(n);
                           const double body = 0.35 * decay(n, 0.04) * std::sin(twoPi * 185.0 * t);
                           const double a = noise.next(), b = noise.next();
                           const double rattle = 0.45 * decay(n, 0.18);
                           l = body + rattle * a;
                           r = body + rattle * (0.7 * a + 0.3 * b);
                       } });

    auto hat = [](uint32_t seed, double length, double level) {
        return [noise = NoiseSource(seed), previous = 0.0, length, level](int n, double& l, double& r) mutable {
            // The difference of successive noise values keeps the bright part.
            const double x = noise.next();
            const double bright = x - previous;
            previous = x;
            l = r = level * decay(n, length) * 0.5 * bright;
        };
    };
    recipes.push_back({ OpenHat, "Open Hat", 16, 28352, hat(0x5eed0005u, 0.15, 0.6) });
    recipes.push_back({ ClosedHat, "Closed Hat", 16, 7541, hat(0x5eed0006u, 0.025, 0.7) });

    auto meow = [](double fromHz, double toHz, int frames) {
        return [fromHz, toHz, frames, phase = 0.0](int n, double& l, double& r) mutable {
            // A gliding tone with vibrato and a soft swell and fall.
            const double x = (double)n / frames;
            const double hz = fromHz + (toHz - fromHz) * x + 12.0 * std::sin(twoPi * 6.0 * seconds(n));
            phase += twoPi * hz / sampleRate;
            const double envelope = std::sin(3.14159265358979 * x);
            const double v = 0.4 * envelope * (std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase));
            l = v;
            r = 0.9 * v;
        };
    };
    recipes.push_back({ CatHi, "Cat Hi", 16, 19589, meow(820.0, 610.0, 19589) });
    recipes.push_back({ CatLow, "Cat Low", 16, 19704, meow(520.0, 380.0, 19704) });

    auto cowbell = [](double lowHz, double highHz) {
        return [lowHz, highHz](int n, double& l, double& r) {
            // Two inharmonic square-ish partials, as a struck bell of thin metal.
            const double t = seconds(n);
            const double a = std::tanh(3.0 * std::sin(twoPi * lowHz * t));
            const double b = std::tanh(3.0 * std::sin(twoPi * highHz * t));
            l = r = 0.3 * decay(n, 0.04) * (a + b);
        };
    };
    recipes.push_back({ CowbellHi, "Cowbell Hi", 16, 5513, cowbell(587.0, 845.0) });
    recipes.push_back({ CowbellLow, "Cowbell Low", 16, 5513, cowbell(540.0, 800.0) });
    return recipes;
}

struct SoundStore
{
    std::map<int32_t, std::vector<uint8_t>> files;
    MetronomeSoundMap table;
};

const SoundStore& soundStore()
{
    static const SoundStore store = [] {
        SoundStore s;
        for (const auto& recipe : makeRecipes())
        {
            // The map node keeps the vector, so the bytes stay where the table points.
            const auto& file = s.files.emplace(recipe.id, renderWave(recipe)).first->second;
            MetronomeSound sound;
            sound.id = recipe.id;
            sound.name = recipe.name;
            sound.data = file.data();
            sound.size = (int32_t)file.size();
            s.table.emplace(recipe.id, sound);
        }
        return s;
    }();
    return store;
}
} // namespace

const std::map<int32_t, juce::String>& MetronomeStyleNames()
{
    static const std::map<int32_t, juce::String> names {
        { 1, "Strong / Weak" }, { 2, "Metronome" },      { 3, "Hi-Hat" },
        { 4, "Rock Beat" },     { 5, "4 On The Floor" }, { 6, "More Cowbell" },
    };
    return names;
}

const MetronomeSoundMap& MetronomeSoundTable()
{
    return soundStore().table;
}

MetronomeLayout MakeTwoSoundLayout(int32_t firstSound, int32_t otherSound)
{
    MetronomeLayout layout;
    layout.soundSteps = { { firstSound, { 0 } }, { otherSound, { -1 } } };
    layout.cycleLength = -1;
    layout.accentedSteps = { 0 };
    layout.stepNoteValue = 0;
    return layout;
}

MetronomeLayout MakeOneSoundLayout(int32_t sound)
{
    MetronomeLayout layout;
    layout.soundSteps = { { sound, { 0 } } };
    layout.cycleLength = 1;
    layout.stepNoteValue = 0;
    return layout;
}

const MetronomePatternMap& MetronomePatternTable()
{
    static const MetronomePatternMap patterns = [] {
        using namespace MetronomeSoundId;
        MetronomeLayout rock;
        rock.soundSteps = { { Kick, { 0, 4, 5 } }, { Snare, { 2, 6 } }, { ClosedHat, { 0, 1, 2, 3, 4, 5, 6, 7 } } };
        rock.cycleLength = 8;
        rock.accentedSteps = { 0 };
        rock.stepNoteValue = 8;

        const std::map<int32_t, MetronomeLayout> layouts {
            { 1, MakeTwoSoundLayout(StrongClick, WeakClick) },
            { 2, MakeOneSoundLayout(WeakClick) },
            { 3, MakeOneSoundLayout(ClosedHat) },
            { 4, rock },
            { 5, MakeOneSoundLayout(Kick) },
            { 6, MakeTwoSoundLayout(CowbellHi, CowbellLow) },
        };
        MetronomePatternMap table;
        for (const auto& [id, layout] : layouts)
        {
            MetronomePattern pattern;
            pattern.id = id;
            pattern.name = MetronomeStyleNames().at(id);
            pattern.simple = layout;
            table.emplace(id, pattern);
        }
        return table;
    }();
    return patterns;
}

const MetronomeLayout& ChooseMetronomeLayout(const MetronomePattern& pattern, int32_t numerator)
{
    if (numerator % 3 == 0 && pattern.compound.has_value())
        return *pattern.compound;
    return pattern.simple;
}

std::vector<MetronomeClick> LayOutMetronomeBar(const MetronomeLayout& layout, int32_t numerator, int32_t stepCount)
{
    std::vector<MetronomeClick> clicks;
    if (stepCount <= 0)
        return clicks;
    const int32_t cycle = layout.cycleLength == -1 ? numerator : layout.cycleLength;
    // A cycle of no steps cannot repeat: lay its steps once.
    const int32_t cycles = cycle > 0 ? stepCount / cycle : 0;
    for (const auto& [soundId, listed] : layout.soundSteps)
    {
        std::vector<int32_t> steps = listed;
        if (steps.size() == 1 && steps.front() == -1)
        {
            steps.clear();
            for (int32_t s = 1; s < numerator; ++s)
                steps.push_back(s);
        }
        for (int32_t i = 0; i <= cycles; ++i)
            for (int32_t s : steps)
            {
                const int64_t k = (int64_t)i * std::max(cycle, 0) + s;
                if (k < 0 || k >= stepCount)
                    continue;
                const auto step = (int32_t)k;
                clicks.push_back({ step, soundId, layout.accentedSteps.count(step) > 0 });
            }
    }
    return clicks;
}
} // namespace pryx
