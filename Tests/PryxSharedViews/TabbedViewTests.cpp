// The tabbed view: its tab column built from JSON, tabs clicked with the pointer, the layout of the
// column, the header and the page, and the guide line views lay over their content.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/AimAssist.h"
#include "PryxShared/View/Components/TabbedView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pryx::test::tabbed_view
{
using pz::View::TabbedView;
using pz::View::ViewTabComponent;

juce::var Describe(const juce::String& json)
{
    return juce::JSON::parse(json);
}

// A page with a header, telling when it is shown and hidden.
struct HeaderPage : juce::Component, pz::View::ViewTabContentBase
{
    void SetActive(bool isActive) override { active = isActive; }
    juce::Component* GetHeader() override { return &header; }
    juce::Component header;
    bool active = false;
};

class Pages : public TabbedView
{
public:
    explicit Pages(const juce::var& description) : TabbedView(description)
    {
        for (auto* page : { &general, &audio })
            page->setSize(10, 600);
        header.header.setSize(10, 80);
        general.setName("general page");
        audio.setName("audio page");
    }

    std::map<std::string, juce::Component*> content { { "general", &general }, { "audio", &audio }, { "look", &header } };
    std::vector<std::string> selected;
    int laidOutWidth = -1;
    int laidOutHeight = -1;
    juce::Component general, audio;
    HeaderPage header;

protected:
    void LayoutTabContents(int width, int height) override
    {
        laidOutWidth = width;
        laidOutHeight = height;
        for (auto& [id, page] : content)
            page->setSize(width, page->getHeight());
    }
    juce::Component* GetTabContent(const std::string& id) override
    {
        const auto found = content.find(id);
        return found != content.end() ? found->second : nullptr;
    }
    void OnTabSelected(const std::string& id) override { selected.push_back(id); }
};

const char* const threeTabs = R"({"groups":[{"name":"General","id":"general"},{"name":"Audio","id":"audio"},
                                  {"name":"Look","id":"look"}],"startingTab":"audio"})";

// The shared look and feel with the default colour scheme, as the program runs it.
using TabbedViews = gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>;

TEST_F(TabbedViews, TheColumnReadsNamesAndIdsWithTheirFallbacks)
{
    ViewTabComponent column(Describe(R"([{"name":"Audio","id":"audio"},{"id":"midi"},{"name":"Look"},{}])"));
    struct Expected
    {
        const char* text;
        const char* id;
    };
    const Expected expected[] = { { "Audio", "audio" }, { "category", "midi" }, { "Look", "Look" }, { "category", "category" } };
    ASSERT_EQ(column.GetNumTabs(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* tab = column.GetTab(i);
        EXPECT_EQ(tab->getButtonText(), expected[i].text);
        EXPECT_EQ(tab->getName(), expected[i].id);
        EXPECT_EQ(tab->getDescription(), juce::String("Display ") + expected[i].text);
        EXPECT_EQ(tab->getBounds(), juce::Rectangle<int>(0, i * 33, 136, 28));
        EXPECT_EQ(tab->getToggleState(), i == 0);
    }
    EXPECT_EQ(column.getBounds(), juce::Rectangle<int>(0, 0, 136, 3 * 33 + 28));

    // Exactly one tab is on at a time; selecting by id tells no one.
    column.SetSelectedTab("Look");
    EXPECT_EQ(column.GetSelectedTab(), "Look");
    EXPECT_FALSE(column.GetTab(0)->getToggleState());
    column.SetSelectedTab("nothing");
    EXPECT_EQ(column.GetSelectedTab(), "Look");

    for (const auto* json : { R"([])", R"("groups")", R"({})" })
    {
        ViewTabComponent none(Describe(json));
        EXPECT_EQ(none.GetNumTabs(), 0) << json;
        EXPECT_EQ(none.getBounds(), juce::Rectangle<int>()) << json;
        EXPECT_EQ(none.GetSelectedTab(), "") << json;
    }
}

TEST_F(TabbedViews, ClickingATabShowsItsPageAndClickingItAgainReportsItAgain)
{
    auto window = gui_test::MakeTopLevel({ 20, 20, 500, 300 });
    Pages view(Describe(threeTabs));
    window->addAndMakeVisible(view);
    view.setBounds(window->getLocalBounds());
    gui_test::ShowOnDesktop(*window);
    gui_test::Pump();
    EXPECT_EQ(view.GetContentViewport().getViewedComponent(), nullptr); // no page before a selection
    EXPECT_EQ(view.GetTabComponent().GetSelectedTab(), "general");

    gui_test::Pointer pointer(*window);
    const auto tabCentre = [&](int i) {
        return window->getLocalArea(view.GetTabComponent().GetTab(i), view.GetTabComponent().GetTab(i)->getLocalBounds())
            .getCentre()
            .toFloat();
    };
    pointer.Move(tabCentre(1));
    pointer.Click(tabCentre(1));
    EXPECT_EQ(view.GetContentViewport().getViewedComponent(), &view.audio);
    EXPECT_EQ(view.GetTabComponent().GetSelectedTab(), "audio");
    EXPECT_TRUE(view.audio.isShowing());

    pointer.Click(tabCentre(1));
    EXPECT_EQ(view.selected, (std::vector<std::string> { "audio", "audio" }));

    pointer.Move(tabCentre(2));
    pointer.Click(tabCentre(2));
    EXPECT_TRUE(view.header.active);
    EXPECT_TRUE(view.header.header.isShowing());
    gui_test::Pump();
    EXPECT_TRUE(gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                                   juce::File("/tmp/pryx-tabbed-view.png")));

    pointer.Move(tabCentre(0));
    pointer.Click(tabCentre(0));
    EXPECT_FALSE(view.header.active);
    EXPECT_EQ(view.header.header.getParentComponent(), nullptr);
    EXPECT_EQ(view.GetContentViewport().getViewedComponent(), &view.general);
}

