#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Presentation::Themes
{
namespace
{
constexpr char kBuiltInSalt[] = "Pallix-Themes-7f3c91d2a64e08b5c1";
static_assert(sizeof(kBuiltInSalt) - 1 == 32, "the digest salt has 32 characters");

ThemeFileServices& Installed()
{
    static ThemeFileServices services;
    return services;
}
} // namespace

void SetThemeFileServices(ThemeFileServices services)
{
    Installed() = std::move(services);
}

juce::String GetBuiltInThemeDigestSalt()
{
    return kBuiltInSalt;
}

juce::String GetThemeDigestSalt()
{
    if (Installed().digestSalt)
    {
        auto salt = Installed().digestSalt();
        if (salt.length() == 32)
            return salt;
    }
    return GetBuiltInThemeDigestSalt();
}

void ShowThemeMessage(const juce::String& title, const juce::String& message)
{
    if (Installed().showMessage)
        Installed().showMessage(title, message);
    else
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message);
}
} // namespace pz::View::Presentation::Themes
