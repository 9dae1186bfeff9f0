#include "PryxShared/View/Components/EmbeddedWebView.h"

#include "PryxShared/Platform/Launcher.h"

namespace pz::View
{
const EmbeddedWebView::NavigationSettings& EmbeddedWebView::GetNavigationSettings()
{
    static const NavigationSettings settings { "www.quarlon.com", "ostra.quarlon.com",
                                               "https://docs.quarlon.com/ostra" };
    return settings;
}

EmbeddedWebView::EmbeddedWebView(const juce::WebBrowserComponent::Options& options)
    : juce::WebBrowserComponent(options)
{
}

void EmbeddedWebView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(BackgroundColour));
}

bool EmbeddedWebView::IsExternalAddress(const juce::String& address)
{
    const auto& settings = GetNavigationSettings();
    // The host as JUCE reads it: after the scheme and its slashes, up to the next slash or colon.
    const auto host = juce::URL(address).getDomain();
    return host == settings.makerHost || host == settings.productHost
           || address.contains(settings.documentationPrefix);
}

bool EmbeddedWebView::pageAboutToLoad(const juce::String& address)
{
    if (address.contains("about:blank"))
        return false;
    if (!IsExternalAddress(address))
        return true;
    if (!Platform::Launcher::OpenInBrowser(address))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Unable to Open Browser",
                                               "Please try again later.");
    return false;
}
} // namespace pz::View
