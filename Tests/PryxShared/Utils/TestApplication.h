#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <string>

// An application object for tests of code that reports to JUCEApplicationBase::getInstance().
class TestApplication : public juce::JUCEApplication
{
public:
    struct Report
    {
        std::string what;
        juce::String file;
        int line = 0;
        const void* nativeInfo = nullptr;
        uint64_t code = 0;
        int signalNumber = 0;
    };

    const juce::String getApplicationName() override { return "PryxTests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    void initialise(const juce::String&) override {}
    void shutdown() override {}

    void unhandledException(const std::exception* e, const juce::String& file, int line) override;

    std::vector<Report> reports()
    {
        const std::lock_guard lock(mutex);
        return received;
    }

private:
    std::mutex mutex;
    std::vector<Report> received;
};
