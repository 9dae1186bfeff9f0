#pragma once

// Every question the program puts to the user goes through one object, so that tests answer
// them and nothing modal appears when no one is there to click. It lives with the shared views
// because shared windows (the theme editor) ask questions too.
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace juce
{
class Component;
}

namespace pryx
{
class IUserPrompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~IUserPrompts() = default;

    // A question box with the buttons Yes, No and Cancel; closing it counts as Cancel.
    virtual Answer AskYesNoCancel(const juce::String& title, const juce::String& message) = 0;
    // A question box with Yes and No; closing it counts as No.
    virtual bool AskYesNo(const juce::String& title, const juce::String& message) = 0;
    // Patterns as "*.qop;*.qxf". The chosen file, or juce::File() when the user cancelled.
    virtual juce::File ChooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) = 0;
    virtual juce::File ChooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) = 0;
    virtual juce::File ChooseFolder(const juce::String& title, const juce::File& start) = 0;
    // One chooser in which either a file or a folder may be picked.
    virtual juce::File ChooseFileOrFolder(const juce::String& title, const juce::File& start, const juce::String& patterns) = 0;
    // An information box with one OK button.
    virtual void ShowMessage(const juce::String& title, const juce::String& message) = 0;
};

// Synchronous JUCE message boxes and file choosers, parented to the component that the installed
// parent provider names (the program's main window), or centred on the screen without one.
class JuceUserPrompts final : public IUserPrompts
{
public:
    Answer AskYesNoCancel(const juce::String& title, const juce::String& message) override;
    bool AskYesNo(const juce::String& title, const juce::String& message) override;
    juce::File ChooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override;
    juce::File ChooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override;
    juce::File ChooseFolder(const juce::String& title, const juce::File& start) override;
    juce::File ChooseFileOrFolder(const juce::String& title, const juce::File& start, const juce::String& patterns) override;
    void ShowMessage(const juce::String& title, const juce::String& message) override;
};

// The prompts of the process: the JUCE ones unless others were installed.
IUserPrompts& GetUserPrompts();
// Installs the prompts for the whole process; null puts the JUCE ones back. Message thread only.
void SetUserPrompts(std::shared_ptr<IUserPrompts> prompts);
// Names the window the JUCE prompts are parented to; an empty function (or null result) centres
// them on the screen. The program installs its main window here. Message thread only.
void SetUserPromptParent(std::function<juce::Component*()> parent);

// Installs prompts for its lifetime and puts the previous ones back.
class ScopedUserPrompts
{
public:
    explicit ScopedUserPrompts(std::shared_ptr<IUserPrompts> prompts);
    ~ScopedUserPrompts();
    ScopedUserPrompts(const ScopedUserPrompts&) = delete;
    ScopedUserPrompts& operator=(const ScopedUserPrompts&) = delete;

private:
    std::shared_ptr<IUserPrompts> previous;
};
} // namespace pryx
