#pragma once

// A long task on a worker thread of its own while a small dialog shows a progress bar, a message
// and a Cancel button. The worker reports through thread-safe setters; a 40 ms timer on the message
// thread copies the values into the dialog, notices that the dialog went away (Cancel, close
// button, Escape) and finishes the task. A worker is asked to stop, never killed: one that ignores
// the request keeps the dialog up as "Cancelling..." for as long as it runs.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace pz::View
{
class TaskWithProgressWindow : public juce::Thread, private juce::Timer
{
public:
    static constexpr int TimerIntervalMs = 40;
    static constexpr int DefaultStopWaitMs = 10000;

    class ProgressComponent : public juce::Component, private juce::Button::Listener
    {
    public:
        class ProgressBar : public juce::Component
        {
        public:
            explicit ProgressBar(bool isIndeterminate) : indeterminate(isIndeterminate) {}

            // True when the value changed; a not-a-number counts as different from everything.
            bool SetProgress(double value);
            bool SetText(const juce::String& newText);
            // One step of the animation: the indeterminate segment moves by 3 percent and wraps;
            // the determinate bar rises by at most 5 points towards the progress.
            bool Advance();

            bool IsIndeterminate() const noexcept { return indeterminate; }
            int GetPercent() const noexcept { return percent; }
            juce::String GetCaption() const;
            void paint(juce::Graphics& g) override;

        private:
            const bool indeterminate;
            double progress = 0.0;
            int percent = 0;
            juce::String text;
        };

        explicit ProgressComponent(bool indeterminate);
        ~ProgressComponent() override;

        void Update(double progress, const juce::String& barText, const juce::String& message);
        ProgressBar& GetBar() noexcept { return bar; }
        juce::Label& GetMessageLabel() noexcept { return label; }
        juce::TextButton& GetCancelButton() noexcept { return cancelButton; }

        void resized() override;
        void paint(juce::Graphics& g) override;

    private:
        void buttonClicked(juce::Button* button) override;

        ProgressBar bar;
        juce::Label label;
        juce::TextButton cancelButton { "Cancel" };
    };

    TaskWithProgressWindow(const juce::String& title, bool indeterminate, juce::Component* parent);
    // Asks a worker still running to stop and waits for it, however long it takes.
    ~TaskWithProgressWindow() override;

    // Starts the worker and the timer and opens the dialog.
    void Launch();

    // Callable from any thread, normally the worker.
    void SetBarText(const juce::String& text);
    void SetMessage(const juce::String& text);
    void SetProgress(double value);
    void SetProgress(double value, const juce::String& text);

    std::shared_ptr<ProgressComponent> GetProgressComponent() const { return progressComponent; }
    // How long a cancelled worker may take before the dialog comes back as "Cancelling...".
    void SetStopWaitMs(int milliseconds) noexcept { stopWaitMs = milliseconds; }
    bool IsWaitingForWorker() const noexcept { return cancelledAtMs != 0; }

protected:
    // Message thread, once, when the dialog went away while the worker still runs: the subclass
    // raises its own stop flag here.
    virtual void OnCancel() {}
    // Message thread, once, when the task ends; wasRunning tells whether it was cancelled. The owner
    // may delete the task in here.
    virtual void OnFinished(bool wasRunning) {}

private:
    void timerCallback() override;
    juce::DialogWindow* FindDialog() const;
    void ShowDialog();
    void ShowCancelling();

    juce::Component::SafePointer<juce::Component> parent;
    juce::String title;
    juce::String barText;
    std::mutex lock;
    juce::String message;
    double progress = 0.0;
    std::shared_ptr<ProgressComponent> progressComponent;

    int stopWaitMs = DefaultStopWaitMs;
    juce::uint32 cancelledAtMs = 0;
    bool cancelling = false;
    bool stuckLogged = false;
};
} // namespace pz::View
