#pragma once

// Recognises a file by its size and first 1024 bytes, whatever its name, folder or time stamps;
// the built-in sampler uses it to find a moved sample again. Any thread.
#include <juce_core/juce_core.h>

#include <string>

namespace pz::Utils
{
// 32 lowercase hex digits: MD5 of the decimal size followed by up to 1024 bytes of content (the
// size alone when the file can't be opened). Empty for an empty path, a missing file, a folder or
// an empty file.
std::string GetFileFingerprint(const juce::File& file);

// Empty fingerprints say nothing about a file: two of them never match.
bool FingerprintsMatch(const std::string& a, const std::string& b);

// The first file under the folder (depth first, files before subfolders, names in order) that
// matches the wildcard and the fingerprint. Symlinked folders are not entered: they can loop.
// A non-existent file when there is none or the fingerprint is empty.
juce::File FindFileWithFingerprint(const juce::File& folder, const juce::String& wildcard,
                                   const std::string& fingerprint);
} // namespace pz::Utils
