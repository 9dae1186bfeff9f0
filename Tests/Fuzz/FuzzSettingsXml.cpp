// Settings files: the guarded XML reader, then the walk the settings file makes over what it accepts
// (each VALUE's name, and its child element written back as text).
#include "PryxShared/Utils/GuardedXml.h"
#include "PryxShared/Utils/Result.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pz::Error::SetLoggingLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = pz::Utils::GuardedXml::ParseBytes(data, size);
    if (parsed.root == nullptr || !parsed.root->hasTagName("PROPERTIES"))
        return 0;
    juce::StringPairArray values;
    for (auto* e : parsed.root->getChildWithTagNameIterator("VALUE"))
    {
        const auto name = e->getStringAttribute("name");
        if (name.isNotEmpty())
            values.set(name, e->getFirstChildElement() != nullptr
                                 ? pz::Utils::GuardedXml::SingleLine(*e->getFirstChildElement())
                                 : e->getStringAttribute("val"));
    }
    // What the program writes back must read again.
    const auto text = parsed.root->toString();
    if (pz::Utils::GuardedXml::ParseText(text).root == nullptr)
        __builtin_trap();
    return 0;
}
