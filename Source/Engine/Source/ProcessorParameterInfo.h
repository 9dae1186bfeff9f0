#pragma once

// The description of a processor parameter: name, value range, default and step in plain units,
// unit and scale, and its flags.
#include <juce_core/juce_core.h>

#include <cstdint>

struct ProcessorParameterInfo
{
    juce::String name;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    double step = 0.0;
    juce::String unit;
    juce::String scale = "lin"; // "lin" or "log"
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
};
