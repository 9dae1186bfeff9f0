#pragma once

#include "graph/Node.h"
#include "graph/Ports.h"

#include <memory>
#include <unordered_set>

// Connection bookkeeping shared by the audio and MIDI ports. Each side keeps its peers in a set guarded by the
// port's spin lock; an output follows the clock of the inputs it feeds and drops it when the last one goes.
namespace portlinks
{
class ScopedSpin
{
public:
    explicit ScopedSpin(PortSpinLock& l) : lock(l) { lock.lock(); }
    ~ScopedSpin() { lock.unlock(); }
    ScopedSpin(const ScopedSpin&) = delete;
    ScopedSpin& operator=(const ScopedSpin&) = delete;

private:
    PortSpinLock& lock;
};

// The members of an output port the connection logic works on; ownPort finds the output's own shared
// pointer on its node (handed to the input so it can reach back).
template <typename Output, typename Input>
struct OutputLinks
{
    Node* node;
    std::shared_ptr<Output> (Node::*ownPort)() const;
    PortSpinLock& spin;
    std::unordered_set<std::shared_ptr<Input>>& connections;

    std::shared_ptr<Output> self() const { return node != nullptr ? (node->*ownPort)() : nullptr; }

    void connect(const std::shared_ptr<Input>& input) const
    {
        ScopedSpin outputLock(spin);
        if (connections.count(input) != 0)
            return;
        if (node != nullptr && input->getNode() != nullptr)
            node->setClockSource(input->getNode()->getClockSource());
        if (auto own = self())
            input->addConnection(own);
        connections.insert(input);
    }

    void disconnect(const std::shared_ptr<Input>& input) const
    {
        ScopedSpin outputLock(spin);
        if (auto own = self())
            input->removeConnection(own);
        connections.erase(input);
        dropClockWhenUnconnected();
    }

    void disconnectAll() const
    {
        ScopedSpin outputLock(spin);
        auto own = self();
        for (const auto& input : connections)
            if (own)
                input->removeConnection(own);
        connections.clear();
        if (node != nullptr)
            node->setClockSource(nullptr);
    }

    // Called by an input that lets go of this output.
    void removeConnection(const std::shared_ptr<Input>& input) const
    {
        ScopedSpin outputLock(spin);
        connections.erase(input);
        dropClockWhenUnconnected();
    }

    std::shared_ptr<zb::ClockSource> connectedClockSource() const
    {
        for (const auto& input : connections)
            if (input->getNode() != nullptr)
                if (auto clock = input->getNode()->getClockSource())
                    return clock;
        return nullptr;
    }

    void dropClockWhenUnconnected() const
    {
        if (connections.empty() && node != nullptr)
            node->setClockSource(nullptr);
    }
};

// The members of an input port the connection logic works on.
template <typename Input, typename Output>
struct InputLinks
{
    Node* node;
    std::shared_ptr<Input> (Node::*ownPort)() const;
    std::unordered_set<std::shared_ptr<Output>>& connections;

    // Lets go of every output; the caller holds the input's lock.
    void unlinkAllLocked() const
    {
        std::shared_ptr<Input> own = node != nullptr ? (node->*ownPort)() : nullptr;
        for (const auto& output : connections)
            output->removeConnection(own);
        connections.clear();
    }

    // Clocks follow the connection upstream: every output feeding this input runs on the given clock.
    void setClockSource(const std::shared_ptr<zb::ClockSource>& cs) const
    {
        for (const auto& output : connections)
            if (output->getNode() != nullptr)
                output->getNode()->setClockSource(cs);
    }
};
} // namespace portlinks
