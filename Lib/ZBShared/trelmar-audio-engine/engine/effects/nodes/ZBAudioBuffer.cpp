#include "effects/nodes/ZBAudioBuffer.h"

#include "core/ErrorReport.h"

void ZBAudioBuffer::init (uint32_t numCh, uint32_t numFrames)
{
    ZB_ASSERT_AS (numCh >= 1 && numCh <= 2, "numCh >= 1 && numCh <= 2", "ZBAudioBuffer::init", "Strange numCh: %u ",
                  numCh);
    ZB_ASSERT_AS (numFrames >= 10 && numFrames <= 100000, "numFrames >= 10 && numFrames <= 100000",
                  "ZBAudioBuffer::init", "Unusual numFrames: %u ", numFrames);
    numChannels = numCh;
    numFramesHeld = numFrames;
    channels.resize (numCh);
    pointers.resize (numCh);
    for (uint32_t c = 0; c < numCh; ++c)
    {
        channels[c].resize (numFrames, 0.0f);
        pointers[c] = channels[c].data();
    }
}
