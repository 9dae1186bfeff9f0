#include "PryxShared/View/Components/WebviewDialog.h"

#include "PryxShared/Online/Connectivity.h"

namespace pz::View
{
WebviewDialog::WebviewDialog() : Window("Release Notes", juce::Colours::black, juce::DocumentWindow::closeButton)
{
    // JUCE 7 offers a user-data folder for WebView2 only; WebKitGTK keeps its profile in its own
    // XDG folders, so every dialog shares it.
    webView = std::make_unique<EmbeddedWebView>(juce::WebBrowserComponent::Options {});
    setSize(800, 600);
    webView->setSize(800, 600);
    setContentNonOwned(webView.get(), false);
}

WebviewDialog::~WebviewDialog()
{
    clearContentComponent();
    webView.reset();
}

void WebviewDialog::resized()
{
    Window::resized();
    if (webView != nullptr)
        webView->setBounds(getLocalBounds());
}

bool WebviewDialog::Show(juce::ComponentPeer* parent, const juce::String& address, Completion completion)
{
    if (!ZBAPI::IsInternetReachable(false, false))
        return false;
    webView->goToURL(address);
    if (parent != nullptr)
        RunModal(*this, *parent, std::move(completion), true);
    else
        RunModal(*this, nullptr, nullptr, std::move(completion), true);
    return true;
}
} // namespace pz::View
