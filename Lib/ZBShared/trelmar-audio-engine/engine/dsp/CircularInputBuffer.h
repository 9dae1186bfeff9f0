#pragma once

#include <cstdint>
#include <vector>

// A ring of interleaved float frames that remembers every frame written by its absolute position.
// No lock: one writer and reader on the same thread.
class CircularInputBuffer
{
public:
    void init (int32_t lengthFrames, uint32_t numChannels);
    // Appends n frames, wrapping at the end of the ring.
    void writeAdvance (const float* src, int32_t n);
    // Copies the n frames that start at absolute position pos; frames before position 0 are zeros.
    void readFromPos (float* dst, int32_t n, int64_t pos) const;

    int64_t getWritePos() const noexcept { return writePos; }
    int32_t getLength() const noexcept { return len; }

private:
    std::vector<float> data;
    uint32_t numCh = 0;
    int32_t len = 0;
    int64_t writePos = 0;
};
