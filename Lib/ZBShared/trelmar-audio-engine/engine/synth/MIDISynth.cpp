#include "synth/MIDISynth.h"

#include "core/ErrorReport.h"
#include "transport/Transport.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr size_t kInitialQueueCapacity = 256;

bool isNoteInRange(int32_t note) { return note >= 0 && note <= MIDIEvent::MAX_MIDI_NOTE; }
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Event queue

MIDISynth::EventQueue::EventQueue() : ring(kInitialQueueCapacity) {}

void MIDISynth::EventQueue::push(const MIDIEvent& event, int64_t time)
{
    if (count == ring.size())
    {
        std::vector<MIDIEvent> bigger(ring.size() * 2);
        for (size_t i = 0; i < count; ++i)
            bigger[i] = ring[(head + i) % ring.size()];
        ring.swap(bigger);
        head = 0;
    }
    // The synths never read payloads (system exclusive, meta), so the queued copy leaves them out.
    MIDIEvent& slot = ring[(head + count) % ring.size()];
    slot.status = event.status;
    slot.time = event.time;
    slot.sampleTime = time;
    slot.a = event.a;
    slot.b = event.b;
    ++count;
}

void MIDISynth::EventQueue::popFront(MIDIEvent& into)
{
    into = ring[head];
    head = (head + 1) % ring.size();
    --count;
}

// ---------------------------------------------------------------------------------------------------------------
// Synth

MIDISynth::MIDISynth() = default;

MIDISynth::~MIDISynth() = default;

void MIDISynth::init(int32_t sampleRate, int32_t numChannels)
{
    ZB_ASSERT_AS(numChannels == NUM_CHANNELS, "numChannels_ == NUM_CHANNELS", "MIDISynth::init", "  ");
    ZB_ASSERT_AS(sampleRate >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate <= MAX_SUPPORTED_SAMPLE_RATE,
                 "sampleRate_ >= MIN_SUPPORTED_SAMPLE_RATE && sampleRate_ <= MAX_SUPPORTED_SAMPLE_RATE",
                 "MIDISynth::init", "  ");
    sampleRate_ = sampleRate;
    numChannels_ = numChannels;
}

void MIDISynth::setPitchShift(double semitones) { pitchShift_.store(static_cast<float>(semitones), std::memory_order_relaxed); }

void MIDISynth::setTransport(const std::shared_ptr<Transport>& transport)
{
    SpinLockGuard guard(lock_);
    Instrument::setTransport(transport);
}

void MIDISynth::scheduleMIDIEvent(const MIDIEvent& event, int64_t time)
{
    SpinLockGuard guard(lock_);
    eventQueue_.push(event, time);
}

void MIDISynth::addMIDIEvent(const MIDIEvent& event)
{
    const std::shared_ptr<zb::ClockSource> cs = getClockSource();
    int64_t framePosition = 0;
    if (!cs || !getClockFramePosition(cs.get(), framePosition))
        return;
    scheduleMIDIEvent(event, event.sampleTime - framePosition + getSampleClock());
}

void MIDISynth::reset()
{
    const MIDIEvent allSoundOff = MIDIEvent::makeControlChangeEvent(120, 0);
    SpinLockGuard guard(lock_);
    eventQueue_.clear();
    eventQueue_.push(allSoundOff, 0);
    resetControllerValues();
    clearHeldNoteCounts();
}

