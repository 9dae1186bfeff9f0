#pragma once

#include "core/MIDIEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class Node;

namespace zb
{
class ClockSource;
class AudioInput;
class MIDIInput;

// Public port interfaces of a processing-graph node.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    virtual void connect(const std::shared_ptr<zb::AudioInput>& audioInput) = 0;
    virtual void disconnect(const std::shared_ptr<zb::AudioInput>& audioInput) = 0;
    virtual void disconnectAll() = 0;
    virtual int32_t getNumChannel() = 0;
    virtual void setNumChannel(int32_t numCh) = 0;
    virtual std::vector<float>& getBuffer() = 0;
    virtual size_t getNumConnections() = 0;
};

class AudioInput
{
public:
    virtual ~AudioInput() = default;
    virtual void disconnectAll() = 0;
    virtual int32_t getNumChannel() = 0;
    virtual void setNumChannel(int32_t numCh) = 0;
    // Interleaved frames of one block gathered from every connected output.
    virtual std::vector<float>& getSamples(int32_t numFrames) = 0;
    virtual size_t getNumConnections() = 0;
};

class MIDIOutput
{
public:
    virtual ~MIDIOutput() = default;
    virtual void connect(const std::shared_ptr<zb::MIDIInput>& midiInput) = 0;
    virtual void disconnect(const std::shared_ptr<zb::MIDIInput>& midiInput) = 0;
    virtual void disconnectAll() = 0;
    virtual void addEvent(const MIDIEvent& event) = 0;
    // Places an event given in ticks (relative to startTick) at its frame within the block.
    virtual void addEvent(MIDIEvent& event, double startTick, int32_t ticksPerQuarter, double bpm) = 0;
    virtual std::vector<MIDIEvent>& getEvents(int32_t numFrames) = 0;
};

class MIDIInput
{
public:
    virtual ~MIDIInput() = default;
    virtual void disconnectAll() = 0;
    virtual std::vector<MIDIEvent>& getEvents(int32_t numFrames) = 0;
    virtual std::vector<MIDIEvent>& getEvents(int32_t numFrames, double startTick, int32_t ticksPerQuarter, double bpm) = 0;
};
} // namespace zb

// The port types nodes hand out.
class AudioOutput : public zb::AudioOutput
{
};
class AudioInput : public zb::AudioInput
{
};
class MIDIOutput : public zb::MIDIOutput
{
};
class MIDIInput : public zb::MIDIInput
{
};

// Busy-wait lock of a port: taken by exchanging in 1 until 0 was read, released by storing 0.
class PortSpinLock
{
public:
    void lock()
    {
        while (flag.exchange(1, std::memory_order_acquire) != 0)
        {
        }
    }
    void unlock() { flag.store(0, std::memory_order_release); }

private:
    std::atomic<int32_t> flag { 0 };
};

// Order of events within a block: sample time, then tick, then control changes before note-offs
// (a note-on of velocity 0 included) before everything else.
bool midiEventComesBefore(const MIDIEvent& a, const MIDIEvent& b);

class AudioInput_;
class MIDIInput_;

namespace portlinks
{
template <typename Output, typename Input>
struct OutputLinks;
template <typename Input, typename Output>
struct InputLinks;
} // namespace portlinks

class AudioOutput_ : public AudioOutput
{
public:
    AudioOutput_(Node* node, int32_t numCh);
    ~AudioOutput_() override = default;

    void connect(const std::shared_ptr<zb::AudioInput>& audioInput) override;
    void disconnect(const std::shared_ptr<zb::AudioInput>& audioInput) override;
    void disconnectAll() override;
    int32_t getNumChannel() override { return numChannels.load(); }
    void setNumChannel(int32_t numCh) override;
    std::vector<float>& getBuffer() override { return buffer; }
    size_t getNumConnections() override;

