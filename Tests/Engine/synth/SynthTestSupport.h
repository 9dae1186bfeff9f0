#pragma once

#include "core/MIDIEvent.h"
#include "wav/WavWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace synth_test
{
// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter { 0 };
        path = std::filesystem::temp_directory_path() / ("zbsynth-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Writes interleaved float frames as a 16-bit WAV file with the engine's writer.
inline void writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int32_t rate, int32_t numCh)
{
    WavWriter writer;
    ASSERT_TRUE(writer.open(path.string(), rate, numCh));
    ASSERT_TRUE(writer.write(samples));
    writer.close();
}

inline std::vector<float> sine(double freq, double amplitude, int32_t rate, int32_t frames, int32_t numCh = 1)
{
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(numCh));
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t ch = 0; ch < numCh; ++ch)
            out[static_cast<size_t>(k * numCh + ch)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * k / rate));
    return out;
}

// A bank folder <root>/<slug>/ with its description; samples are added by the test.
struct BankFolder
{
    BankFolder(const std::filesystem::path& root, const std::string& bankSlug) : slug(bankSlug), dir(root / bankSlug)
    {
        std::filesystem::create_directories(dir);
    }
    // The folder path as the loader takes it: with a trailing separator.
    std::string loaderPath() const { return dir.string() + "/"; }
    void writeDescription(const nlohmann::json& description) const { writeText(dir / (slug + ".json"), description.dump()); }
    void writeDescriptionText(const std::string& text) const { writeText(dir / (slug + ".json"), text); }
    void writeSample(const std::string& fileName, const std::vector<float>& samples, int32_t rate, int32_t numCh = 1) const
    {
        writeWav(dir / (fileName + ".wav"), samples, rate, numCh);
    }

    std::string slug;
    std::filesystem::path dir;
};

// Frequency of a steady tone from its rising zero crossings (interpolated), over one channel of interleaved data.
inline double measureFrequency(const std::vector<float>& buffer, int32_t numCh, int32_t channel, int32_t rate,
                               int32_t firstFrame = 0)
{
    const int32_t frames = static_cast<int32_t>(buffer.size()) / numCh;
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (int32_t k = std::max(firstFrame, 1); k < frames; ++k)
    {
        const float a = buffer[static_cast<size_t>((k - 1) * numCh + channel)];
        const float b = buffer[static_cast<size_t>(k * numCh + channel)];
        if (a < 0.0f && b >= 0.0f)
        {
            const double t = (k - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

inline float peak(const std::vector<float>& buffer, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, buffer.size()); ++i)
        p = std::max(p, std::fabs(buffer[i]));
    return p;
}

inline MIDIEvent noteOn(int note, int velocity = 127) { return MIDIEvent::makeNoteOnEvent(static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)); }
inline MIDIEvent noteOff(int note) { return MIDIEvent::makeNoteOffEvent(static_cast<uint8_t>(note)); }
inline MIDIEvent cc(int controller, int value)
{
    return MIDIEvent::makeControlChangeEvent(static_cast<uint8_t>(controller), static_cast<uint8_t>(value));
}
} // namespace synth_test
