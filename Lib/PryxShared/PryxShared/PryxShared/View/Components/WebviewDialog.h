#pragma once

// A window that shows one web page (the release notes after an update). The caller creates it,
// shows it with Show and deletes it afterwards. Message thread only.
#include "PryxShared/View/Components/EmbeddedWebView.h"
#include "PryxShared/View/Components/Window.h"

#include <memory>

namespace pz::View
{
class WebviewDialog : public Window
{
public:
    WebviewDialog();
    // Deletes the web view before the window goes.
    ~WebviewDialog() override;

    void resized() override;

    // False at once, showing nothing, when the internet is not reachable; otherwise loads the
    // address and waits until the dialog is dismissed over parent, then true.
    bool Show(juce::ComponentPeer* parent, const juce::String& address, Completion completion);

    EmbeddedWebView& GetWebView() noexcept { return *webView; }

private:
    std::unique_ptr<EmbeddedWebView> webView;
};
} // namespace pz::View
