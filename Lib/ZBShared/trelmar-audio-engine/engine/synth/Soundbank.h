#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Result.h"

namespace zb
{
// A loaded sound bank as the host holds it.
class Soundbank
{
public:
    virtual ~Soundbank() = default;
};
} // namespace zb

// One sample of a bank: its description, and its audio once the sample loader has read it.
struct MIDISampleInfo
{
    std::string fileName;
    // Interleaved 16-bit audio at sampleRate; written once by the sample loader before numFrames is published.
    std::vector<int16_t> sampleData;
    int32_t sampleRate = 0;
    int32_t numCh = 0;
    // Frames in sampleData; 0 while the sample is not loaded.
    std::atomic<int32_t> numFrames { 0 };
    int32_t midiNumber = 0;
    int32_t minRange = 0;
    int32_t maxRange = 0;
    // Loop points in frames of sampleData.
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    int32_t crossfade = 0;
    int32_t tune = 0;
    float attackTime = 0.0f;
    float attackCurve = 0.0f;
    // -1 when the description gives none (the bank's release applies).
    float releaseTime = -1.0f;
    float releaseCurve = 0.0f;
    bool oneshot = false;
    // The file could not be read; the sample stays silent and is not read again.
    std::atomic<bool> loadFailed { false };

    bool isPlayable() const { return numFrames.load(std::memory_order_acquire) > 0; }
};

// A sound bank: a folder named by its slug, holding "<slug>.json" and the WAVE samples it lists.
class Soundbank : public zb::Soundbank
{
public:
    static constexpr int32_t MAX_MIDI_NOTE = 127;
    static constexpr int32_t MIN_SUPPORTED_SAMPLE_RATE = 8000;
    static constexpr int32_t MAX_SUPPORTED_SAMPLE_RATE = 384000;
    static constexpr double THRESHOLD_DB = -81.0;
    static constexpr double MAX_LEADING_SILENCE_MSECS = 50.0;
    static constexpr int32_t TRAILING_SILENCE_THRESHOLD = 10;
    static constexpr int32_t MIN_SAMPLE_FRAMES = 100;

    Soundbank();
    ~Soundbank() override;

    // Reads the description of the bank folder (path ending in the separator) for playback at sampleRate.
    // Problems are reported and loading goes on; an unreadable or corrupt description ends it.
    void load(const std::string& soundbankPath, int32_t sampleRate);

    // The first sample whose range holds the note, read from disk first when needed; empty when none.
    // Safe on the audio thread while another thread loads samples: it then skips the read.
    std::shared_ptr<MIDISampleInfo> getSampleForNote(int32_t note);
    bool ignoreNoteOffEventForNote(uint32_t midiNote);
    void loadAllSamples();
    void loadSample(const std::shared_ptr<MIDISampleInfo>& info);
    void trimSample(MIDISampleInfo& info);
    void preComputeCrossfade(MIDISampleInfo& info);

    // Whether load() could read the description: a failure names the file and the reason. Rule breaches
    // are reported, not failures.
    const zb::Result& getLoadResult() const { return loadResult_; }
    const std::string& getSoundbankPath() const { return soundbankPath_; }
    int32_t getSampleRate() const { return sampleRate_; }

    float release = 0.133f;
    bool drumKit = false;
    bool isCreatorsKit = false;
    std::bitset<128> ignoreNoteOff;
    std::vector<std::vector<uint8_t>> mutexSets;
    std::vector<std::shared_ptr<MIDISampleInfo>> samples;

private:
    void parseDescription(const nlohmann::json& obj, const std::string& soundbankName);
    void loadSampleLocked(MIDISampleInfo& info);

    std::string soundbankPath_;
    int32_t sampleRate_ = 0;
    zb::Result loadResult_ { false, -1, "Not loaded" };
    // Keeps two threads from reading samples at once; the audio thread only tries it.
    std::mutex sampleLoadMutex_;
};

// Root note from the first three characters of a sample file name; -1 when they hold no number.
int32_t getMIDINoteFromFilename(const std::string& fileName);
// A member's number as int (a fraction truncated, saturated to the int range) or the default.
int32_t getIntOrDefault(const nlohmann::json& obj, const char* key, int32_t defaultValue);
double getDoubleOrDefault(const nlohmann::json& obj, const char* key, double defaultValue);
// The last component of a path, one trailing separator ignored.
std::string getLastPathComponent(const std::string& path);