TEST_F(TabbedViews, APageWithoutContentEmptiesTheAreaButItsTabStillTurnsOn)
{
    Pages view(Describe(R"({"groups":[{"name":"General","id":"general"},{"name":"Missing","id":"missing"}]})"));
    view.setSize(500, 300);
    view.TabSelected("general");
    view.TabSelected("missing");
    EXPECT_EQ(view.GetContentViewport().getViewedComponent(), nullptr);
    EXPECT_EQ(view.GetTabComponent().GetSelectedTab(), "missing");
}

TEST_F(TabbedViews, TheColumnFillsTheHeightOnlyWhileItsTabsFit)
{
    struct Case
    {
        int tabs;
        int viewHeight;
        int columnHeight;
    };
    // Fitting counts 28 pixels a tab, without the gaps, against the height less 24.
    const Case cases[] = {
        { 2, 100, 76 },
        { 3, 100, 3 * 33 - 5 },
        { 4, 136, 4 * 33 - 5 },
        { 4, 137, 113 },
        { 20, 300, 20 * 33 - 5 },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::var> groups;
        for (int i = 0; i < c.tabs; ++i)
            groups.add(Describe("{\"name\":\"Tab " + juce::String(i) + "\"}"));
        auto* description = new juce::DynamicObject();
        description->setProperty("groups", groups);
        Pages view { juce::var(description) };
        view.setSize(400, c.viewHeight);
        EXPECT_EQ(view.GetTabComponent().getHeight(), c.columnHeight) << c.tabs << " tabs in " << c.viewHeight;
        EXPECT_EQ(view.GetTabListViewport().getHeight(), c.viewHeight - 24);
        EXPECT_FALSE(view.GetTabListViewport().getVerticalScrollBar().isVisible());
    }
}

TEST_F(TabbedViews, ATooLongTabColumnScrollsWithTheWheel)
{
    juce::Array<juce::var> groups;
    for (int i = 0; i < 20; ++i)
        groups.add(Describe("{\"name\":\"Tab " + juce::String(i) + "\"}"));
    auto* description = new juce::DynamicObject();
    description->setProperty("groups", groups);
    auto window = gui_test::MakeTopLevel({ 20, 20, 400, 300 });
    Pages view { juce::var(description) };
    window->addAndMakeVisible(view);
    view.setBounds(window->getLocalBounds());
    gui_test::ShowOnDesktop(*window);
    gui_test::Pump();

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    window->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, { 60.0f, 100.0f },
                                        juce::Time::currentTimeMillis(), wheel);
    EXPECT_GT(view.GetTabListViewport().getViewPositionY(), 0);
    EXPECT_FALSE(view.GetTabListViewport().getVerticalScrollBar().isVisible());
}

