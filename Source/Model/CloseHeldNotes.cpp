#include "Model/CloseHeldNotes.h"

#include <algorithm>
#include <vector>

namespace pryx
{
int CloseHeldNotes(juce::MidiMessageSequence& sequence, double time)
{
    const int count = sequence.getNumEvents();
    if (count == 0)
        return 0;

    std::vector<juce::MidiMessage> held;
    for (int i = 0; i < count; ++i)
    {
        const auto* holder = sequence.getEventPointer(i);
        const auto& m = holder->message;
        const auto* data = m.getRawData();
        if (m.getRawDataSize() >= 3 && (data[0] & 0xF0) == 0x90 && data[2] != 0 && holder->noteOffObject == nullptr)
            held.push_back(m);
    }

    const auto* last = sequence.getEventPointer(count - 1);
    const double offTime = time < 0.0 ? (last != nullptr ? last->message.getTimeStamp() : 0.0) + 1.0 : time;

    for (const auto& noteOn : held)
    {
        const auto* data = noteOn.getRawData();
        const int channel = data[0] >= 0xF0 ? 0 : (data[0] & 0x0F);
        const int note = data[1] & 0x7F;
        const int velocity = std::min<int>(data[2], 127);
        sequence.addEvent(juce::MidiMessage(0x80 | channel, note, velocity, offTime));
    }
    if (!held.empty())
        sequence.updateMatchedPairs();
    return static_cast<int>(held.size());
}
} // namespace pryx
