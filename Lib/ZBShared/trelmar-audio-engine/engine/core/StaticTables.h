#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

// Process-wide tables filled at start-up and only read afterwards. Readers must look keys up with
// find()/at(), never operator[], so that a missing key never adds a row.

// Names of MIDI status bytes (channel statuses keyed with channel 0); 0xF9 has no row.
extern const std::map<int32_t, std::string> midiStatusNames;
// Names of MIDI meta-event types.
extern const std::map<int32_t, std::string> midiMetaEventNames;

// Name of a status or meta type, empty when the table has no row for it.
const std::string& midiStatusName(int32_t status);
const std::string& midiMetaEventName(int32_t metaType);

// Slugs a sound-bank description may use.
extern const std::array<const char*, 18> soundBankInstrumentSlugs;
extern const std::array<const char*, 6> soundBankInterfaceSlugs;

// FM synthesizer filter choices: (value handed to the filter, name) by choice index; value 7 means no filtering.
extern const std::array<std::pair<int32_t, const char*>, 4> fmFilterTypeOptions;
extern const std::array<std::pair<int32_t, const char*>, 2> fmFilterSlopeOptions;

// Modulation-pedal models and copies of their default parameter values (parameter index to value).
extern const std::map<std::string, std::map<int32_t, float>> modPedalModelDefaults;

// 4-times oversampling interpolation filter of the true-peak meter (ITU-R BS.1770-4), phases 3, 2, 1, 0.
extern const float truePeakFilterCoefficients[4][12];

// Looper filter controls: log10(11951) for the 50..12000 Hz exponential map, and -3.0103 dB.
extern const float looperLog10Of11951;
extern const float looperMinus3dB;
