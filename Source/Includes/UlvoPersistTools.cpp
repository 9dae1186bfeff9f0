#include "Includes/UlvoPersistTools.h"

#include "UlvoPersistLog.h"

namespace pryx
{
namespace
{
constexpr const char* SourcePath = "Source/Includes/UlvoPersistTools";

template <typename T>
pz::Result XferThroughCopy(T& field, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    T copy = field;
    const pz::Result r = ddx.Xfer(copy);
    if (r == pz::Result_Success)
        field = copy;
    return r;
}
} // namespace

pz::Result PersistUPID(UPID& upid, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.kind, ddx), SourcePath, "pryx::PersistUPID");
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.type, ddx), SourcePath, "pryx::PersistUPID");
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.index1, ddx), SourcePath, "pryx::PersistUPID");
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.index2, ddx), SourcePath, "pryx::PersistUPID");
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.key, ddx), SourcePath, "pryx::PersistUPID");
    ULVO_RETURN_IF_FAILED(XferThroughCopy(upid.displayText, ddx), SourcePath, "pryx::PersistUPID");
    return pz::Result_Success;
}

bool ParseUuidText(const std::string& text, juce::Uuid& uuid)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(static_cast<unsigned char>(c))) < 0)
            return false;
    uuid = juce::Uuid(juce::String(text));
    return true;
}

pz::Result PersistUuid(juce::Uuid& uuid, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    std::string text;
    if (ddx.IsSaving())
    {
        // The same 32 lower-case digits as juce::Uuid::toString(), without its two string copies:
        // every clip and track writes at least one.
        static constexpr char digits[] = "0123456789abcdef";
        const juce::uint8* raw = uuid.getRawData();
        text.resize(32);
        for (size_t i = 0; i < 16; ++i)
        {
            text[2 * i] = digits[raw[i] >> 4];
            text[2 * i + 1] = digits[raw[i] & 0x0f];
        }
        return ddx.Xfer(text);
    }
    if (const pz::Result r = ddx.Xfer(text); r != pz::Result_Success)
        return r;
    return ParseUuidText(text, uuid) ? pz::Result_Success : pz::Result_BadRead;
}
} // namespace pryx