TEST_F(TabbedViews, NarrowViewsSqueezeTheGapTheMarginAndThePageInThatOrder)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> list;
        juce::Rectangle<int> content;
    };
    const Case cases[] = {
        { 0, { 0, 12, 0, 176 }, { 0, 12, 0, 176 } },
        { 100, { 1, 12, 99, 176 }, { 100, 12, 0, 176 } },
        { 150, { 1, 12, 136, 176 }, { 150, 12, 0, 176 } },
        { 170, { 1, 12, 136, 176 }, { 161, 12, 0, 176 } },
        { 200, { 1, 12, 136, 176 }, { 161, 12, 27, 176 } },
        { 600, { 1, 12, 136, 176 }, { 161, 12, 427, 176 } },
    };
    for (const auto& c : cases)
    {
        Pages view(Describe(threeTabs));
        view.setSize(c.width, 200);
        EXPECT_EQ(view.GetTabListViewport().getBounds(), c.list) << c.width;
        EXPECT_EQ(view.GetContentViewport().getBounds(), c.content) << c.width;
    }

    Pages view(Describe(threeTabs));
    view.setSize(600, 200);
    view.TabSelected("look");
    EXPECT_EQ(view.header.header.getBounds(), juce::Rectangle<int>(161, 12, 427, 50)); // never over 50
    EXPECT_EQ(view.GetContentViewport().getBounds(), juce::Rectangle<int>(161, 62, 427, 126));
    EXPECT_EQ(view.laidOutWidth, 427 - view.GetContentViewport().getScrollBarThickness());
    EXPECT_EQ(view.laidOutHeight, 176);
}

TEST_F(TabbedViews, PaintsTheThemeBackgroundAndADividerInTheMiddleOfTheGap)
{
    Pages view(Describe(threeTabs));
    view.setSize(400, 200);
    const auto image = gui_test::Paint(400, 200, [&](juce::Graphics& g) { view.paintEntireComponent(g, false); });
    const auto background = pz::View::Presentation::FindThemeColour(lookAndFeel, 2015);
    const auto divider = view.findColour(3);
    ASSERT_EQ(background.getAlpha(), 0xff);
    ASSERT_NE(background, divider);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(300, 190), background));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(149, 5), divider));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(149, 195), divider));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(148, 100), background));
}

//==============================================================================
using pz::View::Components::AimAssist;

class AimAssists : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(AimAssists, GuidesAreOnePixelAcrossAndLetClicksThrough)
{
    juce::Component parent, below;
    parent.setSize(300, 200);
    parent.setVisible(true);
    below.setBounds(parent.getLocalBounds());
    parent.addAndMakeVisible(below);
    AimAssist vertical(AimAssist::Vertical), horizontal(AimAssist::Horizontal);
    vertical.setBounds(100, 0, 7, 200);
    horizontal.setBounds(0, 50, 300, 9);
    parent.addAndMakeVisible(vertical);
    parent.addAndMakeVisible(horizontal);
    vertical.Initialise();
    horizontal.Initialise();

    EXPECT_EQ(vertical.getBounds(), juce::Rectangle<int>(100, 0, 1, 200));
    EXPECT_EQ(horizontal.getBounds(), juce::Rectangle<int>(0, 50, 300, 1));
    EXPECT_EQ(parent.getComponentAt(100, 120), &below);
    EXPECT_EQ(parent.getComponentAt(20, 50), &below);
    // Always in front: a sibling added later stays behind the guides.
    juce::Component later;
    parent.addAndMakeVisible(later);
    EXPECT_LT(parent.getIndexOfChildComponent(&later), parent.getIndexOfChildComponent(&vertical));
}

TEST_F(AimAssists, HighlightedGuidesAreDottedOverTheirWholeLengthUntilReset)
{
    juce::Component parent;
    parent.setSize(300, 60);
    AimAssist guide(AimAssist::Vertical);
    guide.setBounds(100, 0, 1, 60);
    parent.addAndMakeVisible(guide);
    const auto draw = [&] {
        return gui_test::Paint(1, 60, [&](juce::Graphics& g) { guide.paintEntireComponent(g, false); });
    };

    auto image = draw();
    for (int y : { 0, 1, 30, 59 })
        EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(0, y), juce::Colour(0x80ffffffu))) << y;

    const juce::Colour red(0xffff0000u);
    guide.ShowHighlighted(red);
    EXPECT_TRUE(guide.IsDotted());
    image = draw();
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(image.getPixelAt(0, y).getAlpha() > 0x80, y % 2 == 0) << y;
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(0, 58), red, 8));

    guide.ResetAppearance();
    EXPECT_FALSE(guide.IsDotted());
    EXPECT_EQ(guide.GetColour(), juce::Colour(0x80ffffffu));
}
} // namespace pryx::test::tabbed_view
