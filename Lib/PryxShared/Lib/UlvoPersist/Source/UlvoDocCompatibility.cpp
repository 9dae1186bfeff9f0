#include "UlvoDocCompatibility.h"

#include "UlvoPersistLog.h"

#include <array>

namespace pz::UlvoPersist
{
namespace
{
constexpr const char* SourcePath = "Lib/PryxShared/Lib/UlvoPersist/Source/UlvoDocCompatibility";
constexpr const char* PersistName = "pz::UlvoPersist::UlvoDocCompatibility::Persist";

// A plain decimal number; anything else (empty, signs, blanks, overflow) is not a component.
std::optional<int> ToComponent(const juce::String& text)
{
    if (text.isEmpty() || !text.containsOnly("0123456789") || text.length() > 9)
        return std::nullopt;
    return text.getIntValue();
}

// Major, minor and build end at the first "." (or, when there is none, the first ","); a missing
// separator leaves that component at -1. The rest is the revision.
std::optional<std::array<int, 4>> ParseVersion(const juce::String& text)
{
    std::array<int, 4> parts { -1, -1, -1, -1 };
    juce::String remaining = text;
    for (int i = 0; i < 3; ++i)
    {
        int separator = remaining.indexOfChar('.');
        if (separator < 0)
            separator = remaining.indexOfChar(',');
        if (separator < 0)
            continue;
        const auto component = ToComponent(remaining.substring(0, separator));
        if (!component)
            return std::nullopt;
        parts[static_cast<size_t>(i)] = *component;
        remaining = remaining.substring(separator + 1);
    }
    const auto revision = ToComponent(remaining);
    if (!revision)
        return std::nullopt;
    parts[3] = *revision;
    return parts;
}
} // namespace

UlvoDocCompatibility::UlvoDocCompatibility(const UlvoDocCompatibility& other)
    : UlvoPersistObject<UlvoDocCompatibility>(other),
      creator(other.creator),
      appName(other.appName),
      appVersion(other.appVersion),
      docVersion(other.docVersion),
      docVersion2(other.docVersion2),
      minDocVersion(other.minDocVersion),
      extraText(other.extraText),
      read(other.read)
{
}

UlvoDocCompatibility& UlvoDocCompatibility::operator=(const UlvoDocCompatibility& other)
{
    if (this != &other)
    {
        UlvoPersistStream::operator=(other);
        creator = other.creator;
        appName = other.appName;
        appVersion = other.appVersion;
        docVersion = other.docVersion;
        docVersion2 = other.docVersion2;
        minDocVersion = other.minDocVersion;
        extraText = other.extraText;
        read = other.read;
    }
    return *this;
}

void UlvoDocCompatibility::Set(uint32_t creatorCode, const juce::String& applicationName,
                               const juce::String& applicationVersion, const juce::String& documentVersion,
                               const juce::String& documentVersion2, const juce::String& minimumDocumentVersion)
{
    creator = creatorCode;
    appName = applicationName;
    appVersion = applicationVersion;
    docVersion = documentVersion;
    docVersion2 = documentVersion2;
    minDocVersion = minimumDocumentVersion;
    extraText.clear();
}

UlvoDocCompatibility UlvoDocCompatibility::MakeCurrent(const juce::String& applicationName,
                                                       const juce::String& applicationVersion)
{
    UlvoDocCompatibility record;
    record.Set(CreatorCode, applicationName, applicationVersion, CurrentDocumentVersion, CurrentDocumentVersion,
               CurrentDocumentVersion);
    return record;
}

Result UlvoDocCompatibility::Persist(uint16_t version, UlvoPersistDDX& ddx)
{
    switch (version)
    {
        case 0:
            ULVO_RETURN_IF_FAILED(ddx.Xfer(creator), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(appName), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(appVersion), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(docVersion), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(docVersion2), SourcePath, PersistName);
            ULVO_RETURN_IF_FAILED(ddx.Xfer(minDocVersion), SourcePath, PersistName);
            return Result_Success;
        case 1:
            ULVO_RETURN_IF_FAILED(ddx.Xfer(extraText), SourcePath, PersistName);
            return Result_Success;
        default:
            pz::Error::LogResult(Result_Error, SourcePath, PersistName, __LINE__);
            return Result_Error;
    }
}

Result UlvoDocCompatibility::OnPersistEnd(UlvoPersistDDX&)
{
    read = true;
    return Result_Success;
}

std::optional<int> UlvoDocCompatibility::CompareVersions(const juce::String& a, const juce::String& b)
{
    const auto pa = ParseVersion(a);
    const auto pb = ParseVersion(b);
    if (!pa || !pb)
        return std::nullopt;
    if (*pa == *pb)
        return 0;
    if ((*pa)[0] != (*pb)[0])
        return (*pa)[0] > (*pb)[0] ? 1 : -1;
    if ((*pa)[1] != (*pb)[1])
        return (*pa)[1] > (*pb)[1] ? 1 : -1;
    return 0;
}

bool UlvoDocCompatibility::IsCompatible(const UlvoDocCompatibility& reader) const
{
    const auto order = CompareVersions(docVersion, reader.minDocVersion);
    return order.has_value() && *order >= 0;
}

Result UlvoDocCompatibility::CheckCompatible(const UlvoDocCompatibility& reader) const
{
    return IsCompatible(reader) ? Result_Success : ResultNotCompatible;
}
} // namespace pz::UlvoPersist
