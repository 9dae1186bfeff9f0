#pragma once

#include <string>
#include <vector>

// Synthetic impulse responses and sounds for the built-in resources, made from a seeded generator so
// every build produces the same bytes.
struct GeneratedAudio
{
    std::vector<float> samples; // interleaved
    int numChannels = 1;
    int sampleRate = 44100;
};

// False when no recipe exists for that resource base name (without ".flac").
bool generateAudioResource(const std::string& baseName, GeneratedAudio& out);
