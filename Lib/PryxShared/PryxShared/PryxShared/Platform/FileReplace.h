#pragma once

// Replaces a file's content without ever leaving a half-written file: the bytes go to a temporary
// file in the same folder, which is flushed to disk and renamed over the target; then the folder
// is flushed. On failure the old file stays untouched.
#include <juce_core/juce_core.h>

namespace pz::Platform::FileReplace
{
bool ReplaceFileContents(const juce::File& target, const void* data, size_t numBytes);
bool ReplaceFileText(const juce::File& target, const juce::String& text);

// True when fileName is the temporary name a replace of a file named targetName writes under
// (".meta.json.Ab3xZ9" for "meta.json"), so one left by a killed program can be recognised.
bool IsTemporaryFileFor(const juce::String& fileName, const juce::String& targetName);
} // namespace pz::Platform::FileReplace