void MIDISynth::generate(float* dstBuf, int32_t numFrames)
{
    const bool haveBuffer = ZB_ASSERT_AS(dstBuf != nullptr, "dstBuf != nullptr", "MIDISynth::generate", "  ");
    const bool haveFrames = ZB_ASSERT_AS(numFrames > 0, "numFrames > 0", "MIDISynth::generate", "  ");
    if (!haveBuffer || !haveFrames)
        return;

    std::shared_ptr<Transport> transport;
    lock_.lock();
    transport = transport_;
    lock_.unlock();

    if (transport && (transport->getChanges() & Transport::PlayStateChange) != 0 && !transport->getPlaying())
        reset();

    const int32_t numCh = numChannels_;
    if (numCh > 0)
        std::fill(dstBuf, dstBuf + static_cast<size_t>(numFrames) * static_cast<size_t>(numCh), 0.0f);
    // Voices write one or two floats per frame; any other layout is left silent.
    const bool canRender = numCh == 1 || numCh == 2;

    int64_t pos = getSampleClock();
    const int64_t end = pos + numFrames;
    float* out = dstBuf;
    MIDIEvent event;
    while (pos < end)
    {
        SpinLockGuard guard(lock_);
        while (!eventQueue_.empty() && eventQueue_.front().sampleTime <= pos)
        {
            eventQueue_.popFront(event);
            handleMIDIEvent(event);
        }
        const int64_t frontTime = eventQueue_.empty() ? std::numeric_limits<int64_t>::max() : eventQueue_.front().sampleTime;
        const auto n = static_cast<int32_t>(std::min(end, frontTime) - pos);
        if (canRender)
        {
            render(out, n);
            out += static_cast<ptrdiff_t>(n) * numCh;
        }
        pos += n;
        sampleClock_.store(pos, std::memory_order_relaxed);
    }
}

void MIDISynth::handleMIDIEvent(const MIDIEvent& event)
{
    if (!event.isValid())
        return;
    const uint8_t kind = event.status >= 0xF0 ? event.status : static_cast<uint8_t>(event.status & 0xF0);
    const int32_t note = event.getNoteNumber();
    switch (kind)
    {
        case MIDIEvent::NOTE_ON:
            if (event.getVelocity() > 0)
            {
                heldNoteCounts_[static_cast<size_t>(note)].fetch_add(1);
                noteOn(event);
                return;
            }
            [[fallthrough]];
        case MIDIEvent::NOTE_OFF:
        {
            auto& held = heldNoteCounts_[static_cast<size_t>(note)];
            if (held.load() > 0)
                held.fetch_sub(1);
            if (event.getVelocity() == 255)
                killNote(event);
            else if (!ignoreNoteOffEventForNote(note) && controllerValues_[64] < 64 && held.load() == 0)
                noteOff(event);
            return;
        }
        case MIDIEvent::POLY_AFTER_TOUCH:
            polyPressure(event);
            return;
        case MIDIEvent::CONTROL_CHANGE:
            handleControlChange(event);
            return;
        case MIDIEvent::PITCH_WHEEL:
            pitchBend_ = event.get14BitValue();
            pitchBendChanged(false);
            return;
        default:
            return;
    }
}

void MIDISynth::handleControlChange(const MIDIEvent& event)
{
    const uint8_t c = event.a.cc.controller;
    const uint8_t v = event.a.cc.value;
    controllerValues_[c] = v;
    switch (c)
    {
        case 6:
            parameterValues_[currentParameterNumber_].first = v;
            handleDataEntry();
            break;
        case 38:
            parameterValues_[currentParameterNumber_].second = v;
            handleDataEntry();
            break;
        case 64:
            if (v < 64)
                sustainReleased();
            break;
        case 96:
        case 97:
        {
            auto& entry = parameterValues_[currentParameterNumber_];
            const uint16_t value = bytePairToShort(entry.first, entry.second);
            if (c == 96 ? value >= 0x3FFF : value == 0)
                break;
            const auto bytes = shortToBytePair(static_cast<uint16_t>(c == 96 ? value + 1 : value - 1));
            entry = bytes;
            handleDataEntry();
            break;
        }
        case 98:
        case 99:
            currentParameterNumber_ = static_cast<uint16_t>(bytePairToShort(controllerValues_[99], controllerValues_[98]) + NRPN_OFFSET);
            controllerValues_[38] = 0;
            controllerValues_[6] = 0;
            break;
        case 100:
        case 101:
            currentParameterNumber_ = bytePairToShort(controllerValues_[101], controllerValues_[100]);
            controllerValues_[38] = 0;
            controllerValues_[6] = 0;
            break;
        case 120:
            allSoundOff();
            clearHeldNoteCounts();
            break;
        case 121:
            resetControllers();
            break;
        case 123:
            allNotesOff();
            clearHeldNoteCounts();
            break;
        default:
            controlChange(c);
            break;
    }
}

