#pragma once

// What theme files need of the program around them: the digest salt, which is a setting, and a way
// to tell the user something. The program installs its own; without them the built-in salt and an
// asynchronous message box are used.
#include <juce_core/juce_core.h>

#include <functional>

namespace pz::View::Presentation::Themes
{
struct ThemeFileServices
{
    std::function<juce::String()> digestSalt;
    std::function<void(const juce::String& title, const juce::String& message)> showMessage;
};

// Message thread only; empty members fall back to the built-in behaviour.
void SetThemeFileServices(ThemeFileServices services);

// The team's salt: the default of the program's setting. Integrity only, not a secret.
juce::String GetBuiltInThemeDigestSalt();
// The installed salt when it has the salt's length (32 characters), else the built-in one.
juce::String GetThemeDigestSalt();
void ShowThemeMessage(const juce::String& title, const juce::String& message);
} // namespace pz::View::Presentation::Themes
