#include "PryxShared/View/Components/TaskWithProgressWindow.h"

#include "PryxShared/Utils/Log.h"
#include "PryxShared/View/Components/Dialog.h"

#include <cmath>

namespace pz::View
{
namespace
{
constexpr int progressBackgroundColourId = 0x30000500;
const juce::Colour barFill(0xffa1e3ffu);
const juce::Colour barTrack(0xff555555u);
const juce::String cancellingText = juce::String::fromUTF8("Cancelling\xe2\x80\xa6");
} // namespace

using ProgressComponent = TaskWithProgressWindow::ProgressComponent;

bool ProgressComponent::ProgressBar::SetProgress(double value)
{
    const bool changed = std::isnan(value) || std::isnan(progress) || value != progress;
    progress = value;
    return changed;
}

bool ProgressComponent::ProgressBar::SetText(const juce::String& newText)
{
    if (newText == text)
        return false;
    text = newText;
    return true;
}

bool ProgressComponent::ProgressBar::Advance()
{
    if (indeterminate)
        percent = (percent + 3) % 101;
    else
        percent = juce::jmin(static_cast<int>(std::floor(progress * 100.0)), juce::jmax(percent + 5, 0));
    return true;
}

juce::String ProgressComponent::ProgressBar::GetCaption() const
{
    if (indeterminate)
        return text.isEmpty() ? juce::String("Running...") : text;
    return juce::String(percent) + "%";
}

void ProgressComponent::ProgressBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int half = getHeight() / 2;
    g.setColour(juce::Colours::white);
    g.drawFittedText(GetCaption(), 0, 0, w, half - 2, juce::Justification::centred, 1, 1.0f);

    // Halves to even, as the bar has always rounded.
    const int filled = static_cast<int>(std::nearbyint(percent / 100.0 * w));
    if (!indeterminate)
    {
        g.setColour(barFill);
        g.fillRect(0, half, filled, half);
        g.setColour(barTrack);
        g.fillRect(filled, half, juce::jmax(w - filled, 0), half);
        return;
    }
    g.setColour(barTrack);
    g.fillRect(0, half, w, half);
    const int segment = w / 10;
    g.setColour(barFill);
    g.fillRect(filled, half, segment, half);
    if (const int overflow = filled + segment - w; overflow >= 1)
        g.fillRect(0, half, overflow, half);
}

ProgressComponent::ProgressComponent(bool indeterminate) : bar(indeterminate)
{
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(bar);
    addAndMakeVisible(label);
    addAndMakeVisible(cancelButton);
    cancelButton.addListener(this);
    setSize(400, 155);
}

ProgressComponent::~ProgressComponent()
{
    cancelButton.removeListener(this);
}

void ProgressComponent::Update(double value, const juce::String& barText, const juce::String& message)
{
    bar.SetProgress(value);
    bar.Advance();
    bar.SetText(barText);
    if (label.getText() != message)
        label.setText(message, juce::dontSendNotification);
    repaint();
}

void ProgressComponent::resized()
{
    const int w = getWidth();
    bar.setBounds(20, 10, w - 40, 30);
    label.setBounds(20, 50, w - 40, 50);
    cancelButton.setBounds((w - 100) / 2, 110, 100, 35);
}

void ProgressComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(progressBackgroundColourId));
}

void ProgressComponent::buttonClicked(juce::Button*)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(1);
}

TaskWithProgressWindow::TaskWithProgressWindow(const juce::String& taskTitle, bool indeterminate,
                                               juce::Component* parentComponent)
    : juce::Thread(taskTitle),
      parent(parentComponent),
      title(taskTitle),
      progressComponent(std::make_shared<ProgressComponent>(indeterminate))
{
}

TaskWithProgressWindow::~TaskWithProgressWindow()
{
    stopTimer();
    signalThreadShouldExit();
    if (!waitForThreadToExit(stopWaitMs))
    {
        // Killing it could leave locks held or end the program: wait, however long it takes.
        Error::LogText(Error::LogLevel::Warning,
                       ("Task \"" + title + "\" ignores the request to stop; waiting for it").toStdString());
        waitForThreadToExit(-1);
    }
    if (auto* dialog = FindDialog())
        dialog->exitModalState(0);
    progressComponent.reset();
}

void TaskWithProgressWindow::Launch()
{
    startThread(juce::Thread::Priority::normal);
    startTimer(TimerIntervalMs);
    ShowDialog();
}

void TaskWithProgressWindow::ShowDialog()
{
    Dialog::ShowAsync(DialogParent::FromComponent(parent.getComponent()), title, progressComponent, false, nullptr,
                      nullptr);
}

void TaskWithProgressWindow::SetBarText(const juce::String& text)
{
    std::scoped_lock guard(lock);
    barText = text;
}

void TaskWithProgressWindow::SetMessage(const juce::String& text)
{
    std::scoped_lock guard(lock);
    message = text;
}

void TaskWithProgressWindow::SetProgress(double value)
{
    std::scoped_lock guard(lock);
    progress = value;
}

void TaskWithProgressWindow::SetProgress(double value, const juce::String& text)
{
    std::scoped_lock guard(lock);
    progress = value;
    message = text;
}

juce::DialogWindow* TaskWithProgressWindow::FindDialog() const
{
    return progressComponent != nullptr ? progressComponent->findParentComponentOfClass<juce::DialogWindow>()
                                        : nullptr;
}

void TaskWithProgressWindow::ShowCancelling()
{
    progressComponent->GetCancelButton().setEnabled(false);
    progressComponent->GetMessageLabel().setText(cancellingText, juce::dontSendNotification);
    if (FindDialog() == nullptr)
        ShowDialog();
}

void TaskWithProgressWindow::timerCallback()
{
    if (progressComponent == nullptr)
        return;
    const bool running = isThreadRunning();
    auto* dialog = FindDialog();

    if (running && cancelling)
    {
        // Never killed: after the wait the dialog stays (or comes back) as "Cancelling..."
        // until the worker ends by itself.
        if (juce::Time::getMillisecondCounter() - cancelledAtMs >= static_cast<juce::uint32>(stopWaitMs))
        {
            if (!std::exchange(stuckLogged, true))
                Error::LogText(Error::LogLevel::Warning,
                               ("Task \"" + title + "\" ignores the request to stop; waiting for it").toStdString());
            ShowCancelling();
        }
        return;
    }

    if (!(running && dialog != nullptr && dialog->isVisible()))
    {
        if (running)
        {
            // The dialog went away (Cancel, close button, Escape): ask the worker to stop and look
            // again on the following ticks.
            cancelling = true;
            cancelledAtMs = juce::jmax(1u, juce::Time::getMillisecondCounter());
            OnCancel();
            signalThreadShouldExit();
            return;
        }

        auto& bar = progressComponent->GetBar();
        if (bar.IsIndeterminate() || bar.GetPercent() >= 100)
        {
            stopTimer();
            if (dialog != nullptr)
                dialog->exitModalState(1);
            cancelledAtMs = 0;
            // The owner may delete the task in here.
            OnFinished(cancelling);
            return;
        }
        std::scoped_lock guard(lock);
        progress = 1.0;
    }

    std::scoped_lock guard(lock);
    progressComponent->Update(progress, barText, message);
}
} // namespace pz::View
