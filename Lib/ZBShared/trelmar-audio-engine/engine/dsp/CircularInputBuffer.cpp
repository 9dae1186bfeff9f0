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
    ZB_ASSERT_AS (n <= len, "n <= len", "CircularInputBuffer::writeAdvance", "n: %d, len: %d", n, len);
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
    if (! ZB_ASSERT_AS (n > 0, "n > 0", "CircularInputBuffer::readFromPos", "n: %d", n))
        return;
    ZB_ASSERT_AS (n <= len, "n <= len", "CircularInputBuffer::readFromPos", "n: %d, len: %d", n, len);
    if (len <= 0)
    {
        std::fill (dst, dst + (size_t) n * numCh, 0.0f);
        return;
    }
    // The ring cannot serve more than len frames: the oldest ones of an oversized window read as silence.
    if (n > len)
    {
        const int32_t surplus = n - len;
        std::fill (dst, dst + (size_t) surplus * numCh, 0.0f);
        dst += (size_t) surplus * numCh;
        n = len;
        pos += surplus;
    }
    // Frames before the stream began read as silence.
    if (pos < 0)
    {
        const int32_t zeros = (int32_t) std::min<int64_t> (n, -pos);
        std::fill (dst, dst + (size_t) zeros * numCh, 0.0f);
        dst += (size_t) zeros * numCh;
        n -= zeros;
        pos += zeros;
    }
    // At most two runs: one to the end of the ring, one from its start.
    int64_t frame = pos % len;
    while (n > 0)
    {
        const int32_t run = (int32_t) std::min<int64_t> (n, len - frame);
        const auto from = data.begin() + (std::ptrdiff_t) ((size_t) frame * numCh);
        std::copy (from, from + (std::ptrdiff_t) ((size_t) run * numCh), dst);
        dst += (size_t) run * numCh;
        n -= run;
        frame = 0;
    }
}
