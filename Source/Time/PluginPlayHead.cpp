#include "Time/PluginPlayHead.h"

namespace pryx
{
juce::Optional<juce::AudioPlayHead::PositionInfo> PluginPlayHead::getPosition() const
{
    PositionInfo info;
    info.setTimeSignature(TimeSignature { snapshot.numerator, snapshot.denominator });
    info.setLoopPoints(LoopPoints { snapshot.loopStartQuarters, snapshot.loopEndQuarters });
    info.setFrameRate(snapshot.frameRate);
    info.setTimeInSeconds(snapshot.timeInSeconds);
    info.setPpqPositionOfLastBarStart(snapshot.lastBarStartQuarters);
    info.setPpqPosition(snapshot.positionQuarters);
    info.setEditOriginTime(snapshot.editOriginTime);
    info.setBpm(snapshot.bpm);
    info.setTimeInSamples(snapshot.timeInSamples);
    info.setIsPlaying(snapshot.playing);
    info.setIsRecording(snapshot.recording);
    info.setIsLooping(snapshot.looping);
    return info;
}
} // namespace pryx
