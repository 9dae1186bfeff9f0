#pragma once

// The program's dialogs: one content component in a framework dialog window, shown without
// waiting (ShowAsync) or with a nested message loop (ShowModal). The close button asks a program
// component content whether it may close; Escape closes with 0 without asking. A dialog with a
// native parent is an owned window of it. Message thread only.
#include "PryxShared/View/Help/IHelpProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pz::View
{
// Asks the windowing layer for an owned top-level window of the native parent.
constexpr int OwnedWindowStyleFlag = 1 << 20;

struct DialogParent
{
    enum Kind : uint8_t
    {
        ComponentKind = 0,
        NativeWindowKind = 1,
    };

    static DialogParent FromComponent(juce::Component* component) { return { component, ComponentKind }; }
    static DialogParent FromNativeWindow(void* handle) { return { handle, NativeWindowKind }; }

    void* pointer = nullptr;
    Kind kind = ComponentKind;
};

class Dialog : public juce::DialogWindow, public Help::IHelpProvider
{
public:
    using Completion = std::function<void(int)>;

    explicit Dialog(juce::DialogWindow::LaunchOptions& options);
    Dialog(juce::Component* centreAround, const juce::String& title, std::shared_ptr<juce::Component> content,
           bool resizable, juce::LookAndFeel* lookAndFeel);
    ~Dialog() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override { return juce::BorderSize<int>(1); }
    juce::BorderSize<int> getContentComponentBorder() override { return juce::BorderSize<int>(1); }
    void closeButtonPressed() override;
    int32_t GetHelpTopicId() override;

    // The dialog deletes itself when dismissed; completion (when set) gets the modal result.
    static void ShowAsync(std::optional<DialogParent> parent, const juce::String& title,
                          std::shared_ptr<juce::Component> content, bool resizable, juce::LookAndFeel* lookAndFeel,
                          Completion completion);
    static void ShowAsync(void* nativeParent, const juce::String& title, std::shared_ptr<juce::Component> content,
                          Completion completion);
    static void ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                          Completion completion);
    static void ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                          juce::LookAndFeel* lookAndFeel, Completion completion);
    static void ShowAsync(juce::Component* parent, const juce::String& title, std::shared_ptr<juce::Component> content,
                          bool resizable, Completion completion);

    // Runs a nested message loop until the dialog is dismissed. The caller keeps content alive.
    static int32_t ShowModal(void* nativeParent, const juce::String& title, juce::Component* content,
                             juce::LookAndFeel* lookAndFeel);
    static int32_t ShowModal(const juce::String& title, juce::Component* content);

    // Adds a top-level window to the desktop: always on top when another visible window of the
    // process is (unless it is owned), and owned by nativeParent when the flags ask for it.
    static void AddToDesktop(juce::Component& window, int styleFlags, void* nativeParent);

private:
    std::shared_ptr<juce::Component> content;
};

class DefaultDialogWindow : public Dialog
{
public:
    explicit DefaultDialogWindow(juce::DialogWindow::LaunchOptions& options);
};
} // namespace pz::View
