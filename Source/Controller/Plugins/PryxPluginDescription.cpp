#include "Controller/Plugins/PryxPluginDescription.h"

namespace pryx
{
namespace
{
juce::StringArray Tokens(const juce::String& text, const juce::String& separators)
{
    juce::StringArray tokens;
    tokens.addTokens(text, separators, "\"");
    tokens.removeEmptyStrings(false);
    return tokens;
}
} // namespace

std::set<juce::Uuid> PluginAssets::ParsePluginTags() const
{
    std::set<juce::Uuid> ids;
    for (const auto& token : Tokens(tags, tagSeparators))
        ids.insert(juce::Uuid(token)); // hexadecimal digits fill the bytes in order, the rest stays 0
    return ids;
}

std::set<juce::String> PluginAssets::SplitPluginTags() const
{
    std::set<juce::String> texts;
    for (const auto& token : Tokens(tags, "|"))
        texts.insert(token);
    return texts;
}

void PluginAssets::JoinPluginTagIds(const std::set<juce::Uuid>& ids)
{
    juce::String joined;
    for (const auto& id : ids)
        joined << id.toString() << tagSeparators;
    tags = joined.dropLastCharacters(1);
}

bool PluginAssets::HasSameValues(const PluginAssets& other) const
{
    return isDPIAware == other.isDPIAware && isVisible == other.isVisible && scaleFactor == other.scaleFactor
           && trackTemplateType == other.trackTemplateType && tags == other.tags;
}
} // namespace pryx
