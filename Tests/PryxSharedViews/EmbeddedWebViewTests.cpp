// The embedded web view: local pages load inside it, the maker's sites and the documentation go to
// the system browser through the platform launcher (a fake one here), a failing launcher is
// reported, and the release-notes dialog shows nothing while offline.
#include "GuiTestSupport.h"

#include "PryxShared/Platform/Launcher.h"
#include "PryxShared/View/Components/EmbeddedWebView.h"
#include "PryxShared/View/Components/WebviewDialog.h"

#include <memory>
#include <vector>

namespace pryx::test::embedded_web_view
{
using pz::View::EmbeddedWebView;

// Records every program the view tries to start; answers with `starts`.
struct FakeLauncher
{
    explicit FakeLauncher(bool startsPrograms = true) : starts(startsPrograms) {}
    std::vector<juce::StringArray> launched;
    bool starts;
    pz::Platform::Launcher::ScopedLaunchFunction scope { [this](const juce::StringArray& arguments) {
        launched.push_back(arguments);
        return starts;
    } };
};

// The title and text of a message box, as JUCE gives them to screen readers (a label child).
juce::String AlertText(juce::AlertWindow& alert)
{
    for (auto* child : alert.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label->getText();
    return {};
}

// The message box the view shows without waiting, when one is open.
juce::AlertWindow* FindAlert()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            return alert;
    return nullptr;
}

class LoadRecordingView : public EmbeddedWebView
{
public:
    void pageFinishedLoading(const juce::String& url) override { finished.add(url); }
    juce::StringArray finished;
};

class EmbeddedWebViews : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(EmbeddedWebViews, OnlyExactSiteHostsAndTheDocumentationLeaveForTheSystemBrowser)
{
    const auto& settings = EmbeddedWebView::GetNavigationSettings();
    struct Case
    {
        juce::String address;
        bool loadsInside;
        bool opensBrowser;
    };
    const Case cases[] = {
        { "about:blank", false, false },
        { "file:///tmp/notes.html", true, false },
        { "https://example.org/news", true, false },
        { "https://" + settings.makerHost + "/news?id=3", false, true },
        { "http://" + settings.productHost, false, true },
        { "https://" + settings.makerHost + ":8443/x", false, true },
        { "https://shop." + settings.makerHost + "/", true, false }, // another subdomain stays
        { "https://" + settings.makerHost + ".example.org/", true, false },
        { settings.documentationPrefix + "/mixer.html", false, true },
        { "https://example.org/?next=" + settings.documentationPrefix, false, true },
    };
    LoadRecordingView view;
    for (const auto& c : cases)
    {
        FakeLauncher launcher;
        EXPECT_EQ(view.pageAboutToLoad(c.address), c.loadsInside) << c.address;
        if (c.opensBrowser)
        {
            ASSERT_EQ(launcher.launched.size(), 1u) << c.address;
            EXPECT_EQ(launcher.launched[0], (juce::StringArray { "xdg-open", c.address }));
        }
        else
            EXPECT_TRUE(launcher.launched.empty()) << c.address;
    }
    EXPECT_EQ(FindAlert(), nullptr);
}

TEST_F(EmbeddedWebViews, ABrowserThatCannotStartIsReportedAndThePageStays)
{
    FakeLauncher failing(false);
    LoadRecordingView view;
    EXPECT_FALSE(view.pageAboutToLoad("https://" + EmbeddedWebView::GetNavigationSettings().makerHost + "/"));
    ASSERT_TRUE(gui_test::PumpUntil([] { return FindAlert() != nullptr; }));
    auto* alert = FindAlert();
    EXPECT_EQ(alert->getName(), "Unable to Open Browser");
    EXPECT_EQ(AlertText(*alert), "Unable to Open Browser. Please try again later.");
    alert->exitModalState(0);
    gui_test::PumpUntil([] { return FindAlert() == nullptr; });
}

// A local page in a real WebKit child process, and a page that tries to move to the maker's site.
TEST_F(EmbeddedWebViews, ShowsALocalPageAndHandsSiteLinksToTheLauncher)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("web-view-pages");
    folder.createDirectory();
    const auto page = folder.getChildFile("notes.html");
    page.replaceWithText("<html><body style='background:#20466e;color:#ffffff;font:28px sans-serif'>"
                         "<h1>Release notes</h1><p>Local page shown in the web view.</p></body></html>");
    const auto makerAddress = "https://" + EmbeddedWebView::GetNavigationSettings().makerHost + "/welcome";
    const auto leaving = folder.getChildFile("leaving.html");
    leaving.replaceWithText("<html><body><script>window.location.href = '" + makerAddress
                            + "';</script></body></html>");

    FakeLauncher launcher;
    auto window = gui_test::MakeTopLevel({ 60, 60, 640, 400 });
    LoadRecordingView view;
    window->addAndMakeVisible(view);
    view.setBounds(window->getLocalBounds());
    gui_test::ShowOnDesktop(*window);

    const auto pageUrl = juce::URL(page).toString(false);
    view.goToURL(pageUrl);
    ASSERT_TRUE(gui_test::PumpUntil([&] { return view.finished.contains(pageUrl); }, 20000))
        << "WebKitGTK did not load the page";
    EXPECT_TRUE(launcher.launched.empty());
    // Set to keep the page on screen for a screenshot of the display.
    if (const auto hold = juce::SystemStats::getEnvironmentVariable("PRYX_GUI_HOLD_MS", {}); hold.isNotEmpty())
        gui_test::Pump(hold.getIntValue());

    view.goToURL(juce::URL(leaving).toString(false));
    ASSERT_TRUE(gui_test::PumpUntil([&] { return !launcher.launched.empty(); }, 20000));
    EXPECT_EQ(launcher.launched[0], (juce::StringArray { "xdg-open", makerAddress }));
    gui_test::Pump(300);
    EXPECT_FALSE(view.finished.contains(makerAddress));
    folder.deleteRecursively();
}

TEST_F(EmbeddedWebViews, TheReleaseNotesDialogShowsNothingWhileOffline)
{
    pz::View::WebviewDialog dialog;
    EXPECT_EQ(dialog.getName(), "Release Notes");
    EXPECT_EQ(dialog.getWidth(), 800);
    EXPECT_EQ(dialog.getHeight(), 600);
    EXPECT_EQ(dialog.getContentComponent(), &dialog.GetWebView());

    auto parent = gui_test::MakeTopLevel();
    gui_test::ShowOnDesktop(*parent);
    bool completed = false;
    EXPECT_FALSE(dialog.Show(parent->getPeer(), "https://example.org/notes", [&](int) { completed = true; }));
    EXPECT_FALSE(dialog.isOnDesktop());
    EXPECT_FALSE(completed);
}
} // namespace pryx::test::embedded_web_view
