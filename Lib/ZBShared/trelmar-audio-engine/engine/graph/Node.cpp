#include "graph/Node.h"

#include "core/ErrorReport.h"
#include "transport/ClockSource.h"

Node::~Node()
{
    // Ports still connected would keep a pointer to this node in the graph; leave it first.
    if (audioOutput && audioOutput->getNumConnections() != 0)
        audioOutput->disconnectAll();
    if (audioInput && audioInput->getNumConnections() != 0)
        audioInput->disconnectAll();
    if (midiOutput && midiOutput->getNumConnections() != 0)
        midiOutput->disconnectAll();
    if (midiInput && midiInput->getNumConnections() != 0)
        midiInput->disconnectAll();
}

bool getClockFramePosition(zb::ClockSource* clock, int64_t& framePosition)
{
    auto* concrete = dynamic_cast<ClockSource*>(clock);
    if (concrete == nullptr)
        return false;
    framePosition = concrete->getFramePosition();
    return true;
}

void Node::notifyRenderGap()
{
    if (!audioInput)
        return;
    for (const auto& output : audioInput->connections)
        if (Node* upstream = output->getNode())
            upstream->notifyRenderGap();
}

std::shared_ptr<AudioInput_> Node::createAudioInput(int32_t numCh)
{
    audioInput = std::make_shared<AudioInput_>(this, numCh);
    return audioInput;
}

std::shared_ptr<AudioOutput_> Node::createAudioOutput(int32_t numCh)
{
    audioOutput = std::make_shared<AudioOutput_>(this, numCh);
    return audioOutput;
}

std::shared_ptr<MIDIInput_> Node::createMIDIInput()
{
    midiInput = std::make_shared<MIDIInput_>(this);
    return midiInput;
}

std::shared_ptr<MIDIOutput_> Node::createMIDIOutput()
{
    midiOutput = std::make_shared<MIDIOutput_>(this);
    return midiOutput;
}

bool Node::setClockSource(const std::shared_ptr<zb::ClockSource>& newClockSource)
{
    const auto current = connectedClockSource.lock();
    if (current.get() == newClockSource.get())
        return false;

    // A node that still feeds a clocked node keeps its clock.
    auto checkDownstream = [&](const std::shared_ptr<zb::ClockSource>& downstream) {
        if (newClockSource && downstream && downstream != newClockSource)
        {
            const std::shared_ptr<zb::ClockSource>& connectedClockSource = current;
            ZB_WEAK_ASSERT_AS(connectedClockSource == nullptr || connectedClockSource == newClockSource,
                              "connectedClockSource == nullptr || connectedClockSource == newClockSource",
                              "Node::setClockSource",
                              "This node is already connected to a different clock source (ClockSource) !! ");
        }
        return !(newClockSource == nullptr && downstream != nullptr);
    };
    if (midiOutput && !checkDownstream(midiOutput->getConnectedClockSource()))
        return false;
    if (audioOutput && !checkDownstream(audioOutput->getConnectedClockSource()))
        return false;

    connectedClockSource = newClockSource;
    onClockSourceChanged();

    if (midiInput)
        for (const auto& output : midiInput->connections)
            if (Node* upstream = output->getNode())
                upstream->setClockSource(newClockSource);
    if (audioInput)
        for (const auto& output : audioInput->connections)
            if (Node* upstream = output->getNode())
                upstream->setClockSource(newClockSource);
    return true;
}

void Node::connect(const std::shared_ptr<Node>& other)
{
    if (!other)
        return;
    if (midiOutput && other->midiInput)
        midiOutput->connect(other->midiInput);
    if (audioOutput && other->audioInput)
        audioOutput->connect(other->audioInput);
}

void Node::disconnectAudioOutput()
{
    if (audioOutput)
        audioOutput->disconnectAll();
}

void Node::disconnectAudioInput()
{
    if (audioInput)
        audioInput->disconnectAll();
}

void Node::disconnectMIDIOutput()
{
    if (midiOutput)
        midiOutput->disconnectAll();
}

void Node::disconnectMIDIInput()
{
    if (midiInput)
        midiInput->disconnectAll();
}
