#include "transport/ClockSource.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>

namespace
{
class FixedRateClock : public ClockSource
{
public:
    int32_t getSampleRate() override { return 48000; }
    bool isRealTime() override { return false; }
    bool isPlaying() override { return false; }
};

// Grants at most `limit` frames per block and records what it was told.
class LimitingDriver : public ClockSourceListener
{
public:
    int32_t limit = 1 << 30;
    int32_t asked = 0;
    int32_t rendered = 0;
    int32_t onBlockStart (int32_t numFrames) override
    {
        asked = numFrames;
        return std::min (numFrames, limit);
    }
    void onFramesRendered (int32_t numFrames) override { rendered += numFrames; }
};

int valueOf (const ClockSource& clock, const char* name)
{
    const auto* value = clock.getBlockEvents().find (name);
    return value != nullptr ? std::any_cast<int> (*value) : -1;
}
} // namespace

TEST (ClockSourceHandOver, MessagesPostedDuringABlockArriveWithTheNext)
{
    auto clock = std::make_shared<FixedRateClock>();
    clock->postMessage ("flushInputBuffer", std::any (1));
    clock->postMessage ("flushInputBuffer", std::any (2)); // the later value wins
    EXPECT_EQ (clock->beginBlock (32), 32u);
    EXPECT_EQ (valueOf (*clock, "flushInputBuffer"), 2);
    EXPECT_EQ (clock->getBlockEvents().size(), 1u);

    clock->postMessage ("startRecording", std::any (7));
    EXPECT_EQ (valueOf (*clock, "startRecording"), -1); // not inside the running block
    clock->endBlock (32);

    clock->beginBlock (64);
    EXPECT_EQ (valueOf (*clock, "startRecording"), 7);
    EXPECT_EQ (valueOf (*clock, "flushInputBuffer"), -1);
    EXPECT_EQ (clock->endBlock (64), 64);
    clock->beginBlock (32);
    EXPECT_TRUE (clock->getBlockEvents().empty());
    clock->endBlock (32);
    EXPECT_EQ (clock->getFramePosition(), 128);
}

TEST (ClockSourceHandOver, TheDriverDecidesTheFrameCountAndHearsOfRenderedFrames)
{
    auto clock = std::make_shared<FixedRateClock>();
    LimitingDriver driver;
    driver.limit = 20;
    clock->setDriver (&driver);
    EXPECT_EQ (clock->beginBlock (32), 20u);
    EXPECT_EQ (driver.asked, 32);
    clock->endBlock (20);
    EXPECT_EQ (driver.rendered, 20);

    driver.limit = -5; // a confused driver never makes the count negative
    EXPECT_EQ (clock->beginBlock (32), 0u);
    clock->setDriver (nullptr);
    EXPECT_EQ (clock->beginBlock (32), 32u);
}
