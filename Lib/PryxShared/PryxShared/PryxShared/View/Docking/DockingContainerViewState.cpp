#include "PryxShared/View/Docking/DockingContainerViewState.h"

#include "UlvoPersistLog.h"

#include <string>

namespace pz::View::Docking
{
namespace
{
constexpr const char* SourcePath = "View/Docking/DockingContainer";
constexpr const char* PersistName = "pz::View::Docking::DockingContainerViewState::DockInfo::Persist";

// The id from its stored text: hex digits only, so dashes and stray bytes are ignored, and missing
// digits leave zero bytes.
juce::Uuid UuidFromText(const std::string& text)
{
    juce::String digits;
    for (const char c : text)
        if (juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(static_cast<unsigned char>(c))) >= 0)
            digits += c;
    return digits.isEmpty() ? juce::Uuid::null() : juce::Uuid(digits);
}

pz::Result XferId(pz::UlvoPersist::UlvoPersistDDX& ddx, juce::Uuid& id)
{
    if (ddx.IsSaving())
    {
        std::string text = juce::String::toHexString(id.getRawData(), 16, 0).toStdString();
        return ddx.Xfer(text);
    }
    std::string text;
    const pz::Result r = ddx.Xfer(text);
    id = r == pz::Result_Success ? UuidFromText(text) : juce::Uuid::null();
    return r;
}
} // namespace

pz::Result DockingContainerViewState::DockInfo::Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    if (version != 0)
        return pz::Result_Success;

    // The first failing field ends the exchange; the later ones keep their values.
    ULVO_RETURN_IF_FAILED(XferId(ddx, typeId), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(position), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(state), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(visible), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(x), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(y), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(width), SourcePath, PersistName);
    ULVO_RETURN_IF_FAILED(ddx.Xfer(height), SourcePath, PersistName);
    return pz::Result_Success;
}
} // namespace pz::View::Docking
