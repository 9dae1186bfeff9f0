#pragma once

// The record "docc" a document writes ahead of its content: which program wrote it and which
// document format version it follows.
#include "UlvoPersistObject.h"

#include <optional>

namespace pz::UlvoPersist
{
class UlvoDocCompatibility final : public UlvoPersistObject<UlvoDocCompatibility>
{
public:
    static constexpr const char* PersistClassName = "pz::UlvoPersist::UlvoDocCompatibility";
    // What a document loader returns, and shows, when the check fails.
    static constexpr Result ResultNotCompatible = Result_Selector2;
    static constexpr const char* NotCompatibleMessage = "Project version is not compatible";
    // This program's creator code and document versions.
    static constexpr uint32_t CreatorCode = MakeChunkId("zbme");
    static constexpr const char* CurrentDocumentVersion = "1.41.0.0";

    UlvoDocCompatibility() = default;
    UlvoDocCompatibility(const UlvoDocCompatibility& other);
    UlvoDocCompatibility& operator=(const UlvoDocCompatibility& other);

    void Set(uint32_t creatorCode, const juce::String& applicationName, const juce::String& applicationVersion,
             const juce::String& documentVersion, const juce::String& documentVersion2,
             const juce::String& minimumDocumentVersion);
    // This program's own record, with the name and version of the running application.
    static UlvoDocCompatibility MakeCurrent(const juce::String& applicationName, const juce::String& applicationVersion);

    uint32_t GetChunkId() override { return MakeChunkId("docc"); }
    uint16_t GetMaxVersion() override { return 1; }
    bool IsUnindexed() override { return false; }
    Result Persist(uint16_t version, UlvoPersistDDX& ddx) override;
    Result OnPersistEnd(UlvoPersistDDX& ddx) override;

    // Called on the stored record with the reader's own: false when the stored document version is
    // below the reader's minimum, or when either text is not a version.
    bool IsCompatible(const UlvoDocCompatibility& reader) const;
    // Result_Success, or ResultNotCompatible.
    Result CheckCompatible(const UlvoDocCompatibility& reader) const;

    // -1, 0 or 1 by major and then minor; build and revision do not order versions. A text that is
    // not a version gives nullopt.
    static std::optional<int> CompareVersions(const juce::String& a, const juce::String& b);

    uint32_t GetCreatorCode() const noexcept { return creator; }
    const juce::String& GetApplicationName() const noexcept { return appName; }
    const juce::String& GetApplicationVersion() const noexcept { return appVersion; }
    const juce::String& GetDocumentVersion() const noexcept { return docVersion; }
    const juce::String& GetDocumentVersion2() const noexcept { return docVersion2; }
    const juce::String& GetMinimumDocumentVersion() const noexcept { return minDocVersion; }
    const juce::String& GetExtraText() const noexcept { return extraText; }
    bool WasRead() const noexcept { return read; }

private:
    uint32_t creator = 0;
    juce::String appName, appVersion, docVersion, docVersion2, minDocVersion, extraText;
    bool read = false;
};
} // namespace pz::UlvoPersist
