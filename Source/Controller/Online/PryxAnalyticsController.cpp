#include "Controller/Online/PryxAnalyticsController.h"

namespace pryx
{
PryxAnalyticsController::PryxAnalyticsController(DefaultProperties properties, juce::String application, juce::String maker)
    : defaults(std::move(properties)), applicationName(std::move(application)), makerName(std::move(maker))
{
}

PryxAnalyticsController::~PryxAnalyticsController() = default;

void PryxAnalyticsController::SetConnectionSettings(int shortTimeout, int delay)
{
    shortTimeoutMs = shortTimeout;
    connectionDelayMs = delay;
}

void PryxAnalyticsController::StartSession() { sessionRunning = true; }

void PryxAnalyticsController::EndSession() { sessionRunning = false; }
} // namespace pryx