void MIDISynth::handleDataEntry()
{
    if (currentParameterNumber_ >= NRPN_OFFSET)
    {
        nrpnChanged(static_cast<uint16_t>(currentParameterNumber_ - NRPN_OFFSET));
        return;
    }
    if (currentParameterNumber_ == 0)
    {
        const auto& entry = parameterValues_[0];
        pitchBendRange_ = static_cast<float>(entry.second) * 0.01f + static_cast<float>(entry.first);
        pitchBendChanged(true);
        rpnChanged(0);
        return;
    }
    rpnChanged(currentParameterNumber_);
}

void MIDISynth::resetControllerValues()
{
    pitchBend_ = 8192;
    pitchBendRange_ = 2.0f;
    for (size_t c = 0; c < controllerValues_.size(); ++c)
    {
        if (c == 7 || c == 11)
            controllerValues_[c] = 127;
        else if (c == 10)
            controllerValues_[c] = 64;
        else if (c < 124)
            controllerValues_[c] = 0;
    }
}

void MIDISynth::resetControllers()
{
    resetControllerValues();
    pitchBendChanged(true);
}

void MIDISynth::clearHeldNoteCounts()
{
    for (auto& count : heldNoteCounts_)
        count.exchange(0);
}

float MIDISynth::getPitchBendSemitones() const
{
    return static_cast<float>(static_cast<int32_t>(pitchBend_) - 8192) * pitchBendRange_ * 0.0001220703125f;
}

uint8_t MIDISynth::getControllerValue(int32_t controller) const
{
    return isNoteInRange(controller) ? controllerValues_[static_cast<size_t>(controller)] : 0;
}

int32_t MIDISynth::getHeldNoteCount(int32_t note) const
{
    return isNoteInRange(note) ? heldNoteCounts_[static_cast<size_t>(note)].load() : 0;
}

std::pair<uint8_t, uint8_t> MIDISynth::getParameterValue(uint16_t parameterNumber) const
{
    const auto it = parameterValues_.find(parameterNumber);
    return it == parameterValues_.end() ? std::pair<uint8_t, uint8_t> { 0, 0 } : it->second;
}

uint16_t MIDISynth::bytePairToShort(uint8_t msb, uint8_t lsb)
{
    ZB_ASSERT_AS((msb & FIRST_BIT_MASK) == 0 && (lsb & FIRST_BIT_MASK) == 0,
                 "(msb & FIRST_BIT_MASK) == 0 && (lsb & FIRST_BIT_MASK) == 0", "bytePairToShort", " ");
    return static_cast<uint16_t>((msb << 7) | lsb);
}

std::pair<uint8_t, uint8_t> MIDISynth::shortToBytePair(uint16_t value)
{
    return { static_cast<uint8_t>((value >> 7) & 0x7F), static_cast<uint8_t>(value & 0x7F) };
}

// ---------------------------------------------------------------------------------------------------------------
// Voice base

MIDISynthVoice::MIDISynthVoice(MIDISynth* midiSynth)
{
    if (!ZB_ASSERT_AS(midiSynth, "midiSynth", "MIDISynthVoice::MIDISynthVoice",
                      "MIDISynthVoice must be initiated with a non-NULL MIDISynth object "))
        return;
    const auto rate = static_cast<float>(midiSynth->getSampleRate());
    if (envelope_.getSampleRate() != rate)
        envelope_.setSampleRate(rate);
}

void MIDISynthVoice::noteOn(const MIDIEvent& event)
{
    note_ = event.getNoteNumber();
    const float v = static_cast<float>(event.getVelocity()) / 127.0f;
    velocityGain_ = v * v;
    envelope_.gate(true);
}
