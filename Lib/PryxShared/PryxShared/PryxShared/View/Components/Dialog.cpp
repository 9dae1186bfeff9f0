#include "PryxShared/View/Components/Dialog.h"

#include <array>

#include "PryxShared/Platform/OwnedWindow.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"
#include "PryxShared/View/Utils/FindMainDocumentWindow.h"

namespace pz::View
{
namespace
{
constexpr int dialogBackgroundColourId = 0x30000000;
constexpr int dialogOutlineThemeColour = 3;
const juce::Colour frameworkLightGrey(0xffd3d3d3);

bool IsAnyVisibleWindowAlwaysOnTop()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow(i); window->isVisible() && window->isAlwaysOnTop())
            return true;
    return false;
}

void FocusMainWindow()
{
    if (auto* main = FindMainDocumentWindow(); main != nullptr && main->isOnDesktop())
        main->grabKeyboardFocus();
}

void* NativeHandleOf(juce::Component& component)
{
    // Its own window when it is on the desktop, else the one its parent sits in.
    juce::ComponentPeer* peer = nullptr;
    if (component.isOnDesktop())
        peer = component.getPeer();
    else if (auto* parent = component.getParentComponent())
        peer = parent->getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}
} // namespace

Dialog::Dialog(juce::DialogWindow::LaunchOptions& options)
    : juce::DialogWindow(options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton,
                         false, 1.0f)
{
    setWantsKeyboardFocus(false);
}

Dialog::Dialog(juce::Component* centreAround, const juce::String& title, std::shared_ptr<juce::Component> c,
               bool resizable, juce::LookAndFeel* lookAndFeel)
    : juce::DialogWindow(title, frameworkLightGrey, true, false, 1.0f)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
    content = std::move(c);
    if (lookAndFeel != nullptr)
        setLookAndFeel(lookAndFeel);
    setUsingNativeTitleBar(true);
    setContentNonOwned(content.get(), true);
    centreAroundComponent(centreAround, getWidth(), getHeight());
    setResizable(resizable, false);
    setWantsKeyboardFocus(false);
}

Dialog::~Dialog()
{
    clearContentComponent();
    content.reset();
    setLookAndFeel(nullptr);
}

void Dialog::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    g.fillAll(lookAndFeel.isColourSpecified(dialogBackgroundColourId) ? lookAndFeel.findColour(dialogBackgroundColourId)
                                                                       : getBackgroundColour());
}

void Dialog::paintOverChildren(juce::Graphics& g)
{
    // Without the program's look and feel there is no theme table: the outline is transparent.
    const auto* lookAndFeel = dynamic_cast<const Presentation::LookAndFeel*>(&getLookAndFeel());
    if (lookAndFeel == nullptr)
        return;
    g.setColour(Presentation::FindThemeColour(*lookAndFeel, dialogOutlineThemeColour));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

bool Dialog::canModalEventBeSentToComponent(const juce::Component* target)
{
    return (content != nullptr && content->canModalEventBeSentToComponent(target))
           || Components::Label::AcceptsModalEvents(target);
}

int Dialog::getDesktopWindowStyleFlags() const
{
    auto flags = juce::DialogWindow::getDesktopWindowStyleFlags();
    flags &= ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow);
    return flags | OwnedWindowStyleFlag;
}

void Dialog::closeButtonPressed()
{
    if (auto* programContent = dynamic_cast<PryxComponentT<juce::Component>*>(getContentComponent()))
        if (!programContent->CanClose())
            return;
    if (isCurrentlyModal(false))
        exitModalState(0);
    else
        setVisible(false);
}

int32_t Dialog::GetHelpTopicId()
{
    if (auto* provider = dynamic_cast<Help::IHelpProvider*>(getContentComponent()))
        return provider->GetHelpTopicId();
    return 0;
}

void Dialog::AddToDesktop(juce::Component& window, int styleFlags, void* nativeParent)
{
    const bool owned = (styleFlags & OwnedWindowStyleFlag) != 0 && nativeParent != nullptr;
    if (!owned)
        window.setAlwaysOnTop(IsAnyVisibleWindowAlwaysOnTop());
    // JUCE on X11 would embed a window given a native parent: add it as a top-level window and
    // mark the owner afterwards. The per-monitor DPI context switch has no counterpart here.
    window.addToDesktop(styleFlags, nullptr);
    if (owned)
        if (auto* peer = window.getPeer())
            Platform::OwnedWindow::SetOwner(peer->getNativeHandle(), nativeParent);
}

