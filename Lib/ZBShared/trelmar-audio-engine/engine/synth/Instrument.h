#pragma once

#include "graph/Node.h"
#include "synth/LiveInstrument.h"

#include <cstdint>
#include <memory>

class MIDIEvent;
class Transport;

// A playable graph node: renders interleaved frames from queued MIDI and follows an attached transport.
class Instrument : public Node, public zb::LiveInstrument
{
public:
    Instrument() = default;
    ~Instrument() override = default;

    virtual void setTempo(double bpm) {}
    virtual void setPitchShift(double semitones) = 0;
    virtual bool isReady() { return true; }
    // Renders numFrames frames into dstBuf, overwriting it.
    virtual void generate(float* dstBuf, int32_t numFrames) = 0;
    // Silences the instrument at its following generate.
    virtual void reset() = 0;
    // Queues an event whose time is in the clock source's frames.
    virtual void addMIDIEvent(const MIDIEvent& event) = 0;
    // Attaches (or with an empty pointer detaches) the transport whose stop silences the instrument.
    virtual void setTransport(const std::shared_ptr<Transport>& transport);

protected:
    std::shared_ptr<Transport> transport_;
};
