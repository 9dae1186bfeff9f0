#pragma once

// What a view lays over itself while a long operation runs: its own fill colour, a spinning wait
// animation in the middle and a one-line message under it. Show and Hide work from any thread: a
// worker takes the message-manager lock in the form that gives up when the worker is asked to
// exit, and a thread that is no framework thread posts the change instead of waiting.
#include "PryxShared/View/Components/Label.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pz::Features
{
class ActivityOverlay : public juce::Component
{
public:
    class Spinner : public juce::Component, private juce::Timer
    {
    public:
        static constexpr int FrameIntervalMs = 100;

        Spinner();
        // Any thread.
        void Start();
        void Stop();
        bool IsSpinning() const noexcept { return isTimerRunning(); }
        void paint(juce::Graphics& g) override;

    private:
        void timerCallback() override { repaint(); }
    };

    ActivityOverlay(const juce::String& message, juce::Colour backgroundColour);
    ~ActivityOverlay() override;

    // Any thread.
    void Show();
    void Hide();
    // Message thread; posted to it, for callers that must not wait.
    void ShowAsync();
    void HideAsync();

    void SetMessage(const juce::String& text);
    Spinner& GetSpinner() noexcept { return spinner; }
    View::Components::Label& GetMessageLabel() noexcept { return messageLabel; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Runs the change on the message thread's behalf: directly there or under its lock, or posted
    // to it (through a weak reference) when the lock is not to be had.
    static void RunWithMessageThread(juce::Component& target, std::function<void()> change);

private:
    void ShowNow();
    void HideNow();

    Spinner spinner;
    View::Components::Label messageLabel;
    juce::Colour backgroundColour;
};
} // namespace pz::Features