void Dialog::ShowAsync(std::optional<DialogParent> parent, const juce::String& title,
                       std::shared_ptr<juce::Component> content, bool resizable, juce::LookAndFeel* lookAndFeel,
                       Completion completion)
{
    juce::Component* centreAround = nullptr;
    void* nativeParent = nullptr;
    if (parent && parent->kind == DialogParent::NativeWindowKind)
        nativeParent = parent->pointer;
    else if (parent && parent->pointer != nullptr)
    {
        centreAround = static_cast<juce::Component*>(parent->pointer);
        nativeParent = NativeHandleOf(*centreAround);
    }

    // Plain ints: GCC's release build cannot see that the optionals are set here.
    std::array<int, 4> resizeLimits {};
    bool hasResizeLimits = false;
    if (content != nullptr)
        if (const auto limits = GetSizeLimits(*content); limits.IsComplete())
        {
            resizeLimits = { limits.minWidth.value_or(0), limits.minHeight.value_or(0), limits.maxWidth.value_or(0),
                             limits.maxHeight.value_or(0) };
            hasResizeLimits = true;
        }
    auto* dialog = new Dialog(centreAround, title, std::move(content), resizable, lookAndFeel);
    if (resizable && hasResizeLimits)
        dialog->setResizeLimits(resizeLimits[0], resizeLimits[1], resizeLimits[2], resizeLimits[3]);

    AddToDesktop(*dialog, dialog->getDesktopWindowStyleFlags(), nativeParent);
    dialog->enterModalState(true, juce::ModalCallbackFunction::create([done = std::move(completion)](int result) {
                                FocusMainWindow();
                                if (done)
                                    done(result);
                            }),
                            true);
}

void Dialog::ShowAsync(void* nativeParent, const juce::String& title, std::shared_ptr<juce::Component> content,
                       Completion completion)
{
    ShowAsync(DialogParent::FromNativeWindow(nativeParent), title, std::move(content), true, nullptr,
              std::move(completion));
}

void Dialog::ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                       Completion completion)
{
    ShowAsync(DialogParent::FromComponent(parent), title, std::move(content), false, nullptr, std::move(completion));
}

void Dialog::ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                       juce::LookAndFeel* lookAndFeel, Completion completion)
{
    ShowAsync(DialogParent::FromComponent(parent), title, std::move(content), false, lookAndFeel,
              std::move(completion));
}

void Dialog::ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                       bool resizable, Completion completion)
{
    ShowAsync(DialogParent::FromComponent(parent), title, std::move(content), resizable, nullptr,
              std::move(completion));
}

int32_t Dialog::ShowModal(void* nativeParent, const juce::String& title, juce::Component* content,
                          juce::LookAndFeel* lookAndFeel)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = frameworkLightGrey;
    options.content.setNonOwned(content);
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    auto* dialog = new DefaultDialogWindow(options);
    if (lookAndFeel != nullptr)
        dialog->setLookAndFeel(lookAndFeel);
    AddToDesktop(*dialog, dialog->getDesktopWindowStyleFlags(), nativeParent);
    dialog->enterModalState(true, juce::ModalCallbackFunction::create([](int) { FocusMainWindow(); }), true);
    return dialog->runModalLoop();
}

int32_t Dialog::ShowModal(const juce::String& title, juce::Component* content)
{
    return ShowModal(nullptr, title, content, nullptr);
}

DefaultDialogWindow::DefaultDialogWindow(juce::DialogWindow::LaunchOptions& options) : Dialog(options)
{
    setUsingNativeTitleBar(options.useNativeTitleBar);
    if (options.content.willDeleteObject())
        setContentOwned(options.content.release(), true);
    else
        setContentNonOwned(options.content.release(), true);
    centreAroundComponent(options.componentToCentreAround, getWidth(), getHeight());
    setResizable(options.resizable, options.useBottomRightCornerResizer);
}
} // namespace pz::View
