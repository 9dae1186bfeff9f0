#pragma once

// Conversions between the settings object's UTF-8 texts and the framework's strings.
#include <juce_core/juce_core.h>

#include <string>

namespace pryx
{
inline std::string ToStd(const juce::String& text)
{
    return text.toStdString();
}

inline juce::String FromStd(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}
} // namespace pryx
