// The play head reports the snapshot the time manager filled, every field but bar count and host time.
#include "Time/PluginPlayHead.h"

#include <gtest/gtest.h>

namespace plugin_play_head_tests
{
TEST(PluginPlayHead, ReportsTheSnapshot)
{
    pryx::PluginPlayHead head;
    auto& s = head.GetSnapshot();
    s.numerator = 7;
    s.denominator = 8;
    s.loopStartQuarters = 4.0;
    s.loopEndQuarters = 12.0;
    s.frameRate = juce::AudioPlayHead::FrameRate().withBaseRate(25);
    s.timeInSeconds = 2.5;
    s.lastBarStartQuarters = 3.5;
    s.positionQuarters = 5.0;
    s.bpm = 133.34;
    s.timeInSamples = 110250;
    s.recording = true;
    s.looping = true;

    const auto position = head.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_EQ(*position->getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 7, 8 }));
    EXPECT_EQ(position->getLoopPoints()->ppqStart, 4.0);
    EXPECT_EQ(position->getLoopPoints()->ppqEnd, 12.0);
    EXPECT_EQ(position->getFrameRate()->getBaseRate(), 25);
    EXPECT_EQ(*position->getTimeInSeconds(), 2.5);
    EXPECT_EQ(*position->getPpqPositionOfLastBarStart(), 3.5);
    EXPECT_EQ(*position->getPpqPosition(), 5.0);
    EXPECT_EQ(*position->getEditOriginTime(), 0.0);
    EXPECT_EQ(*position->getBpm(), 133.34);
    EXPECT_EQ(*position->getTimeInSamples(), 110250);
    EXPECT_FALSE(position->getIsPlaying());
    EXPECT_TRUE(position->getIsRecording());
    EXPECT_TRUE(position->getIsLooping());
    EXPECT_FALSE(position->getBarCount().hasValue());
    EXPECT_FALSE(position->getHostTimeNs().hasValue());
}
} // namespace plugin_play_head_tests
