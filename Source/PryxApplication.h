#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx
{
class PryxApplication : public juce::JUCEApplication
{
public:
    PryxApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};
} // namespace pryx
