#pragma once

// The program's web browser component: JUCE's web view (WebKitGTK in a forked child process on
// Linux) on a dark background, which sends the maker's own sites and the product documentation to
// the system browser instead of showing them inside the program. Message thread only.
#include <juce_gui_extra/juce_gui_extra.h>

namespace pz::View
{
class EmbeddedWebView : public juce::WebBrowserComponent
{
public:
    static constexpr juce::uint32 BackgroundColour = 0xff212121;

    // Addresses that leave the program: an exact host match, or the documentation prefix anywhere.
    struct NavigationSettings
    {
        juce::String makerHost;
        juce::String productHost;
        juce::String documentationPrefix;
    };
    static const NavigationSettings& GetNavigationSettings();

    explicit EmbeddedWebView(const juce::WebBrowserComponent::Options& options = {});

    void paint(juce::Graphics& g) override;
    // False refuses the address: "about:blank", and the addresses handed to the system browser.
    bool pageAboutToLoad(const juce::String& address) override;

    // Whether an address belongs in the system browser.
    static bool IsExternalAddress(const juce::String& address);
};
} // namespace pz::View
