#pragma once

// The framework's call-out box, changed to own its content, to open as an owned desktop window over
// the main window, to open below its target when there is room, and to be dismissible or not.
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pz::View::Components
{
namespace CallOutBoxDetail
{
// Holds the content before the framework box, which keeps a reference to it, is built.
struct ContentHolder
{
    std::unique_ptr<juce::Component> ownedContent;
};
} // namespace CallOutBoxDetail

class CallOutBox : private CallOutBoxDetail::ContentHolder, public juce::CallOutBox
{
public:
    static constexpr float ArrowSize = 16.0f;
    // Clicks this soon after opening come from the gesture that opened the box.
    static constexpr juce::uint32 IgnoreClicksForMs = 200;

    // Takes the content; targetArea and the display it lies on are in screen coordinates. Without a
    // parent the box is owned by the main document window.
    CallOutBox(std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea, juce::Component* parent,
               bool dismissible);
    ~CallOutBox() override;

    // A dismissible, modal box that deletes itself and its content when its modal state ends.
    static CallOutBox& LaunchAsynchronously(std::unique_ptr<juce::Component> content,
                                            juce::Rectangle<int> targetArea, juce::Component* parent);
    // A box that stays open until its owner deletes it; not modal, never dismissed by the user.
    static std::unique_ptr<CallOutBox> Create(std::unique_ptr<juce::Component> content,
                                              juce::Rectangle<int> targetArea, juce::Component* parent);

    // Places the box pointing at targetArea within availableArea (screen coordinates).
    void UpdatePosition(juce::Rectangle<int> targetArea, juce::Rectangle<int> availableArea);
    // The part of availableArea the framework's placement may use: only the part below the target
    // when a box of that size fits there.
    static juce::Rectangle<int> AreaToFitIn(juce::Rectangle<int> boxBounds, juce::Rectangle<int> targetArea,
                                            juce::Rectangle<int> availableArea);

    juce::Component* GetContent() const noexcept { return ownedContent.get(); }
    bool IsDismissible() const noexcept { return dismissible; }

    void inputAttemptWhenModal() override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

private:
    bool dismissible = true;
    juce::uint32 createdAtMs = 0;
};

// Keeps a launched box alive while it is modal; deleting it deletes the box and its content.
class CallOutBoxCallback : public juce::ModalComponentManager::Callback
{
public:
    CallOutBoxCallback(std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                       juce::Component* parent);
    void modalStateFinished(int) override {}

    CallOutBox box;
};
} // namespace pz::View::Components
