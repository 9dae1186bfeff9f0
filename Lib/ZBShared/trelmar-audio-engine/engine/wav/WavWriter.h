#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zb
{
// Writes one WAV file. The data goes to a temporary file beside the target, which replaces the target only
// when the writer is closed; until then an earlier file at the target stays as it was.
class WavWriter
{
public:
    virtual ~WavWriter() = default;
    virtual bool open(const std::string& path, int32_t sampleRate, int32_t numChannels) = 0;
    virtual bool openWithFormat(const std::string& path, int32_t sampleRate, int32_t numChannels, int16_t bitDepth,
                                bool isFloat) = 0;
    virtual bool write(const std::vector<float>& samples) = 0;
    virtual bool writeBytes(const std::vector<uint8_t>& bytes) = 0;
    virtual void close() = 0;
};
} // namespace zb

class WavWriter : public zb::WavWriter
{
public:
    WavWriter() = default;
    // An open writer is abandoned: its temporary file is removed and the target is left untouched.
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // 16-bit PCM.
    bool open(const std::string& path, int32_t sampleRate, int32_t numChannels) override;
    bool openWithFormat(const std::string& path, int32_t sampleRate, int32_t numChannels, int16_t bitDepth,
                        bool isFloat) override;
    // Interleaved frames; a partial last frame is left out.
    bool write(const std::vector<float>& samples) override;
    // Bytes already in the file's format.
    bool writeBytes(const std::vector<uint8_t>& bytes) override;
    void close() override;

    bool writeAudio(const float* samples, int32_t numFrames);
    // Claims the disk space of a file of numFrames frames; false when it cannot be had.
    bool reserveLength(int64_t numFrames);
    // Closes with exactly numFrames frames (zeros after the frames written, or cut).
    void closeWithNumFrames(int32_t numFrames);
    void closeInternal();

    bool isOpen() const { return outStream.is_open(); }
    const std::string& getPath() const { return wavPath; }
    const std::string& getTempPath() const { return tempPath; }
    int32_t getNumFramesWritten() const { return numFramesWritten; }

private:
    std::string wavPath;
    std::string tempPath;
    uint16_t audioFormat = 0;
    int32_t sampleRate = 0;
    int32_t numChannels = 0;
    int16_t bitsPerSample = 0;
    int32_t bytesPerFrame = 0;
    std::ofstream outStream;
    int32_t numFramesWritten = 0;
    int32_t headerSize = 0;
    std::vector<uint8_t> conversionBuffer;
};
