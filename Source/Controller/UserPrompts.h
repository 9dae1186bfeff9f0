#pragma once

// Every question the controllers put to the user goes through one object, so that tests answer
// them and nothing modal appears when no one is there to click.
#include <juce_core/juce_core.h>

#include <memory>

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

// Synchronous JUCE message boxes and file choosers, parented to the main window when there is one.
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
