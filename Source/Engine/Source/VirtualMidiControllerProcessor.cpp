#include "Engine/Source/VirtualMidiControllerProcessor.h"

#include "Engine/Source/IEngineController.h"
#include "Engine/Source/MidiRecorderSource.h"
#include "Time/ITransport.h"
#include "Time/TimeManager.h"

#include <algorithm>

namespace pryx
{
VirtualMidiControllerProcessor::VirtualMidiControllerProcessor(IEngineController& engineController)
    : Processor(0, 1, engineController)
{
    SetName("VirtualMidiControllerProcessor");
    recorders.reserve(64);
}

VirtualMidiControllerProcessor::~VirtualMidiControllerProcessor() = default;

int32_t VirtualMidiControllerProcessor::PushMessage(const juce::MidiMessage& message)
{
    const int32_t r = readCount.load(std::memory_order_acquire);
    const int32_t w = writeCount.load(std::memory_order_relaxed);
    if (w < r)
        return r;
    if (w - r >= Capacity)
        return Capacity;
    ring[static_cast<size_t>(w & mask)] = message;
    writeCount.store(w + 1, std::memory_order_release);
    return w + 1;
}

void VirtualMidiControllerProcessor::AddRecorder(const std::shared_ptr<MidiRecorderSource>& recorder)
{
    if (recorder == nullptr)
        return;
    // The list changes only between blocks.
    const std::scoped_lock lock(engine->GetEngineMutex());
    std::erase_if(recorders, [](const auto& r) { return r.expired(); });
    for (const auto& r : recorders)
        if (r.lock() == recorder)
            return;
    recorders.push_back(recorder);
}

void VirtualMidiControllerProcessor::RemoveRecorder(const MidiRecorderSource* recorder)
{
    const std::scoped_lock lock(engine->GetEngineMutex());
    std::erase_if(recorders, [recorder](const auto& r) {
        const auto held = r.lock();
        return held == nullptr || held.get() == recorder;
    });
}

size_t VirtualMidiControllerProcessor::GetRecorderCount() const
{
    const std::scoped_lock lock(engine->GetEngineMutex());
    return static_cast<size_t>(std::count_if(recorders.begin(), recorders.end(), [](const auto& r) { return !r.expired(); }));
}

double VirtualMidiControllerProcessor::StepFactor(int32_t value) noexcept
{
    switch (value)
    {
    case ArpRate_Quarter: return 1.0;
    case ArpRate_Eighth: return 1.0 / 2.0;
    case ArpRate_EighthTriplet: return 1.0 / 3.0;
    case ArpRate_SixteenthTriplet: return 1.0 / 6.0;
    case ArpRate_ThirtySecond: return 1.0 / 8.0;
    default: return 1.0 / 4.0;
    }
}

pz::Result VirtualMidiControllerProcessor::Process(const BufferTimes& times, RenderFlags& flags, juce::AudioBuffer<float>& buffer)
{
    if ((flags & RenderFlag::Prepare) != 0)
    {
        Drain(times.samplePosition);
        if (arpEnabled.load())
            RunArpeggiator(times, buffer.getNumSamples());
        else if (soundingNote >= 0 || heldCount > 0 || stepTime >= 0)
        {
            StopArpeggiator(times.samplePosition);
            for (auto& h : held)
                h.channels = 0;
            heldCount = 0;
        }
    }
    buffer.clear();
    return pz::Result_Success;
}

void VirtualMidiControllerProcessor::Drain(int64_t blockStart)
{
    int32_t w = writeCount.load(std::memory_order_acquire);
    int32_t r = readCount.load(std::memory_order_relaxed);
    if (w < r)
    {
        writeCount.store(0, std::memory_order_relaxed);
        readCount.store(0, std::memory_order_release);
        return;
    }
    const bool arp = arpEnabled.load();
    while (w - r > 0)
    {
        const juce::MidiMessage message = ring[static_cast<size_t>(r & mask)];
        readCount.store(++r, std::memory_order_release);
        const int status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;
        if (!arp || status < 0x80 || status > 0x9F)
            SendToRecorders(message, blockStart);
        else
            HoldNote(message);
    }
}

void VirtualMidiControllerProcessor::HoldNote(const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3)
        return;
    const auto* d = message.getRawData();
    const int status = d[0];
    const int note = d[1];
    if (note >= 128 || status >= 0xF0)
        return;
    const uint16_t bit = static_cast<uint16_t>(1u << (status & 0x0F));
    auto& entry = held[static_cast<size_t>(note)];
    if ((status & 0xF0) == 0x90 && d[2] > 0)
    {
        if (heldCount == 0)
            stepCounter = 0;
        const bool wasFree = entry.channels == 0;
        entry.channels |= bit;
        entry.velocity = d[2];
        if (wasFree && heldCount < 128)
            heldOrder[static_cast<size_t>(heldCount++)] = note;
        return;
    }
    if (entry.channels == 0)
        return;
    entry.channels = static_cast<uint16_t>(entry.channels & ~bit);
    if (entry.channels != 0)
        return;
    const auto end = heldOrder.begin() + heldCount;
    const auto it = std::find(heldOrder.begin(), end, note);
    if (it != end)
    {
        std::move(it + 1, end, it);
        --heldCount;
    }
}

