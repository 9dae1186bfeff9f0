#include "core/ErrorReport.h"
#include "core/MusicUtils.h"
#include "graph/Node.h"
#include "graph/PortLinks.h"
#include "transport/ClockSource.h"

#include <algorithm>
#include <cmath>

using portlinks::ScopedSpin;

namespace
{
int kindRank(const MIDIEvent& e)
{
    const uint8_t kind = e.getEventType(true);
    if (kind == MIDIEvent::CONTROL_CHANGE)
        return 0;
    if (kind == MIDIEvent::NOTE_OFF)
        return 1;
    return 2;
}

// Frame position and rate of a node's clock; false when the node has no usable clock.
bool clockOf(Node* node, int64_t& framePosition, int32_t& sampleRate)
{
    if (node == nullptr)
        return false;
    auto clock = node->getClockSource();
    if (!clock || !getClockFramePosition(clock.get(), framePosition))
        return false;
    sampleRate = clock->getSampleRate();
    return true;
}
} // namespace

bool midiEventComesBefore(const MIDIEvent& a, const MIDIEvent& b)
{
    if (a.sampleTime != b.sampleTime)
        return a.sampleTime < b.sampleTime;
    if (a.time != b.time)
        return a.time < b.time;
    return kindRank(a) < kindRank(b);
}

portlinks::OutputLinks<MIDIOutput_, MIDIInput_> MIDIOutput_::links()
{
    return { node_, &Node::midiOutputPort, spin, connections };
}

portlinks::InputLinks<MIDIInput_, MIDIOutput_> MIDIInput_::links()
{
    return { node_, &Node::midiInputPort, connections };
}

MIDIOutput_::MIDIOutput_(Node* node) : node_(node)
{
    ZB_ASSERT_AS(node_, "node_", "MIDIOutput_::MIDIOutput_", "MIDI output cannot be created without a node object ");
}

void MIDIOutput_::connect(const std::shared_ptr<zb::MIDIInput>& midiInput)
{
    if (!ZB_ASSERT_AS(midiInput, "midiInput", "MIDIOutput_::connect", "midiInput can not be a nullptr "))
        return;
    auto input = std::dynamic_pointer_cast<MIDIInput_>(midiInput);
    if (!input)
        return;
    links().connect(input);
}

void MIDIOutput_::disconnect(const std::shared_ptr<zb::MIDIInput>& midiInput)
{
    if (!ZB_ASSERT_AS(midiInput, "midiInput", "MIDIOutput_::disconnect", "midiInput can not be a nullptr "))
        return;
    auto input = std::dynamic_pointer_cast<MIDIInput_>(midiInput);
    if (!input)
        return;
    links().disconnect(input);
}

void MIDIOutput_::disconnectAll()
{
    links().disconnectAll();
}

void MIDIOutput_::addEvent(const MIDIEvent& event)
{
    if (!events.empty() && event.sampleTime < events.back().sampleTime)
        eventsSorted = false;
    events.push_back(event);
}

void MIDIOutput_::addEvent(MIDIEvent& event, double startTick, int32_t ticksPerQuarter, double bpm)
{
    int64_t framePosition = 0;
    int32_t sampleRate = 0;
    clockOf(node_, framePosition, sampleRate); // without a clock the event lands at frame 0
    const double secs = zb::MusicUtils::ticksToSecs(event.time - startTick, ticksPerQuarter, bpm);
    const double offset = std::round(secs * sampleRate);
    event.sampleTime = framePosition + (offset > 0.0 ? static_cast<int64_t>(offset) : 0);
    addEvent(static_cast<const MIDIEvent&>(event));
}

void MIDIOutput_::pull(int32_t numFrames)
{
    int64_t framePosition = 0;
    int32_t sampleRate = 0;
    if (!clockOf(node_, framePosition, sampleRate))
    {
        // Nothing to run the node against: an unclocked output delivers no events.
        events.clear();
        return;
    }
    if (node_->exchangeLastProcessedFrame(framePosition) != framePosition)
    {
        events.clear();
        node_->process(numFrames);
        if (!eventsSorted)
            sortEvents();
    }
}

std::vector<MIDIEvent>& MIDIOutput_::getEvents(int32_t numFrames)
{
    pull(numFrames);
    return events;
}

void MIDIOutput_::sortEvents()
{
    std::sort(events.begin(), events.end(), midiEventComesBefore);
    eventsSorted = true;
}

void MIDIOutput_::removeConnection(const std::shared_ptr<MIDIInput_>& input)
{
    links().removeConnection(input);
}

std::shared_ptr<zb::ClockSource> MIDIOutput_::getConnectedClockSource()
{
    return links().connectedClockSource();
}

void MIDIOutput_::setClockSource(const std::shared_ptr<zb::ClockSource>& cs)
{
    if (node_ != nullptr)
        node_->setClockSource(cs);
}

MIDIInput_::MIDIInput_(Node* node) : node_(node)
{
    ZB_ASSERT_AS(node_, "node_", "MIDIInput_::MIDIInput_", "MIDI input cannot be created without a node object ");
}

void MIDIInput_::disconnectAll()
{
    ScopedSpin inputLock(spin);
    links().unlinkAllLocked();
}

std::vector<MIDIEvent>& MIDIInput_::getEvents(int32_t numFrames)
{
    ScopedSpin inputLock(spin);
    mergedEvents.clear();
    for (const auto& output : connections)
    {
        output->pull(numFrames);
        mergedEvents.insert(mergedEvents.end(), output->events.begin(), output->events.end());
    }
    if (connections.size() > 1)
        std::sort(mergedEvents.begin(), mergedEvents.end(), midiEventComesBefore);
    return mergedEvents;
}

std::vector<MIDIEvent>& MIDIInput_::getEvents(int32_t numFrames, double startTick, int32_t ticksPerQuarter, double bpm)
{
    std::vector<MIDIEvent>& gathered = getEvents(numFrames);
    int64_t framePosition = 0;
    int32_t sampleRate = 0;
    if (!clockOf(node_, framePosition, sampleRate) || sampleRate <= 0)
        return gathered;
    for (auto& event : gathered)
    {
        const double secs = static_cast<double>(event.sampleTime - framePosition) / sampleRate;
        event.time = static_cast<int32_t>(zb::MusicUtils::secsToTicks(secs, ticksPerQuarter, bpm) + startTick);
    }
    return gathered;
}

void MIDIInput_::addConnection(const std::shared_ptr<MIDIOutput_>& output)
{
    ScopedSpin inputLock(spin);
    connections.insert(output);
}

void MIDIInput_::removeConnection(const std::shared_ptr<MIDIOutput_>& output)
{
    ScopedSpin inputLock(spin);
    connections.erase(output);
}

std::shared_ptr<zb::ClockSource> MIDIInput_::getClockSource()
{
    return node_ != nullptr ? node_->getClockSource() : nullptr;
}

void MIDIInput_::setClockSource(const std::shared_ptr<zb::ClockSource>& cs)
{
    links().setClockSource(cs);
}
