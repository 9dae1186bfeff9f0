#pragma once

// Usage analytics of the program. Sending events is not built yet and nothing leaves the
// machine: the controller keeps its default properties and the state of the session only.
#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

namespace pryx
{
class PryxAnalyticsController
{
public:
    struct DefaultProperties
    {
        std::array<juce::String, 16> fields;
        // (custom dimension number, text), one per filled field.
        std::vector<std::pair<int, juce::String>> customDimensions;
        int clientKind = 0;

        void SetField(size_t index, int dimension, const juce::String& text)
        {
            fields[index] = text;
            customDimensions.emplace_back(dimension, text);
        }
    };

    PryxAnalyticsController(DefaultProperties properties, juce::String applicationName, juce::String makerName);
    ~PryxAnalyticsController();

    PryxAnalyticsController(const PryxAnalyticsController&) = delete;
    PryxAnalyticsController& operator=(const PryxAnalyticsController&) = delete;

    void SetConnectionSettings(int shortTimeoutMs, int connectionDelayMs);
    void StartSession();
    void EndSession();

    bool IsSessionRunning() const { return sessionRunning; }
    const DefaultProperties& GetDefaultProperties() const { return defaults; }
    const juce::String& GetApplicationName() const { return applicationName; }
    const juce::String& GetMakerName() const { return makerName; }

private:
    DefaultProperties defaults;
    juce::String applicationName;
    juce::String makerName;
    int shortTimeoutMs = 0;
    int connectionDelayMs = 0;
    bool sessionRunning = false;
};
} // namespace pryx
