#include "CommandLine/CommandLineOptions.h"

namespace pryx
{
namespace
{
bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8(a.c_str()).equalsIgnoreCase(juce::String::fromUTF8(b.c_str()));
}

juce::String Unquote(const juce::String& text)
{
    return text.isQuotedString() ? text.unquoted() : text;
}

// The first "-" or "/" that is not inside double quotes. A break character inside a quoted leading
// argument would start the options in the middle of that argument and turn its path parts into
// options (a folder named "open" would end the program).
int FindFirstOptionStart(const juce::String& text)
{
    bool inQuotes = false;
    int index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();
        if (c == '"')
            inQuotes = ! inQuotes;
        else if (! inQuotes && (c == '-' || c == '/'))
            return index;
    }
    return -1;
}
} // namespace

void CommandLineOptions::ParseCommandLine(const juce::String& newCommandLine)
{
    commandLine = newCommandLine;
    options.clear();

    const int start = FindFirstOptionStart(commandLine);
    if (start < 0)
        return;

    juce::StringArray tokens;
    tokens.addTokens(commandLine.substring(start), "-/", "\"");

    for (const auto& token : tokens)
    {
        if (token.isEmpty())
            continue;

        const auto optionText = Unquote(token);
        const int separator = optionText.indexOfAnyOf("= ");

        juce::String name = optionText;
        juce::String value;
        if (separator >= 0)
        {
            name = optionText.substring(0, separator);
            value = Unquote(optionText.substring(separator + 1).trim());
        }
        options[name.toStdString()] = value.toStdString();
    }
}

bool CommandLineOptions::HasOption(const std::string& name) const
{
    for (const auto& [optionName, value] : options)
        if (EqualsIgnoringCase(optionName, name))
            return true;
    return false;
}

std::string CommandLineOptions::GetOptionValue(const std::string& name) const
{
    for (const auto& [optionName, value] : options)
        if (EqualsIgnoringCase(optionName, name))
            return value;
    return {};
}

juce::String CommandLineOptions::GetFileToOpen() const
{
    if (HasOption("open"))
        return juce::String::fromUTF8(GetOptionValue("open").c_str());

    juce::StringArray tokens;
    tokens.addTokens(commandLine, " ", "\"");
    if (tokens.isEmpty())
        return {};

    const auto candidate = Unquote(tokens[0]).trim();
    if (candidate.isEmpty())
        return {};

    // Relative paths are taken relative to the process's current folder.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(candidate);
    return file.exists() ? file.getFullPathName() : juce::String();
}

void CommandLineOptions::Clear()
{
    commandLine.clear();
    options.clear();
}

juce::String CommandLineOptions::BuildCommandLine(const juce::StringArray& arguments)
{
    juce::StringArray parts;
    for (const auto& argument : arguments)
    {
        if (argument.isEmpty())
            continue;

        if (! argument.startsWithChar('-'))
        {
            parts.add(argument.quoted('"'));
            continue;
        }

        const int equals = argument.indexOfChar('=');
        if (equals < 0)
            parts.add(argument);
        else
            parts.add(argument.substring(0, equals + 1) + argument.substring(equals + 1).quoted('"'));
    }
    return parts.joinIntoString(" ");
}

juce::StringArray CommandLineOptions::MakePathsAbsolute(const juce::StringArray& arguments, const juce::File& currentFolder)
{
    const auto absolute = [&currentFolder](const juce::String& path) {
        return path.isEmpty() ? path : currentFolder.getChildFile(path).getFullPathName();
    };

    juce::StringArray result;
    for (const auto& argument : arguments)
    {
        if (! argument.startsWithChar('-'))
        {
            result.add(absolute(argument));
            continue;
        }
        const auto name = argument.substring(1).upToFirstOccurrenceOf("=", false, false);
        if (name.equalsIgnoreCase("open"))
        {
            if (argument.containsChar('='))
                result.add(argument.upToFirstOccurrenceOf("=", true, false)
                           + absolute(argument.fromFirstOccurrenceOf("=", false, false)));
            else
                result.add(argument);
            continue;
        }
        result.add(argument);
    }
    return result;
}
} // namespace pryx
