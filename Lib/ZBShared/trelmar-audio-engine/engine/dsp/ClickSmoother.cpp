#include "dsp/ClickSmoother.h"

#include "core/ErrorReport.h"
#include "effects/framework/EffectConstants.h"

#include <algorithm>
#include <cmath>

void Deglitcher::init (int sr, int numChannels, float deglitchDurSecs)
{
    ZB_ASSERT_AS (numChannels >= 1 && numChannels <= 2, "numChannels >= 1 && numChannels <= 2", "Deglitcher::init",
                  "Suspicious value for numChannels:%d", numChannels);
    ZB_ASSERT_AS (sr >= (int) MIN_SUPPORTED_SAMPLE_RATE && sr <= (int) MAX_SUPPORTED_SAMPLE_RATE,
                  "sr >= MIN_SUPPORTED_SAMPLE_RATE && sr <= MAX_SUPPORTED_SAMPLE_RATE", "Deglitcher::init",
                  "Invalid sr: %d", sr);
    ZB_ASSERT_AS (deglitchDurSecs > 0.0 && deglitchDurSecs <= 1.0, "deglitchDurSecs > 0.0 && deglitchDurSecs <= 1.0",
                  "Deglitcher::init", "Unexpected deglitchDurSecs: %f", (double) deglitchDurSecs);

    // A negative count cannot size the arrays; it is treated like 0 (not initialised).
    numCh = std::max (numChannels, 0);
    // Formed in single precision before rounding up: 1 ms at 48 kHz gives 49 frames.
    const float product = (float) sr * deglitchDurSecs;
    fadeLength = (int) std::ceil (product);
    triggered.store (false);
    resetPending.store (false);
    fadeFramesLeft = 0;
    lastFrame.resize ((size_t) numCh, 0.0f);
    offsets.resize ((size_t) numCh, 0.0f);
    steps.resize ((size_t) numCh, 0.0f);
}

void Deglitcher::trigger()
{
    triggered.store (true, std::memory_order_release);
}

void Deglitcher::reset()
{
    triggered.store (false, std::memory_order_release);
    resetPending.store (true, std::memory_order_release);
}

void Deglitcher::process (float* buf, int numFrames)
{
    if (! ZB_ASSERT_AS (numCh != 0, "numCh != 0", "Deglitcher::process", "Deglitcher not initialized?"))
        return;
    if (! ZB_ASSERT_AS (buf != nullptr, "buf != nullptr", "Deglitcher::process", "buf is nullptr"))
        return;
    if (! ZB_ASSERT_AS (numFrames >= 0, "numFrames >= 0", "Deglitcher::process",
                        "numFrames must be non-negative. numFrames:%d", numFrames))
        return;
    if (numFrames == 0)
        return; // a pending trigger waits for the following non-empty block

    if (resetPending.exchange (false, std::memory_order_acq_rel))
    {
        fadeFramesLeft = 0;
        std::fill (lastFrame.begin(), lastFrame.end(), 0.0f);
    }

    if (triggered.exchange (false, std::memory_order_acq_rel))
    {
        bool anyJump = false;
        for (int c = 0; c < numCh; ++c)
        {
            const float diff = buf[c] - lastFrame[(size_t) c];
            offsets[(size_t) c] = diff;
            if (diff != 0.0f) // NaN counts as a jump
            {
                steps[(size_t) c] = diff / (float) fadeLength;
                anyJump = true;
            }
            else
            {
                steps[(size_t) c] = 0.0f;
            }
        }
        fadeFramesLeft = anyJump ? fadeLength : 0;
    }

    if (fadeFramesLeft > 0)
    {
        const int n = std::min (numFrames, fadeFramesLeft);
        for (int c = 0; c < numCh; ++c)
        {
            float offset = offsets[(size_t) c];
            const float step = steps[(size_t) c];
            for (int k = 0; k < n; ++k)
            {
                buf[k * numCh + c] -= offset;
                offset -= step;
            }
            offsets[(size_t) c] = offset;
        }
        fadeFramesLeft -= n;
    }

    std::copy (buf + (size_t) (numFrames - 1) * (size_t) numCh, buf + (size_t) numFrames * (size_t) numCh,
               lastFrame.begin());
}
