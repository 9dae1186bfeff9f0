#pragma once

// The device set-up file "DeviceConfig.xml": JUCE's own device state ("DEVICESETUP"), kept in
// the per-user settings folder between runs.
#include "PryxShared/Utils/Result.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace pryx::DeviceConfig
{
inline constexpr const char* FileName = "DeviceConfig.xml";
inline constexpr const char* RootTag = "DEVICESETUP";

// The per-user folder the file lives in (created when missing); an empty File when there is none.
juce::File GetFolder();

// The file's root element; none when the folder or file is missing or the file is not well-formed
// XML. A file that is there but cannot be used is described in error (else error is cleared).
std::unique_ptr<juce::XmlElement> Read(const juce::File& folder, juce::String& error);

// Replaces the file with state in JUCE's default XML text form (declaration, CRLF line ends).
// The old file stays whole when the write fails. 9 without a usable folder, 21 when the write failed.
pz::Result Write(const juce::File& folder, const juce::XmlElement& state);
} // namespace pryx::DeviceConfig
