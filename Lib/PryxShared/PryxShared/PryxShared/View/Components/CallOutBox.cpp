#include "PryxShared/View/Components/CallOutBox.h"

#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Utils/FindMainDocumentWindow.h"

namespace pz::View::Components
{
namespace
{
// The framework box's own dismiss command: posting it closes the box after the current event.
constexpr int dismissCommandId = 0x4f83a04b;

void* NativeParentFor(juce::Component* parent)
{
    juce::Component* owner = parent != nullptr ? parent->getTopLevelComponent() : FindMainDocumentWindow();
    auto* peer = owner != nullptr ? owner->getPeer() : nullptr;
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

juce::Rectangle<int> UserAreaFor(juce::Rectangle<int> targetArea)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(targetArea))
        return display->userArea;
    return targetArea;
}
} // namespace

CallOutBox::CallOutBox(std::unique_ptr<juce::Component> c, juce::Rectangle<int> targetArea, juce::Component* parent,
                       bool isDismissible)
    : CallOutBoxDetail::ContentHolder { std::move(c) },
      juce::CallOutBox(*ownedContent, targetArea, nullptr),
      dismissible(isDismissible)
{
    // The framework box has already made itself a plain temporary window; it becomes one owned by
    // the parent's window, which keeps it above that window.
    setArrowSize(ArrowSize);
    ownedContent->setVisible(true);
    UpdatePosition(targetArea, UserAreaFor(targetArea));
    Dialog::AddToDesktop(*this, juce::ComponentPeer::windowIsTemporary | OwnedWindowStyleFlag,
                         NativeParentFor(parent));
    createdAtMs = juce::Time::getMillisecondCounter();
}

CallOutBox::~CallOutBox()
{
    // The content goes first, while the box it sits in still exists.
    removeChildComponent(ownedContent.get());
    ownedContent.reset();
}

CallOutBox& CallOutBox::LaunchAsynchronously(std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                                             juce::Component* parent)
{
    jassert(content != nullptr);
    auto* callback = new CallOutBoxCallback(std::move(content), targetArea, parent);
    auto& box = callback->box;
    box.setVisible(true);
    box.enterModalState(true, callback);
    return box;
}

std::unique_ptr<CallOutBox> CallOutBox::Create(std::unique_ptr<juce::Component> content,
                                               juce::Rectangle<int> targetArea, juce::Component* parent)
{
    jassert(content != nullptr);
    auto box = std::make_unique<CallOutBox>(std::move(content), targetArea, parent, false);
    box->setVisible(true);
    return box;
}

juce::Rectangle<int> CallOutBox::AreaToFitIn(juce::Rectangle<int> boxBounds, juce::Rectangle<int> targetArea,
                                             juce::Rectangle<int> availableArea)
{
    const int roomBelow = juce::jmax(0, availableArea.getBottom() - targetArea.getBottom());
    if (availableArea.getWidth() >= boxBounds.getWidth() && roomBelow >= boxBounds.getHeight())
        return availableArea.withTop(targetArea.getBottom());
    return availableArea;
}

void CallOutBox::UpdatePosition(juce::Rectangle<int> targetArea, juce::Rectangle<int> availableArea)
{
    const int border = getBorderSize();
    const auto boxBounds = getLocalArea(ownedContent.get(), juce::Rectangle<int>(ownedContent->getWidth() + border * 2,
                                                                            ownedContent->getHeight() + border * 2));
    updatePosition(targetArea, AreaToFitIn(boxBounds, targetArea, availableArea));
}

void CallOutBox::inputAttemptWhenModal()
{
    if (!dismissible)
        return;
    if (juce::Time::getMillisecondCounter() - createdAtMs > IgnoreClicksForMs)
        postCommandMessage(dismissCommandId);
}

bool CallOutBox::keyPressed(const juce::KeyPress& key)
{
    if (!dismissible || !key.isKeyCode(juce::KeyPress::escapeKey))
        return false;
    postCommandMessage(dismissCommandId);
    return true;
}

bool CallOutBox::canModalEventBeSentToComponent(const juce::Component* target)
{
    return !dismissible || Label::AcceptsModalEvents(target);
}

CallOutBoxCallback::CallOutBoxCallback(std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                                       juce::Component* parent)
    : box(std::move(content), targetArea, parent, true)
{
}
} // namespace pz::View::Components
