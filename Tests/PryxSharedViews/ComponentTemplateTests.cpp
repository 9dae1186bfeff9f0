// The program component template: one-time initialisation once the component sits in a native
// window, class names, retry after a failed onInit, and what it paints over its children.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/DebugOverlay.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <functional>
#include <stdexcept>

namespace pryx::test::component_template
{
using gui_test::MakeTopLevel;
using gui_test::ShowOnDesktop;

class Probe : public pz::View::PryxComponentT<juce::Component>
{
public:
    juce::String onInit() override
    {
        ++initCalls;
        return error;
    }
    void resized() override { ++layouts; }

    int initCalls = 0;
    int layouts = 0;
    juce::String error;
};

class NamesList : public pz::View::PryxComponentT<juce::TableListBox>
{
public:
    juce::String onInit() override
    {
        ++initCalls;
        return error;
    }
    int initCalls = 0;
    juce::String error;
};

// Two windows on the desktop and a parent that is in none.
struct Scene
{
    std::unique_ptr<juce::Component> windowA = MakeTopLevel({ 10, 10, 200, 150 });
    std::unique_ptr<juce::Component> windowB = MakeTopLevel({ 10, 200, 200, 150 });
    juce::Component offscreen;
    Scene()
    {
        ShowOnDesktop(*windowA);
        ShowOnDesktop(*windowB);
        offscreen.setVisible(true);
    }
};

struct InitCase
{
    const char* name;
    std::function<void(Probe&, Scene&)> steps;
    int expectedCalls;
};

class InitTiming : public testing::TestWithParam<InitCase>
{
};

TEST_P(InitTiming, RunsOnceWhenFirstInANativeWindow)
{
    Scene scene;
    Probe probe;
    GetParam().steps(probe, scene);
    EXPECT_EQ(probe.initCalls, GetParam().expectedCalls);
    EXPECT_EQ(probe.IsInitialised(), GetParam().expectedCalls > 0);
    if (auto* parent = probe.getParentComponent())
        parent->removeChildComponent(&probe);
    probe.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P(
    Template, InitTiming,
    testing::Values(
        InitCase { "VisibleWithoutParent", [](Probe& p, Scene&) { p.setVisible(true); }, 0 },
        InitCase { "VisibleInAParentNotOnTheDesktop",
                   [](Probe& p, Scene& s) {
                       p.setVisible(true);
                       s.offscreen.addAndMakeVisible(p);
                   },
                   0 },
        InitCase { "AddedToAWindow", [](Probe& p, Scene& s) { s.windowA->addAndMakeVisible(p); }, 1 },
        InitCase { "HiddenChildOfAWindow", [](Probe& p, Scene& s) { s.windowA->addChildComponent(p); }, 1 },
        InitCase { "ItselfOnTheDesktop", [](Probe& p, Scene&) { ShowOnDesktop(p); }, 1 },
        InitCase { "ParentPutOnTheDesktopLater",
                   [](Probe& p, Scene&) {
                       auto parent = MakeTopLevel();
                       parent->addAndMakeVisible(p);
                       EXPECT_EQ(p.initCalls, 0);
                       ShowOnDesktop(*parent);
                       parent->removeChildComponent(&p);
                   },
                   1 },
        InitCase { "NestedTwoLevelsDown",
                   [](Probe& p, Scene& s) {
                       juce::Component middle;
                       middle.addAndMakeVisible(p);
                       s.windowA->addAndMakeVisible(middle);
                       middle.removeChildComponent(&p);
                       s.windowA->removeChildComponent(&middle);
                   },
                   1 },
        InitCase { "ReparentedBetweenWindows",
                   [](Probe& p, Scene& s) {
                       s.windowA->addAndMakeVisible(p);
                       s.windowB->addAndMakeVisible(p);
                       s.offscreen.addAndMakeVisible(p);
                       s.windowA->addAndMakeVisible(p);
                   },
                   1 }),
    [](const testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST(ComponentInit, SuccessLaysTheComponentOutOnce)
{
    Scene scene;
    Probe probe;
    scene.windowA->addAndMakeVisible(probe);
    EXPECT_EQ(probe.layouts, 1);
    scene.windowB->addAndMakeVisible(probe);
    EXPECT_EQ(probe.layouts, 1);
    scene.windowB->removeChildComponent(&probe);
}

TEST(ComponentInit, AnErrorThrowsAndIsRetriedAtEveryLaterParentChange)
{
    Scene scene;
    Probe probe;
    probe.error = "No controller yet";

    for (auto* window : { scene.windowA.get(), scene.windowB.get() })
    {
        try
        {
            window->addAndMakeVisible(probe);
            ADD_FAILURE() << "no error reached the caller";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "No controller yet");
        }
        EXPECT_FALSE(probe.IsInitialised());
        EXPECT_EQ(probe.layouts, 0);
    }
    EXPECT_EQ(probe.initCalls, 2);

    probe.error.clear();
    scene.windowA->addAndMakeVisible(probe);
    EXPECT_TRUE(probe.IsInitialised());
    EXPECT_EQ(probe.initCalls, 3);
    EXPECT_EQ(probe.layouts, 1);
    scene.windowA->removeChildComponent(&probe);
}

TEST(ComponentInit, TableListBoxInstanceInitialisesOnceAndRetries)
{
    Scene scene;
    NamesList list;
    list.error = "no catalogue";
    EXPECT_THROW(scene.windowA->addAndMakeVisible(list), std::runtime_error);
    list.error.clear();
    scene.windowB->addAndMakeVisible(list);
    scene.windowA->addAndMakeVisible(list);
    EXPECT_EQ(list.initCalls, 2);
    EXPECT_TRUE(list.IsInitialised());
    EXPECT_EQ(list.getName(), "pryx::test::component_template::NamesList");
    scene.windowA->removeChildComponent(&list);
}

TEST(ComponentInit, UnnamedComponentsTakeTheirDemangledClassName)
{
    Scene scene;
    Probe unnamed;
    Probe named;
    named.setName("Mixer");
    pz::View::PryxComponentT<juce::Component> bare;
    for (auto* c : std::initializer_list<juce::Component*> { &unnamed, &named, &bare })
        scene.windowA->addAndMakeVisible(c);

    EXPECT_EQ(unnamed.getName(), "pryx::test::component_template::Probe");
    EXPECT_EQ(named.getName(), "Mixer");
    EXPECT_EQ(bare.getName(), "pz::View::PryxComponentT<juce::Component>");
    scene.windowA->removeAllChildren();
}

TEST(ComponentInit, NoNameBeforeTheComponentIsInAWindow)
{
    Probe probe;
    juce::Component parent;
    parent.addAndMakeVisible(probe);
    EXPECT_TRUE(probe.getName().isEmpty());
}

// Paints over its children in red.
class Overpainter : public Probe
{
public:
    void OnPaintOverChildren(juce::Graphics& g) override { g.fillAll(juce::Colours::red); }
};

class ComponentPainting : public gui_test::SharedLookAndFeelTest
{
protected:
    void TearDown() override
    {
        pz::View::DebugOverlay::SetShown(false);
        SharedLookAndFeelTest::TearDown();
    }
};

TEST_F(ComponentPainting, PaintOverChildrenHookDrawsAboveTheChildren)
{
    Overpainter parent;
    parent.setSize(40, 40);
    juce::Component child;
    child.setBounds(0, 0, 40, 40);
    child.setOpaque(true);
    parent.addAndMakeVisible(child);
    const auto image = parent.createComponentSnapshot(parent.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colours::red);
}

TEST_F(ComponentPainting, DebugOverlayDrawsOutlineDiagonalsAndLabelBoxOnlyWhileShown)
{
    Probe probe;
    probe.setSize(120, 60);
    const auto outline = juce::Point<int>(0, 10);
    const auto diagonal = juce::Point<int>(60, 30);
    const auto labelBox = juce::Point<int>(4, 24);
    const auto clear = juce::Point<int>(60, 5);

    auto off = probe.createComponentSnapshot(probe.getLocalBounds());
    for (auto p : { outline, diagonal, labelBox, clear })
        EXPECT_EQ(off.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();

    pz::View::DebugOverlay::SetShown(true);
    auto on = probe.createComponentSnapshot(probe.getLocalBounds());
    EXPECT_NEAR(on.getPixelAt(outline.x, outline.y).getAlpha(), 0x33, 2);
    EXPECT_GT(on.getPixelAt(diagonal.x, diagonal.y).getAlpha(), 0);
    EXPECT_NEAR(on.getPixelAt(labelBox.x, labelBox.y).getAlpha(), 0x33, 2);
    EXPECT_EQ(on.getPixelAt(clear.x, clear.y).getAlpha(), 0);

    // The name is written in opaque white inside the label box.
    int opaqueWhite = 0;
    for (int y = 21; y < 39; ++y)
        for (int x = 0; x < 120; ++x)
            if (on.getPixelAt(x, y).getAlpha() > 0xf0)
                ++opaqueWhite;
    EXPECT_GT(opaqueWhite, 20);
}
} // namespace pryx::test::component_template
