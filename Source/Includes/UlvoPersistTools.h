#pragma once

// Exchanges shared by the persisted model classes, so each value has one encoding in every chunk.
#include "Model/UPID.h"
#include "UlvoPersistDDX.h"

#include <juce_core/juce_core.h>

namespace pryx
{
// Kind, type, both indices (32-bit each), then key and display text as byte strings. A failed load
// leaves the failing field and those after it as they were.
pz::Result PersistUPID(UPID& upid, pz::UlvoPersist::UlvoPersistDDX& ddx);

// 32 lowercase hexadecimal digits without separators. A text that is not a 32-digit identifier
// fails with Result_BadRead and leaves the identifier unchanged.
pz::Result PersistUuid(juce::Uuid& uuid, pz::UlvoPersist::UlvoPersistDDX& ddx);

// True when text is exactly 32 hexadecimal digits; stores them into uuid.
bool ParseUuidText(const std::string& text, juce::Uuid& uuid);
} // namespace pryx
