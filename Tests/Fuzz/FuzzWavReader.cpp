// The engine's WAV reading: the block-cached reader (open, reads at the start, the end and past it,
// a loop over the end) and the whole-file helpers, on one input file.
#include "FuzzSupport.h"

#include "wav/WavFileUtils.h"
#include "wav/WavReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = pryx::fuzz::WriteScratch(data, size, "input.wav");

    for (const bool monoAsStereo : { false, true })
    {
        WavReader reader(monoAsStereo);
        if (!reader.openFile(path).ok)
            continue;
        const int32_t frames = reader.getNumFrames();
        const int32_t channels = reader.getNumChannels();
        std::vector<float> dest(static_cast<size_t>(std::max(channels, 1)) * 512);
        for (const int32_t from : { 0, frames / 2, std::max(frames - 100, 0), frames + 10 })
            reader.getAudio(from, 256, dest.data(), WavReader::kNoLoop, 0, false);
        if (frames > 0)
        {
            reader.getAudio(std::max(frames - 64, 0), 512, dest.data(), frames, 0, true);
            reader.getAudio(0, std::min(frames, 4096));
        }
        reader.prefetchAt(frames / 2);
        reader.close();
    }

    std::vector<float> samples;
    int32_t sampleRate = 0, numChannels = 0;
    readWavFile(path, samples, sampleRate, numChannels, 1.0f);
    std::vector<int16_t> shorts;
    readWavFileInt16(path, shorts, sampleRate, numChannels, 1.0f);
    checkWavFile(path, 44100, 2);
    wavIsSilent(path);
    getAbsMaxSample(path, 0.0, 0.5);
    return 0;
}
