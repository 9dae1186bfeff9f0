// What accessibility clients see of a collapsible panel and what its expand/collapse action does.
// JUCE 7 has no Linux accessibility backend, so the tests ask the panel's handler directly.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PanelAccessibilityHandler.h"

#include <string>
#include <vector>

namespace pryx::test::panel_accessibility
{
using pz::View::Components::Panel;

struct Recorder : Panel::ExpandCollapseListener
{
    Recorder(std::vector<std::string>& log, std::string name) : events(log), tag(std::move(name)) {}
    void PanelExpanded(Panel&) override { events.push_back(tag + " expanded"); }
    void PanelCollapsed(Panel& panel) override
    {
        events.push_back(tag + " collapsed");
        if (onCollapsed)
            onCollapsed(panel);
    }
    std::vector<std::string>& events;
    std::string tag;
    std::function<void(Panel&)> onCollapsed;
};

struct PanelWithContent
{
    Panel panel;
    juce::Component content;
    PanelWithContent()
    {
        panel.SetTitle("Overrides");
        content.setSize(100, 40);
        panel.SetContentComponent(&content, Panel::PanelFollowsContent);
    }
    std::unique_ptr<juce::AccessibilityHandler> handler;
    // What the framework creates on a client's first question (it asks only for panels in a window).
    juce::AccessibilityHandler& Handler()
    {
        if (handler == nullptr)
            handler = panel.createAccessibilityHandler();
        return *handler;
    }
    bool Toggle() { return Handler().getActions().invoke(juce::AccessibilityActionType::showMenu); }
};

TEST(PanelAccessibility, AGroupTitledByItsComponentTitleElseByItsLabel)
{
    PanelWithContent p;
    auto& handler = p.Handler();
    EXPECT_EQ(handler.getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE(handler.getActions().contains(juce::AccessibilityActionType::showMenu));
    EXPECT_FALSE(handler.getActions().contains(juce::AccessibilityActionType::press));
    EXPECT_EQ(handler.getTitle(), "Overrides");
    p.panel.SetTitle("Theme");
    EXPECT_EQ(handler.getTitle(), "Theme");
    p.panel.setTitle("Palette");
    EXPECT_EQ(handler.getTitle(), "Palette");

    Panel bare;
    EXPECT_EQ(bare.createAccessibilityHandler()->getTitle(), "");
}

TEST(PanelAccessibility, TheActionTogglesTheContentAndTellsTheListeners)
{
    PanelWithContent p;
    std::vector<std::string> events;
    Recorder first(events, "first"), second(events, "second");
    p.panel.AddListener(&first);
    p.panel.AddListener(&second);
    p.panel.AddListener(&first);

    auto state = p.Handler().getCurrentState();
    EXPECT_TRUE(state.isExpandable());
    EXPECT_TRUE(state.isExpanded());
    EXPECT_FALSE(state.isCollapsed());

    ASSERT_TRUE(p.Toggle());
    EXPECT_FALSE(p.content.isVisible());
    state = p.Handler().getCurrentState();
    EXPECT_TRUE(state.isExpandable());
    EXPECT_FALSE(state.isExpanded());
    EXPECT_FALSE(state.isCollapsed()); // never set: clients read "not expanded"

    ASSERT_TRUE(p.Toggle());
    EXPECT_TRUE(p.content.isVisible());
    EXPECT_TRUE(p.Handler().getCurrentState().isExpanded());
    EXPECT_EQ(events, (std::vector<std::string> { "first collapsed", "second collapsed", "first expanded",
                                                  "second expanded" }));
    EXPECT_TRUE(p.panel.IsExpanded());
}

TEST(PanelAccessibility, APanelWhoseContentIsGoneIsNeverExpandedAndAlwaysReportsExpanding)
{
    Panel panel;
    std::vector<std::string> events;
    Recorder recorder(events, "r");
    panel.AddListener(&recorder);
    {
        juce::Component gone;
        panel.SetContentComponent(&gone, Panel::PanelFollowsContent);
    }
    const auto handler = panel.createAccessibilityHandler();
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(handler->getCurrentState().isExpandable());
        EXPECT_FALSE(handler->getCurrentState().isExpanded());
        handler->getActions().invoke(juce::AccessibilityActionType::showMenu);
    }
    EXPECT_EQ(events, (std::vector<std::string> { "r expanded", "r expanded" }));
}

TEST(PanelAccessibility, ListenersChangingTheListDuringANotificationDoNotDisturbIt)
{
    PanelWithContent p;
    std::vector<std::string> events;
    Recorder a(events, "a"), b(events, "b"), c(events, "c"), late(events, "late");
    a.onCollapsed = [&](Panel& panel) {
        panel.RemoveListener(&a);
        panel.RemoveListener(&b);
        panel.AddListener(&late);
    };
    for (auto* r : { &a, &b, &c })
        p.panel.AddListener(r);

    p.Toggle();
    EXPECT_EQ(events, (std::vector<std::string> { "a collapsed", "c collapsed" }));
    events.clear();
    p.Toggle();
    EXPECT_EQ(events, (std::vector<std::string> { "c expanded", "late expanded" }));
}
} // namespace pryx::test::panel_accessibility
