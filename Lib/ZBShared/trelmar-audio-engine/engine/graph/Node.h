#pragma once

#include "graph/Ports.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zb
{
class ClockSource;
}

// A processing-graph node with up to one port of each kind. A node renders when one of its outputs is
// pulled, at most once per position of the graph's clock.
class Node
{
public:
    Node() = default;
    // Leaves the graph first when a port is still connected.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual std::shared_ptr<MIDIOutput> getMIDIOutput() { return midiOutput; }
    virtual std::shared_ptr<MIDIInput> getMIDIInput() { return midiInput; }
    virtual std::shared_ptr<AudioOutput> getAudioOutput() { return audioOutput; }
    virtual std::shared_ptr<AudioInput> getAudioInput() { return audioInput; }
    virtual std::shared_ptr<zb::ClockSource> getClockSource() { return connectedClockSource.lock(); }
    // Walks the audio graph upstream after the clock skipped blocks.
    virtual void notifyRenderGap();
    // Renders one block: pulls the inputs and fills the outputs.
    virtual void process(int32_t numFrames) = 0;
    virtual void onClockSourceChanged() {}

    std::shared_ptr<AudioInput_> createAudioInput(int32_t numCh);
    std::shared_ptr<AudioOutput_> createAudioOutput(int32_t numCh);
    std::shared_ptr<MIDIInput_> createMIDIInput();
    std::shared_ptr<MIDIOutput_> createMIDIOutput();

    // True when the node's clock changed; the change is carried upstream.
    bool setClockSource(const std::shared_ptr<zb::ClockSource>& newClockSource);
    void connect(const std::shared_ptr<Node>& other);
    void disconnectAudioOutput();
    void disconnectAudioInput();
    void disconnectMIDIOutput();
    void disconnectMIDIInput();

    // Frame position of the last block this node processed (-1 before the first).
    int64_t getLastProcessedFrame() const { return lastProcessedFrame.load(); }
    int64_t exchangeLastProcessedFrame(int64_t frame) { return lastProcessedFrame.exchange(frame); }

    std::shared_ptr<AudioOutput_> audioOutputPort() const { return audioOutput; }
    std::shared_ptr<AudioInput_> audioInputPort() const { return audioInput; }
    std::shared_ptr<MIDIOutput_> midiOutputPort() const { return midiOutput; }
    std::shared_ptr<MIDIInput_> midiInputPort() const { return midiInput; }

protected:
    std::weak_ptr<zb::ClockSource> connectedClockSource;
    std::shared_ptr<MIDIOutput_> midiOutput;
    std::shared_ptr<MIDIInput_> midiInput;
    std::shared_ptr<AudioOutput_> audioOutput;
    std::shared_ptr<AudioInput_> audioInput;
    std::atomic<int64_t> lastProcessedFrame { -1 };
};

// Frame counter of a clock; false when the clock is not one of the engine's concrete clocks.
bool getClockFramePosition(zb::ClockSource* clock, int64_t& framePosition);
