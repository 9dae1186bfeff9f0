#include "PryxShared/Utils/FileFingerprint.h"

#include <juce_cryptography/juce_cryptography.h>

namespace pz::Utils
{
namespace
{
constexpr int contentBytes = 1024;
} // namespace

std::string GetFileFingerprint(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return {};
    const juce::int64 size = file.getSize();
    if (size <= 0)
        return {};

    juce::MemoryBlock message;
    const auto digits = std::to_string(size);
    message.append(digits.data(), digits.size());
    if (auto in = file.createInputStream(); in != nullptr && in->openedOk())
    {
        char buffer[contentBytes];
        const int wanted = static_cast<int>(juce::jmin<juce::int64>(size, contentBytes));
        // A file that shrank since its size was taken contributes only what could be read.
        const int got = in->read(buffer, wanted);
        if (got > 0)
            message.append(buffer, static_cast<size_t>(got));
    }
    return juce::MD5(message).toHexString().toStdString();
}

bool FingerprintsMatch(const std::string& a, const std::string& b)
{
    return !a.empty() && a == b;
}

juce::File FindFileWithFingerprint(const juce::File& folder, const juce::String& wildcard,
                                   const std::string& fingerprint)
{
    if (fingerprint.empty() || !folder.isDirectory())
        return {};
    auto files = folder.findChildFiles(juce::File::findFiles, false, wildcard);
    files.sort();
    for (const auto& file : files)
        if (FingerprintsMatch(GetFileFingerprint(file), fingerprint))
            return file;
    auto folders = folder.findChildFiles(juce::File::findDirectories, false, "*");
    folders.sort();
    for (const auto& sub : folders)
    {
        if (sub.isSymbolicLink())
            continue;
        if (auto found = FindFileWithFingerprint(sub, wildcard, fingerprint); found.existsAsFile())
            return found;
    }
    return {};
}
} // namespace pz::Utils
