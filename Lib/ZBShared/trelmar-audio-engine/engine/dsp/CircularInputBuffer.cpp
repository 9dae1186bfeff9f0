#include "dsp/CircularInputBuffer.h"

#include "core/ErrorReport.h"

#include <algorithm>

void CircularInputBuffer::init (int32_t lengthFrames, uint32_t numChannels)
{
    len = std::max (lengthFrames, 0);
    numCh = numChannels;
    writePos = 0;
    data.assign ((size_t) len * numCh, 0.0f);
}

void CircularInputBuffer::writeAdvance (const float* src, int32_t n)
{
    ZB_ASSERT (n <= len, "CircularInputBuffer::writeAdvance", "n: %d, len: %d", n, len);
    if (len <= 0 || n <= 0)
        return;
    // Only the last len frames of an oversized write can be kept.
    const int32_t skipped = std::max (n - len, 0);
    const float* from = src + (size_t) skipped * numCh;
    int64_t frame = (writePos + skipped) % len;
    int32_t remaining = n - skipped;
    while (remaining > 0)
    {
        const int32_t run = std::min<int32_t> (remaining, len - (int32_t) frame);
        std::copy (from, from + (size_t) run * numCh, data.begin() + (std::ptrdiff_t) ((size_t) frame * numCh));
        from += (size_t) run * numCh;
        remaining -= run;
        frame = 0;
    }
    writePos += n;
}

void CircularInputBuffer::readFromPos (float* dst, int32_t n, int64_t pos) const
{
    if (! ZB_ASSERT (n > 0, "CircularInputBuffer::readFromPos", "n: %d", n))
        return;
    ZB_ASSERT (n <= len, "CircularInputBuffer::readFromPos", "n: %d, len: %d", n, len);
    if (len <= 0)
    {
        std::fill (dst, dst + (size_t) n * numCh, 0.0f);
        return;
    }
    for (int32_t k = 0; k < n; ++k)
    {
        const int64_t p = pos + k;
        float* out = dst + (size_t) k * numCh;
        if (p < 0)
        {
            std::fill (out, out + numCh, 0.0f);
            continue;
        }
        const size_t frame = (size_t) (p % len);
        std::copy (data.begin() + (std::ptrdiff_t) (frame * numCh), data.begin() + (std::ptrdiff_t) ((frame + 1) * numCh), out);
    }
}
