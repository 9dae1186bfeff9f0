#include "core/ErrorReport.h"
#include "graph/Node.h"
#include "graph/PortLinks.h"

#include <algorithm>

using portlinks::ScopedSpin;

portlinks::OutputLinks<AudioOutput_, AudioInput_> AudioOutput_::links()
{
    return { node_, &Node::audioOutputPort, spin, connections };
}

portlinks::InputLinks<AudioInput_, AudioOutput_> AudioInput_::links()
{
    return { node_, &Node::audioInputPort, connections };
}

AudioOutput_::AudioOutput_(Node* node, int32_t numCh) : numChannels(numCh), node_(node)
{
    ZB_ASSERT_AS(node_, "node_", "AudioOutput_::AudioOutput_", "Audio output cannot be created without a node object ");
    ZB_ASSERT_AS(numCh > 0 && numCh < 3, "numCh > 0 && numCh < 3", "AudioOutput_::AudioOutput_",
                 "numChannel must be mono (1) or stereo (2) ");
}

void AudioOutput_::connect(const std::shared_ptr<zb::AudioInput>& audioInput)
{
    if (!ZB_ASSERT_AS(audioInput, "audioInput", "AudioOutput_::connect", "audioInput can not be a nullptr "))
        return;
    auto input = std::dynamic_pointer_cast<AudioInput_>(audioInput);
    if (!input)
        return;
    links().connect(input);
}

void AudioOutput_::disconnect(const std::shared_ptr<zb::AudioInput>& audioInput)
{
    if (!ZB_ASSERT_AS(audioInput, "audioInput", "AudioOutput_::disconnect", "audioInput can not be a nullptr "))
        return;
    auto input = std::dynamic_pointer_cast<AudioInput_>(audioInput);
    if (!input)
        return;
    links().disconnect(input);
}

void AudioOutput_::disconnectAll()
{
    links().disconnectAll();
}

void AudioOutput_::setNumChannel(int32_t numCh)
{
    if (numCh == numChannels.load())
        return;
    const auto inputs = connections;
    disconnectAll();
    numChannels.store(numCh);
    for (const auto& input : inputs)
        connect(input);
}

size_t AudioOutput_::getNumConnections()
{
    ScopedSpin outputLock(spin);
    return connections.size();
}

std::vector<float>& AudioOutput_::generateSamples(int32_t numFrames)
{
    const size_t wanted = static_cast<size_t>(std::max(numFrames, 0)) * static_cast<size_t>(std::max(numChannels.load(), 0));
    if (buffer.size() != wanted)
        buffer.resize(wanted, 0.0f);
    auto clock = node_ != nullptr ? node_->getClockSource() : nullptr;
    int64_t framePosition = 0;
    if (!clock || !getClockFramePosition(clock.get(), framePosition))
    {
        ZB_ASSERT(false, "AudioOutput_::generateSamples", "clock source is invalid ");
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        return buffer;
    }
    // Exchange first, so a second pull in the same block (another input, a feedback cycle) does not process again.
    if (node_->exchangeLastProcessedFrame(framePosition) != framePosition)
        node_->process(numFrames);
    return buffer;
}

void AudioOutput_::removeConnection(const std::shared_ptr<AudioInput_>& input)
{
    links().removeConnection(input);
}

std::shared_ptr<zb::ClockSource> AudioOutput_::getConnectedClockSource()
{
    return links().connectedClockSource();
}

void AudioOutput_::setClockSource(const std::shared_ptr<zb::ClockSource>& cs)
{
    if (node_ != nullptr)
        node_->setClockSource(cs);
}

AudioInput_::AudioInput_(Node* node, int32_t numCh) : numChannels(numCh), automatic(numCh == 0), node_(node)
{
    ZB_ASSERT_AS(node_, "node_", "AudioInput_::AudioInput_", "Audio input cannot be created without a node object ");
    ZB_ASSERT_AS(numCh >= 0 && numCh < 3, "numCh >= 0 && numCh < 3", "AudioInput_::AudioInput_",
                 "numChannel must be auto (0), mono (1) or stereo (2) ");
}

void AudioInput_::disconnectAll()
{
    ScopedSpin inputLock(spin);
    links().unlinkAllLocked();
    if (automatic)
        numChannels.store(0);
}

void AudioInput_::setNumChannel(int32_t numCh)
{
    ScopedSpin inputLock(spin);
    numChannels.store(numCh);
    automatic = numCh == 0;
}

std::vector<float>& AudioInput_::getSamples(int32_t numFrames)
{
    ScopedSpin inputLock(spin);
    releasedOutputs.clear();
    const int32_t d = numChannels.load();
    if (connections.size() == 1)
    {
        const auto& only = *connections.begin();
        if (only->getNumChannel() == d)
            return only->generateSamples(numFrames);
    }
    const size_t frames = static_cast<size_t>(std::max(numFrames, 0));
    const size_t wanted = frames * static_cast<size_t>(std::max(d, 0));
    if (mixBuffer.size() != wanted)
        mixBuffer.resize(wanted);
    std::fill(mixBuffer.begin(), mixBuffer.end(), 0.0f);
    for (const auto& output : connections)
    {
        const int32_t s = output->getNumChannel();
        if (!(s == d || (s == 1 && d == 2) || (s == 2 && d == 1)))
        {
            ZB_ASSERT(false, "AudioInput_::getSamples", "not supported channel combination source %d dest %d ", s, d);
            continue;
        }
        const std::vector<float>& src = output->generateSamples(numFrames);
        // The source holds its own frame count; never read past it.
        const size_t srcFrames = s > 0 ? std::min(frames, src.size() / static_cast<size_t>(s)) : 0;
        if (s == d)
            for (size_t i = 0; i < srcFrames * static_cast<size_t>(d); ++i)
                mixBuffer[i] += src[i];
        else if (s == 1)
            for (size_t k = 0; k < srcFrames; ++k)
            {
                mixBuffer[2 * k] += src[k];
                mixBuffer[2 * k + 1] += src[k];
            }
        else
            for (size_t k = 0; k < srcFrames; ++k)
                mixBuffer[k] += (src[2 * k] + src[2 * k + 1]) * 0.5f;
    }
    return mixBuffer;
}

void AudioInput_::addConnection(const std::shared_ptr<AudioOutput_>& output)
{
    ScopedSpin inputLock(spin);
    connections.insert(output);
    if (automatic && numChannels.load() < output->getNumChannel())
        numChannels.store(output->getNumChannel());
}

void AudioInput_::removeConnection(const std::shared_ptr<AudioOutput_>& output)
{
    ScopedSpin inputLock(spin);
    // Kept alive until the next pull, so the buffer the last pull handed out stays valid.
    if (connections.count(output) != 0)
        releasedOutputs.push_back(output);
    connections.erase(output);
    if (automatic)
    {
        int32_t largest = 0;
        for (const auto& remaining : connections)
            largest = std::max(largest, remaining->getNumChannel());
        numChannels.store(largest);
    }
}

std::shared_ptr<zb::ClockSource> AudioInput_::getClockSource()
{
    return node_ != nullptr ? node_->getClockSource() : nullptr;
}

void AudioInput_::setClockSource(const std::shared_ptr<zb::ClockSource>& cs)
{
    links().setClockSource(cs);
}
