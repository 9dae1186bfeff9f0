#pragma once

// Gives every note of a recorded sequence an end: note-ons still held when recording stopped get
// a note-off.
#include <juce_audio_basics/juce_audio_basics.h>

namespace pryx
{
// Adds a note-off for each unmatched note-on (velocity above 0) at `time`, or one unit after the
// last event when `time` is negative; re-pairs the sequence. Returns the number of note-offs added.
int CloseHeldNotes(juce::MidiMessageSequence& sequence, double time);
} // namespace pryx
