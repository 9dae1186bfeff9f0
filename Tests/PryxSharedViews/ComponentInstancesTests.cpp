// The template over the other framework bases the program's views use: each initialises once in a
// native window, retries after a failed onInit, and takes its class name when unnamed.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PryxComponent.h"

#include <stdexcept>

namespace pryx::test::component_instances
{
template <typename Base>
class Counting : public Base
{
public:
    template <typename... Args>
    explicit Counting(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    juce::String onInit() override
    {
        ++initCalls;
        return error;
    }
    int initCalls = 0;
    juce::String error;
};

class SidePanel : public Counting<pz::View::PryxComponentT<juce::TabbedComponent>>
{
public:
    SidePanel() : Counting(juce::TabbedButtonBar::TabsAtTop) {}
};

class TimeWidget : public Counting<pz::View::PryxComponentT<juce::ToolbarItemComponent>>
{
public:
    TimeWidget() : Counting(1, juce::String(), false) {} // the label text would name it
    bool getToolbarItemSizes(int, bool, int& preferred, int& min, int& max) override
    {
        preferred = min = max = 40;
        return true;
    }
    void paintButtonArea(juce::Graphics&, int, int, bool, bool) override {}
    void contentAreaChanged(const juce::Rectangle<int>&) override {}
};

class MenuEntry : public Counting<pz::View::PryxComponentT<juce::PopupMenu::CustomComponent>>
{
public:
    void getIdealSize(int& w, int& h) override { w = h = 20; }
};

template <typename T>
class ComponentInstances : public testing::Test
{
};

using Instances = testing::Types<SidePanel, TimeWidget, MenuEntry>;
TYPED_TEST_SUITE(ComponentInstances, Instances);

TYPED_TEST(ComponentInstances, InitialiseOnceInAWindowAfterRetryingAFailure)
{
    auto windowA = gui_test::MakeTopLevel({ 10, 10, 200, 150 });
    auto windowB = gui_test::MakeTopLevel({ 10, 200, 200, 150 });
    juce::Component offscreen;
    TypeParam component;

    offscreen.addAndMakeVisible(component);
    gui_test::ShowOnDesktop(*windowA);
    gui_test::ShowOnDesktop(*windowB);
    EXPECT_EQ(component.initCalls, 0);
    EXPECT_TRUE(component.getName().isEmpty());

    component.error = "not ready";
    EXPECT_THROW(windowA->addAndMakeVisible(component), std::runtime_error);
    EXPECT_FALSE(component.IsInitialised());

    component.error.clear();
    windowB->addAndMakeVisible(component);
    windowA->addAndMakeVisible(component);
    EXPECT_EQ(component.initCalls, 2);
    EXPECT_TRUE(component.IsInitialised());
    EXPECT_EQ(component.getName(), component.GetClassName());
    EXPECT_TRUE(component.getName().startsWith("pryx::test::component_instances::"));
    windowA->removeChildComponent(&component);
}
} // namespace pryx::test::component_instances
