#include "PryxShared/Features/Views/ActivityOverlay.h"

namespace pz::Features
{
namespace
{
constexpr int labelTextColourId = 0x30000503;
const juce::Colour spinnerColour(0xb2ffffffu);
} // namespace

void ActivityOverlay::RunWithMessageThread(juce::Component& target, std::function<void()> change)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;
    if (messageManager->currentThreadHasLockedMessageManager())
    {
        change();
        return;
    }
    // A plain lock could wait forever on a message thread that waits for this worker; this form
    // gives up when the worker is asked to exit.
    if (auto* worker = juce::Thread::getCurrentThread())
    {
        const juce::MessageManagerLock lock(worker);
        if (lock.lockWasGained())
        {
            change();
            return;
        }
    }
    juce::Component::SafePointer<juce::Component> weak(&target);
    juce::MessageManager::callAsync([weak, change = std::move(change)] {
        if (weak != nullptr)
            change();
    });
}

ActivityOverlay::Spinner::Spinner()
{
    setSize(40, 40);
    setVisible(false);
    setInterceptsMouseClicks(false, false);
}

void ActivityOverlay::Spinner::Start()
{
    RunWithMessageThread(*this, [this] {
        startTimer(FrameIntervalMs);
        setVisible(true);
    });
}

void ActivityOverlay::Spinner::Stop()
{
    RunWithMessageThread(*this, [this] {
        stopTimer();
        setVisible(false);
    });
}

void ActivityOverlay::Spinner::paint(juce::Graphics& g)
{
    // Its own look and feel, else its nearest ancestor's, else the desktop default.
    getLookAndFeel().drawSpinningWaitAnimation(g, spinnerColour, 0, 0, getWidth(), getHeight());
}

ActivityOverlay::ActivityOverlay(const juce::String& message, juce::Colour background)
    : messageLabel(message, 0), backgroundColour(background)
{
    messageLabel.setColour(labelTextColourId, juce::Colours::white);
    messageLabel.setJustificationType(juce::Justification::centred);
    // The spinner shows only while it runs.
    addChildComponent(spinner);
    addAndMakeVisible(messageLabel);
}

ActivityOverlay::~ActivityOverlay()
{
    spinner.Stop();
}

void ActivityOverlay::ShowNow()
{
    setVisible(true);
    spinner.Start();
}

void ActivityOverlay::HideNow()
{
    setVisible(false);
    spinner.Stop();
}

void ActivityOverlay::Show()
{
    RunWithMessageThread(*this, [this] { ShowNow(); });
}

void ActivityOverlay::Hide()
{
    RunWithMessageThread(*this, [this] { HideNow(); });
}

void ActivityOverlay::ShowAsync()
{
    juce::Component::SafePointer<ActivityOverlay> weak(this);
    juce::MessageManager::callAsync([weak] {
        if (weak != nullptr)
            weak->ShowNow();
    });
}

void ActivityOverlay::HideAsync()
{
    juce::Component::SafePointer<ActivityOverlay> weak(this);
    juce::MessageManager::callAsync([weak] {
        if (weak != nullptr)
            weak->HideNow();
    });
}

void ActivityOverlay::SetMessage(const juce::String& text)
{
    messageLabel.setText(text, juce::dontSendNotification);
}

void ActivityOverlay::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void ActivityOverlay::resized()
{
    const auto centre = getLocalBounds().getCentre();
    spinner.setBounds(juce::Rectangle<int>(30, 30).withCentre(centre));
    messageLabel.setBounds(juce::Rectangle<int>(getWidth(), 20).withCentre(centre.translated(0, 30)));
}
} // namespace pz::Features