    // The pull of one block: processes the owner node once per clock position and hands out the buffer.
    std::vector<float>& generateSamples(int32_t numFrames);
    void removeConnection(const std::shared_ptr<AudioInput_>& input);
    std::shared_ptr<zb::ClockSource> getConnectedClockSource();
    void setClockSource(const std::shared_ptr<zb::ClockSource>& cs);
    Node* getNode() const { return node_; }

private:
    portlinks::OutputLinks<AudioOutput_, AudioInput_> links();
    friend class AudioInput_;
    std::atomic<int32_t> numChannels;
    std::unordered_set<std::shared_ptr<AudioInput_>> connections;
    std::vector<float> buffer;
    Node* node_;
    PortSpinLock spin;
};

class AudioInput_ : public AudioInput
{
public:
    AudioInput_(Node* node, int32_t numCh);
    ~AudioInput_() override = default;

    void disconnectAll() override;
    int32_t getNumChannel() override { return numChannels.load(); }
    void setNumChannel(int32_t numCh) override;
    std::vector<float>& getSamples(int32_t numFrames) override;
    size_t getNumConnections() override { return connections.size(); }

    void addConnection(const std::shared_ptr<AudioOutput_>& output);
    void removeConnection(const std::shared_ptr<AudioOutput_>& output);
    std::shared_ptr<zb::ClockSource> getClockSource();
    void setClockSource(const std::shared_ptr<zb::ClockSource>& cs);
    Node* getNode() const { return node_; }

private:
    portlinks::InputLinks<AudioInput_, AudioOutput_> links();
    friend class AudioOutput_;
    friend class Node;
    std::atomic<int32_t> numChannels;
    bool automatic;
    std::unordered_set<std::shared_ptr<AudioOutput_>> connections;
    std::vector<std::shared_ptr<AudioOutput>> releasedOutputs;
    std::vector<float> mixBuffer;
    Node* node_;
    PortSpinLock spin;
};

class MIDIOutput_ : public MIDIOutput
{
public:
    explicit MIDIOutput_(Node* node);
    ~MIDIOutput_() override = default;

    void connect(const std::shared_ptr<zb::MIDIInput>& midiInput) override;
    void disconnect(const std::shared_ptr<zb::MIDIInput>& midiInput) override;
    void disconnectAll() override;
    void addEvent(const MIDIEvent& event) override;
    void addEvent(MIDIEvent& event, double startTick, int32_t ticksPerQuarter, double bpm) override;
    std::vector<MIDIEvent>& getEvents(int32_t numFrames) override;

    void sortEvents();
    size_t getNumConnections() const { return connections.size(); }
    // Runs the owner node once for the current clock position (the first half of getEvents).
    void pull(int32_t numFrames);
    void removeConnection(const std::shared_ptr<MIDIInput_>& input);
    std::shared_ptr<zb::ClockSource> getConnectedClockSource();
    void setClockSource(const std::shared_ptr<zb::ClockSource>& cs);
    Node* getNode() const { return node_; }

private:
    portlinks::OutputLinks<MIDIOutput_, MIDIInput_> links();
    friend class MIDIInput_;
    std::unordered_set<std::shared_ptr<MIDIInput_>> connections;
    std::vector<MIDIEvent> events;
    Node* node_;
    PortSpinLock spin;
    bool eventsSorted = true;
};

class MIDIInput_ : public MIDIInput
{
public:
    explicit MIDIInput_(Node* node);
    ~MIDIInput_() override = default;

    void disconnectAll() override;
    std::vector<MIDIEvent>& getEvents(int32_t numFrames) override;
    std::vector<MIDIEvent>& getEvents(int32_t numFrames, double startTick, int32_t ticksPerQuarter, double bpm) override;

    void addConnection(const std::shared_ptr<MIDIOutput_>& output);
    void removeConnection(const std::shared_ptr<MIDIOutput_>& output);
    std::shared_ptr<zb::ClockSource> getClockSource();
    void setClockSource(const std::shared_ptr<zb::ClockSource>& cs);
    size_t getNumConnections() const { return connections.size(); }
    Node* getNode() const { return node_; }

private:
    portlinks::InputLinks<MIDIInput_, MIDIOutput_> links();
    friend class MIDIOutput_;
    friend class Node;
    std::unordered_set<std::shared_ptr<MIDIOutput_>> connections;
    std::vector<MIDIEvent> mergedEvents;
    Node* node_;
    PortSpinLock spin;
};
