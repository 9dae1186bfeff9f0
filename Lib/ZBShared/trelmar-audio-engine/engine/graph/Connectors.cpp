#include "graph/Connectors.h"

#include "core/ErrorReport.h"
#include "dsp/DspHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AudioConnector::AudioConnector(int32_t numCh)
{
    createAudioInput(numCh);
    createAudioOutput(numCh);
}

AudioConnector::~AudioConnector()
{
    audioOutput->disconnectAll();
    audioInput->disconnectAll();
}

void AudioConnector::process(int32_t numFrames)
{
    const std::vector<float>& in = audioInput->getSamples(numFrames);
    std::vector<float>& out = audioOutput->getBuffer();
    const size_t n = std::min(in.size(), out.size());
    if (n > 0 && in.data() != out.data())
        std::memcpy(out.data(), in.data(), n * sizeof(float));
    // An input gathering fewer samples than the output holds (channel change) leaves silence, not stale data.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
}

MIDIConnector::MIDIConnector()
{
    createMIDIInput();
    createMIDIOutput();
}

MIDIConnector::~MIDIConnector()
{
    midiOutput->disconnectAll();
    midiInput->disconnectAll();
}

void MIDIConnector::process(int32_t numFrames)
{
    for (const auto& event : midiInput->getEvents(numFrames))
        midiOutput->addEvent(event);
}

LevelMeter::LevelMeter(int32_t numCh) : AudioConnector(numCh)
{
    ZB_ASSERT_AS(numCh == 1 || numCh == 2, "numCh == 1 || numCh == 2", "LevelMeter::LevelMeter",
                 "AudioConnector must be mono or stereo ");
}

void LevelMeter::raiseTo(std::atomic<LevelPair>& levels, LevelPair loaded, LevelPair peaks)
{
    const LevelPair raised { std::max(loaded.left, peaks.left), std::max(loaded.right, peaks.right) };
    if (!levels.compare_exchange_strong(loaded, raised))
        levels.store(peaks); // a reader cleared the levels meanwhile
}

void LevelMeter::process(int32_t numFrames)
{
    meterLock.lock();
    AudioConnector::process(numFrames);
    meterLock.unlock();

    const std::vector<float>& out = audioOutput->getBuffer();
    const int32_t c = std::max(audioInput->getNumChannel(), 1);
    const LevelPair held = heldLevels.load();
    const LevelPair recent = recentLevels.load();

    const size_t frames = out.size() / static_cast<size_t>(std::max(audioOutput->getNumChannel(), 1));
    const size_t stride = static_cast<size_t>(std::max(audioOutput->getNumChannel(), 1));
    LevelPair peaks;
    for (size_t k = 0; k < frames; ++k)
    {
        const float left = std::fabs(out[k * stride]);
        if (left > peaks.left) // NaN compares false and is left out
            peaks.left = left;
        if (c == 2 && stride >= 2)
        {
            const float right = std::fabs(out[k * stride + 1]);
            if (right > peaks.right)
                peaks.right = right;
        }
    }
    if (!(c == 2 && stride >= 2))
        peaks.right = peaks.left;

    raiseTo(recentLevels, recent, peaks);
    raiseTo(heldLevels, held, peaks);
}

LevelMeterLevels LevelMeter::getLevels()
{
    const LevelPair held = heldLevels.load();
    const LevelPair recent = recentLevels.exchange(LevelPair {});
    return { held.left, held.right, recent.left, recent.right };
}

void LevelMeter::resetHeldLevels() { heldLevels.store(LevelPair {}); }

std::vector<float> LevelMeter::getWaveform(int32_t numPoints)
{
    if (numPoints < 1)
        return {};
    std::vector<float> points(static_cast<size_t>(numPoints), 0.0f);
    meterLock.lock();
    const std::vector<float>& buffer = audioOutput->getBuffer();
    const int32_t c = std::max(audioOutput->getNumChannel(), 1);
    const auto frames = static_cast<int64_t>(buffer.size() / static_cast<size_t>(c));
    if (frames > 0)
    {
        auto mono = [&](int64_t k) {
            return c == 2 ? (buffer[static_cast<size_t>(2 * k)] + buffer[static_cast<size_t>(2 * k + 1)]) * 0.5f
                          : buffer[static_cast<size_t>(k * c)];
        };
        if (static_cast<int64_t>(c) * numPoints == static_cast<int64_t>(buffer.size()))
        {
            if (c <= 2)
                mixToMono(buffer.data(), points.data(), c, numPoints);
            else
                for (int32_t i = 0; i < numPoints; ++i)
                    points[static_cast<size_t>(i)] = mono(i);
        }
        else
        {
            const float step = numPoints > 1 ? static_cast<float>(frames - 1) / static_cast<float>(numPoints - 1) : 0.0f;
            float p = 0.0f;
            auto sample = [&](int64_t k, int32_t ch) { return buffer[static_cast<size_t>(k * c + ch)]; };
            for (int32_t i = 0; i < numPoints - 1; ++i)
            {
                const int64_t k = std::min<int64_t>(static_cast<int64_t>(p), frames - 1);
                const int64_t next = std::min<int64_t>(k + 1, frames - 1);
                const float f = p - static_cast<float>(k);
                const float left = sample(k, 0) + (sample(next, 0) - sample(k, 0)) * f;
                if (c == 2)
                {
                    const float right = sample(k, 1) + (sample(next, 1) - sample(k, 1)) * f;
                    points[static_cast<size_t>(i)] = (left + right) * 0.5f;
                }
                else
                    points[static_cast<size_t>(i)] = left;
                p += step;
            }
            points[static_cast<size_t>(numPoints - 1)] = mono(frames - 1);
        }
    }
    meterLock.unlock();
    return points;
}
