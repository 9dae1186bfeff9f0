#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace pryx
{
// The parsed command line of one start: options begin at "-" or "/", values follow "=" or a blank.
class CommandLineOptions
{
public:
    using OptionMap = std::map<std::string, std::string>;

    // Stores the text and rebuilds the options from it.
    void ParseCommandLine(const juce::String& commandLine);

    bool HasOption(const std::string& name) const;
    std::string GetOptionValue(const std::string& name) const;
    // The file the command line asks to open: the "open" value, else the first token when it exists.
    juce::String GetFileToOpen() const;

    const juce::String& GetCommandLine() const noexcept { return commandLine; }
    const OptionMap& GetOptions() const noexcept { return options; }
    void Clear();

    // Joins the process arguments into the text ParseCommandLine reads. Linux paths begin with "/"
    // and the shell has removed the user's quotes, so every argument that is not an option (and the
    // value of -name=value) is double-quoted to keep it whole.
    static juce::String BuildCommandLine(const juce::StringArray& arguments);

    // A running instance has its own current folder: relative file arguments (and the value of
    // -open=path) are made absolute against the starting process's folder before a hand-over.
    static juce::StringArray MakePathsAbsolute(const juce::StringArray& arguments, const juce::File& currentFolder);

private:
    juce::String commandLine;
    OptionMap options;
};
} // namespace pryx
