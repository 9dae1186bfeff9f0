#include "Engine/Source/DeviceConfig.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/Utils/GuardedXml.h"

namespace pryx::DeviceConfig
{
juce::File GetFolder()
{
    auto* config = pryx::GetAppConfig();
    if (config == nullptr)
        return {};
    const std::string path = config->GetAppDataFolder(true, true);
    if (path.empty())
        return {};
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

std::unique_ptr<juce::XmlElement> Read(const juce::File& folder, juce::String& error)
{
    error.clear();
    if (folder == juce::File() || ! folder.isDirectory())
        return nullptr;
    const juce::File file = folder.getChildFile(FileName);
    auto parsed = pz::Utils::GuardedXml::ReadFile(file);
    if (parsed.status == pz::Utils::GuardedXml::Status::Missing)
        return nullptr;
    auto root = std::move(parsed.root);
    if (root == nullptr)
    {
        error = pz::Utils::GuardedXml::Unreadable(file, parsed, "device set-up file", true, "the default devices are used");
        return nullptr;
    }
    if (! root->hasTagName(RootTag))
        error = "The device set-up file " + file.getFullPathName() + " holds no device set-up; the default devices are used.";
    return root;
}

pz::Result Write(const juce::File& folder, const juce::XmlElement& state)
{
    if (folder == juce::File())
        return pz::Result_NotFound;
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return pz::Result_NotFound;

    const juce::String text = state.toString(juce::XmlElement::TextFormat());
    if (! pz::Platform::FileReplace::ReplaceFileText(folder.getChildFile(FileName), text))
        return pz::Result_BadWrite;
    return pz::Result_Success;
}
} // namespace pryx::DeviceConfig
