#include "Engine/Source/ExportSettings.h"

#include "PryxShared/Utils/GuardedXml.h"

namespace pryx
{
namespace
{
const juce::Identifier FormatElement("BOUNCEFORMAT");
const juce::Identifier PropertiesElement("BOUNCEPROPERTIES");

// Leading digits as a decimal integer, 0 for text without any; the default when missing.
int32_t ReadInt(const juce::XmlElement& element, const char* name, int32_t fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    return element.getStringAttribute(name).getIntValue();
}

double ReadDouble(const juce::XmlElement& element, const char* name, double fallback)
{
    if (!element.hasAttribute(name))
        return fallback;
    return element.getStringAttribute(name).getDoubleValue();
}
} // namespace

std::unique_ptr<juce::XmlElement> AudioExportProperties::CreateXml() const
{
    auto root = std::make_unique<juce::XmlElement>(ElementName);

    auto* formatXml = root->createNewChildElement(FormatElement);
    formatXml->setAttribute("formatPCM", format != nullptr ? format->getFormatName() : juce::String());
    formatXml->setAttribute("sampleRate", sampleRate);
    formatXml->setAttribute("bitDepth", bitDepth);
    formatXml->setAttribute("dithering", dithering);

    const auto& p = bounceProperties;
    auto* propertiesXml = root->createNewChildElement(PropertiesElement);
    propertiesXml->setAttribute("exportToMp3", p.exportToMp3 ? 1 : 0);
    propertiesXml->setAttribute("bypassEffectsAndMixer", p.bypassEffectsAndMixer ? 1 : 0);
    propertiesXml->setAttribute("mono", p.mono ? 1 : 0);
    propertiesXml->setAttribute("includeFxTails", p.includeFxTails ? 1 : 0);
    propertiesXml->setAttribute("deleteSourceFile", p.deleteSourceFile ? 1 : 0);
    propertiesXml->setAttribute("normalizeMode", p.normalizeMode);
    propertiesXml->setAttribute("normalizeDBFS", p.normalizeDBFS);
    propertiesXml->setAttribute("normalizeDBFSCustom", p.normalizeDBFSCustom);
    propertiesXml->setAttribute("silenceThreshold", p.silenceThreshold);
    propertiesXml->setAttribute("customSilenceThreshold", p.customSilenceThreshold);
    return root;
}

bool AudioExportProperties::ReadXml(const juce::XmlElement& element, const std::vector<juce::AudioFormat*>& formats)
{
    if (!element.getTagName().equalsIgnoreCase(ElementName))
        return false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->hasTagName(FormatElement))
            ReadFormat(*child, formats);
        else if (child->hasTagName(PropertiesElement))
            ReadBounceProperties(*child);
    }
    return true;
}

bool AudioExportProperties::ReadXml(const juce::XmlElement& element, juce::AudioFormatManager& manager)
{
    std::vector<juce::AudioFormat*> formats;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        formats.push_back(manager.getKnownFormat(i));
    return ReadXml(element, formats);
}

pz::Result AudioExportProperties::ReadXmlText(const juce::String& text, const std::vector<juce::AudioFormat*>& formats,
                                              juce::String* error)
{
    const auto parsed = pz::Utils::GuardedXml::ParseText(text);
    const auto& element = parsed.root;
    if (element == nullptr)
    {
        if (error != nullptr)
            *error = "The export settings could not be read: " + parsed.error;
        return pz::Result_BadRead;
    }
    if (!ReadXml(*element, formats))
    {
        if (error != nullptr)
            *error = "The export settings could not be read: the element is <" + element->getTagName()
                     + ">, not <" + ElementName + ">";
        return pz::Result_BadRead;
    }
    return pz::Result_Success;
}

void AudioExportProperties::ReadFormat(const juce::XmlElement& element, const std::vector<juce::AudioFormat*>& formats)
{
    const juce::String name = element.getStringAttribute("formatPCM");
    for (auto* candidate : formats)
    {
        if (candidate == nullptr)
            continue;
        // A record written without a format names none; the default extension stands in.
        const bool match = name.isEmpty() ? candidate->getFormatName().equalsIgnoreCase("wav")
                                          : candidate->getFormatName() == name;
        if (match)
            format = candidate;
    }
    sampleRate = ReadInt(element, "sampleRate", 44100);
    bitDepth = ReadInt(element, "bitDepth", 16);
    dithering = ReadInt(element, "dithering", 2);
}

void AudioExportProperties::ReadBounceProperties(const juce::XmlElement& element)
{
    auto& p = bounceProperties;
    p.exportToMp3 = element.getBoolAttribute("exportToMp3", false);
    p.bypassEffectsAndMixer = element.getBoolAttribute("bypassEffectsAndMixer", false);
    p.mono = element.getBoolAttribute("mono", false);
    p.includeFxTails = element.getBoolAttribute("includeFxTails", false);
    // The source is the file an MP3 copy is made from; older settings tie its deletion to the copy.
    p.deleteSourceFile = element.getBoolAttribute("deleteSourceFile", p.exportToMp3);
    p.normalizeMode = ReadInt(element, "normalizeMode", 0);
    p.normalizeDBFS = ReadDouble(element, "normalizeDBFS", -1.0);
    p.normalizeDBFSCustom = ReadDouble(element, "normalizeDBFSCustom", -1.0);
    p.silenceThreshold = ReadDouble(element, "silenceThreshold", -48.0);
    p.customSilenceThreshold = ReadDouble(element, "customSilenceThreshold", -48.0);
}
} // namespace pryx
