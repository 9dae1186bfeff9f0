#pragma once

// Whole-file WAV helpers by path. Each call opens its own stream and keeps nothing afterwards.

#include "core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file, or its first maxDurSecs seconds (0 or less: no limit), as interleaved floats.
// On success errorCode is 1 when the file was cut to maxDurSecs, else 0.
zb::Result readWavFile(const std::string& path, std::vector<float>& samples, int32_t& sampleRate, int32_t& numChannels,
                       float maxDurSecs);
// The same as 16-bit samples; 16-bit files with the extension "wav" are read straight into the array.
zb::Result readWavFileInt16(const std::string& path, std::vector<int16_t>& samples, int32_t& sampleRate,
                            int32_t& numChannels, float maxDurSecs);

// Writes interleaved samples as a 16-bit PCM file (through a temporary file renamed into place).
bool audioWrite(const std::string& path, const std::vector<int16_t>& samples, int32_t sampleRate, int32_t numChannels);
bool audioWrite(const std::string& path, const std::vector<float>& samples, int32_t sampleRate, int32_t numChannels);

// Header values; null outputs are skipped, and none is touched when the answer is false.
bool getWavInfo(const std::string& path, int32_t* sampleRate, int32_t* numFrames, int16_t* numChannels,
                int16_t* bitsPerSample);
double getWavDurationSecs(const std::string& path);

// A readable WAV file of the expected rate (when >= 1), at most expectedMaxNumCh channels (when >= 1), and as long
// as its header says.
zb::Result checkWavFile(const std::string& path, int32_t expectedSampleRate, int32_t expectedMaxNumCh);
zb::Result checkWavFile(const std::string& path, int32_t expectedSampleRate);

// True when every data byte is zero (8-bit silence, stored as 128, is not silent by this test).
bool wavIsSilent(const std::string& path);

// Largest absolute sample value of a stretch; -1 on failure.
float getAbsMaxSample(const std::string& path, double startSecs, double durSecs);
