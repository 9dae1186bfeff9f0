#include "Engine/Source/DeviceConfig.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/FileReplace.h"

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
    if (! file.existsAsFile())
        return nullptr;

    juce::XmlDocument document(file);
    auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        error = "The device set-up file " + file.getFullPathName() + " cannot be read ("
                + (document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String("empty"))
                + "); the default devices are used.";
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
