#include "dsp/TruePeakMeter.h"

#include "core/ErrorReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kPhases = 4;
constexpr int kTaps = 12;

// The four phases of the interpolation filter in published tap order.
constexpr float kPublished[kPhases][kTaps] = {
    { 0.001708984f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
      0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f },
    { -0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
      0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f },
    { -0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
      0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f },
    { -0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
      0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.001708984f },
};

// Each phase reversed, so that it is applied as a dot product with the history oldest frame first.
struct ReversedTaps
{
    float taps[kPhases][kTaps];
    constexpr ReversedTaps() : taps()
    {
        for (int p = 0; p < kPhases; ++p)
            for (int t = 0; t < kTaps; ++t)
                taps[p][t] = kPublished[p][kTaps - 1 - t];
    }
};
constexpr ReversedTaps kFilter;
} // namespace

zb::Result ITUTruePeakMeter::init (uint32_t sr, uint32_t channels)
{
    if (sr < 1000 || sr > 200000)
        return zb::Result (false, -1, zb::formatCLocale ("Invalid sample rate. sr:%u ", sr));
    if (channels == 0)
        return zb::Result (false, -1, zb::formatCLocale ("Invalid number of channels. numCh:%u ", channels));
    sampleRate = sr;
    numCh = channels;
    history.assign (static_cast<size_t> (kHistoryFrames + kBlockFrames) * channels, 0.0f);
    runningPeaks.assign (channels, 0.0f);
    return zb::Result::success();
}

std::vector<float> ITUTruePeakMeter::process (const float* data)
{
    std::vector<float> peaks (numCh, 0.0f);
    process (data, peaks.data());
    return peaks;
}

void ITUTruePeakMeter::process (const float* data, float* peaks)
{
    if (! ZB_ASSERT_AS (data, "data", "ITUTruePeakMeter::process", "data must not be null"))
    {
        std::fill (peaks, peaks + numCh, 0.0f);
        return;
    }
    if (numCh == 0)
        return;
    const size_t stride = numCh;
    std::memcpy (history.data() + kHistoryFrames * stride, data, sizeof (float) * kBlockFrames * stride);
    for (uint32_t c = 0; c < numCh; ++c)
    {
        const float* x = history.data() + c;
        float peak = 0.0f;
        for (uint32_t n = 0; n < kBlockFrames; ++n)
        {
            const float* window = x + n * stride;
            for (int p = 0; p < kPhases; ++p)
            {
                float sum = 0.0f;
                for (int t = 0; t < kTaps; ++t)
                    sum += kFilter.taps[p][t] * window[static_cast<size_t> (t) * stride];
                peak = std::max (peak, std::fabs (sum));
            }
        }
        peaks[c] = peak;
        runningPeaks[c] = std::max (runningPeaks[c], peak);
    }
    std::memmove (history.data(), history.data() + kBlockFrames * stride, sizeof (float) * kHistoryFrames * stride);
}
