#pragma once

// The node interface of the processing graph. For now it carries only the listener that tracks
// and the project register on a track's processors.
#include "PryxShared/Utils/LazyListenerList.h"

#include <any>

namespace pryx
{
class Processor;

class IProcessor
{
public:
    virtual ~IProcessor() = default;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A notification of the processor with its payload.
        virtual void ProcessorNotification(Processor& processor, const std::any& payload) = 0;
        // The processor's state changed.
        virtual void ProcessorStateChanged(Processor&) {}
    };
};

// The listeners of one processor; most processors never get one, so the list is made on first use.
using ProcessorListenerList = pz::Utils::LazyListenerList<IProcessor::Listener>;
} // namespace pryx