void VirtualMidiControllerProcessor::RunArpeggiator(const BufferTimes& times, int blockLength)
{
    const int64_t start = times.samplePosition;
    const int64_t end = start + blockLength;
    if (heldCount == 0)
    {
        if (soundingNote >= 0)
        {
            SendNote(soundingNote, soundingChannels, 0, true, start);
            soundingNote = -1;
            soundingChannels = 0;
        }
        stepCounter = 0;
        stepTime = -1;
        return;
    }

    auto* clock = engine->GetTimeManager();
    double tempo = clock != nullptr ? clock->GetTempoAt(Time::FromUTicks(times.uticks)) : 120.0;
    if (!(tempo > 0.0))
        tempo = 120.0;
    const double factor = StepFactor(rate.load());
    double sampleRate = GetAudioSetup().sampleRate;
    if (!(sampleRate > 0.0))
        sampleRate = 44100.0;
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(60.0 / tempo * factor * sampleRate));
    const double fraction = std::clamp(gate.load() / 100.0, 0.05, 1.0);
    int64_t length = static_cast<int64_t>(static_cast<double>(step) * fraction);
    if (length < 2)
        length = 1;

    if (stepTime < 0)
    {
        stepTime = start;
        auto* transport = engine->GetTransport();
        if (transport != nullptr && transport->IsPlaying())
        {
            // The first step waits for the coming boundary of the musical grid.
            const double ticksPerStep = 960.0 * 1000000.0 * factor;
            if (ticksPerStep > 0.0)
            {
                const auto perStep = static_cast<int64_t>(ticksPerStep);
                const int64_t rem = ((times.uticks % perStep) + perStep) % perStep;
                const int64_t wait = rem == 0 ? 0 : perStep - rem;
                stepTime = start + static_cast<int64_t>(static_cast<double>(wait) * (static_cast<double>(step) / ticksPerStep));
            }
        }
    }

    for (;;)
    {
        const bool sounding = soundingNote >= 0;
        const int64_t next = sounding ? std::min(noteOffTime, stepTime) : stepTime;
        if (next >= end)
            break;
        if (sounding && stepTime >= noteOffTime)
        {
            SendNote(soundingNote, soundingChannels, 0, true, noteOffTime);
            soundingNote = -1;
            soundingChannels = 0;
            continue;
        }
        const int64_t t = stepTime;
        if (sounding)
            SendNote(soundingNote, soundingChannels, 0, true, t);
        const int note = ChooseStepNote();
        const auto& entry = held[static_cast<size_t>(note)];
        SendNote(note, entry.channels, entry.velocity, false, t);
        noteOffTime = t + length;
        stepTime += step;
        soundingNote = note;
        soundingChannels = entry.channels;
    }
}

int VirtualMidiControllerProcessor::ChooseStepNote()
{
    const int n = heldCount;
    if (direction.load() == ArpDirection_Random)
    {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        return heldOrder[static_cast<size_t>(randomState % static_cast<uint32_t>(n))];
    }
    std::array<int32_t, 128> sorted;
    std::copy(heldOrder.begin(), heldOrder.begin() + n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + n);
    const int k = stepCounter++;
    const auto at = [&sorted](int i) { return sorted[static_cast<size_t>(i)]; };
    switch (direction.load())
    {
    case ArpDirection_Up: return at(k % n);
    case ArpDirection_Down: return at(n - 1 - (k % n));
    case ArpDirection_UpDown:
    {
        if (n == 1)
            return at(0);
        const int p = 2 * n - 2;
        const int j = k % p;
        return j < n ? at(j) : at(p - j);
    }
    default:
    {
        if (n == 1)
            return at(0);
        const int j = k % (2 * n - 2);
        return j < n ? at(n - 1 - j) : at(j - n + 1);
    }
    }
}

void VirtualMidiControllerProcessor::StopArpeggiator(int64_t time)
{
    if (soundingNote >= 0)
    {
        SendNote(soundingNote, soundingChannels, 0, true, time);
        soundingNote = -1;
        soundingChannels = 0;
    }
    stepCounter = 0;
    stepTime = -1;
}

void VirtualMidiControllerProcessor::SendToRecorders(juce::MidiMessage message, int64_t time)
{
    message.setTimeStamp(static_cast<double>(time));
    for (const auto& weak : recorders)
        if (const auto recorder = weak.lock())
            recorder->QueueInput(message);
}

void VirtualMidiControllerProcessor::SendNote(int note, uint16_t channels, int velocity, bool noteOff, int64_t time)
{
    const auto v = static_cast<juce::uint8>((velocity & 0x80) != 0 ? 127 : velocity);
    for (int c = 0; c < 16; ++c)
        if ((channels & (1u << c)) != 0)
            SendToRecorders(juce::MidiMessage((noteOff ? 0x80 : 0x90) + c, note & 0x7F, v), time);
}
} // namespace pryx
