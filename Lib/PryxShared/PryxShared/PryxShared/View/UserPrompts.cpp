#include "PryxShared/View/UserPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx
{
namespace
{
std::shared_ptr<IUserPrompts>& InstalledPrompts()
{
    static std::shared_ptr<IUserPrompts> prompts;
    return prompts;
}

std::function<juce::Component*()>& ParentProvider()
{
    static std::function<juce::Component*()> provider;
    return provider;
}

juce::Component* PromptParent()
{
    auto& provider = ParentProvider();
    return provider ? provider() : nullptr;
}

juce::File Choose(const juce::String& title, const juce::File& start, const juce::String& patterns, int flags)
{
    juce::FileChooser chooser(title, start, patterns, true, false, PromptParent());
    bool chosen = false;
    const bool files = (flags & juce::FileBrowserComponent::canSelectFiles) != 0;
    const bool folders = (flags & juce::FileBrowserComponent::canSelectDirectories) != 0;
    if (files && folders)
        chosen = chooser.browseForMultipleFilesOrDirectories();
    else if (folders)
        chosen = chooser.browseForDirectory();
    else if ((flags & juce::FileBrowserComponent::saveMode) != 0)
        chosen = chooser.browseForFileToSave(true);
    else
        chosen = chooser.browseForFileToOpen();
    return chosen ? chooser.getResult() : juce::File();
}
} // namespace

IUserPrompts::Answer JuceUserPrompts::AskYesNoCancel(const juce::String& title, const juce::String& message)
{
    const int button = juce::AlertWindow::showYesNoCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, "Yes", "No",
                                                             "Cancel", PromptParent(), nullptr);
    // 1 is Yes, 2 No, 0 Cancel or closed.
    return button == 1 ? Answer::Yes : button == 2 ? Answer::No : Answer::Cancel;
}

bool JuceUserPrompts::AskYesNo(const juce::String& title, const juce::String& message)
{
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, "Yes", "No", PromptParent(),
                                              nullptr);
}

juce::File JuceUserPrompts::ChooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return Choose(title, start, patterns, juce::FileBrowserComponent::openMode);
}

juce::File JuceUserPrompts::ChooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return Choose(title, start, patterns, juce::FileBrowserComponent::saveMode);
}

juce::File JuceUserPrompts::ChooseFolder(const juce::String& title, const juce::File& start)
{
    return Choose(title, start, {}, juce::FileBrowserComponent::canSelectDirectories);
}

juce::File JuceUserPrompts::ChooseFileOrFolder(const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return Choose(title, start, patterns,
                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::canSelectDirectories);
}

void JuceUserPrompts::ShowMessage(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, "OK", PromptParent());
}

IUserPrompts& GetUserPrompts()
{
    auto& prompts = InstalledPrompts();
    if (prompts == nullptr)
        prompts = std::make_shared<JuceUserPrompts>();
    return *prompts;
}

void SetUserPrompts(std::shared_ptr<IUserPrompts> prompts) { InstalledPrompts() = std::move(prompts); }

void SetUserPromptParent(std::function<juce::Component*()> parent) { ParentProvider() = std::move(parent); }

ScopedUserPrompts::ScopedUserPrompts(std::shared_ptr<IUserPrompts> prompts) : previous(InstalledPrompts())
{
    SetUserPrompts(std::move(prompts));
}

ScopedUserPrompts::~ScopedUserPrompts() { SetUserPrompts(std::move(previous)); }
} // namespace pryx
