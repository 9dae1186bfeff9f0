#pragma once

// The description of a processor parameter: name, value range, default and step in plain units,
// unit and scale, and its two flags. Copied into a parameter when it is made.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>

struct ProcessorParameterInfo
{
    juce::String name;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    // Automation lanes quantise to it; groups recognise two-state members by it.
    double step = 0.0;
    // Appended to the display text without a space ("dB", "L/R", "I/0" or empty).
    juce::String unit;
    // "lin" maps linearly onto 0..1; any other text (the engine uses "log") logarithmically.
    juce::String scale = "lin";
    // Values that do not glide (switches, discrete choices): automation holds each node's value.
    uint8_t isOnOff = 0;
    uint8_t isFinal = 0;

    ProcessorParameterInfo() = default;
    ProcessorParameterInfo(juce::String nameText, double minimumValue, double maximumValue, double defaultPlain,
                           double stepValue, juce::String unitText, juce::String scaleName, uint8_t onOff,
                           uint8_t finalFlag)
        : name(std::move(nameText)),
          minimum(minimumValue),
          maximum(maximumValue),
          defaultValue(defaultPlain),
          step(stepValue),
          unit(std::move(unitText)),
          scale(std::move(scaleName)),
          isOnOff(onOff),
          isFinal(finalFlag)
    {
    }
    ProcessorParameterInfo(const ProcessorParameterInfo&) = default;
    ProcessorParameterInfo(ProcessorParameterInfo&&) noexcept = default;
    ProcessorParameterInfo& operator=(const ProcessorParameterInfo&) = default;
    ProcessorParameterInfo& operator=(ProcessorParameterInfo&&) noexcept = default;

    bool IsLinear() const noexcept { return scale == "lin"; }
};

namespace pryx
{
using ::ProcessorParameterInfo;
}
