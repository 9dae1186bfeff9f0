#include "Commands/GlobalCommandDelegator.h"
#include "Commands/PryxCommandManager.h"
#include "CommandTestTargets.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
using test::PlainTarget;
using test::TargetComponent;

constexpr juce::CommandID Copy = 17;
constexpr juce::CommandID OnlyA = 5;

// root
// +- panelA (serves Copy, OnlyA)
// |  +- a1
// |  +- nestedB (serves Copy)
// |     +- b1
// +- panelC (serves Copy)
// +- other
struct Tree
{
    Tree()
    {
        root.addAndMakeVisible(panelA);
        panelA.addAndMakeVisible(a1);
        panelA.addAndMakeVisible(nestedB);
        nestedB.addAndMakeVisible(b1);
        root.addAndMakeVisible(panelC);
        root.addAndMakeVisible(other);
    }

    juce::Component root { "root" };
    TargetComponent panelA { "A", { Copy, OnlyA } };
    juce::Component a1 { "a1" };
    TargetComponent nestedB { "B", { Copy } };
    juce::Component b1 { "b1" };
    TargetComponent panelC { "C", { Copy } };
    juce::Component other { "other" };
};

PryxCommandTargetBase* Found(const GlobalCommandDelegator& delegator, juce::CommandID id, juce::Component* from)
{
    return delegator.FindTargetForCommand(id, from).get();
}

TEST(GlobalCommandDelegator, SharedIdGoesToTheTargetNearestTheFocus)
{
    Tree tree;
    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(tree.panelA.GetWeakReference());
    delegator.RegisterTarget(tree.nestedB.GetWeakReference());
    delegator.RegisterTarget(tree.panelC.GetWeakReference());

    struct Case
    {
        juce::Component* focus;
        PryxCommandTargetBase* expected;
    };
    const Case cases[] = {
        { &tree.a1, &tree.panelA },
        { &tree.panelA, &tree.panelA },
        { &tree.b1, &tree.nestedB }, // the nearest ancestor wins over an outer one
        { &tree.panelC, &tree.panelC },
        { &tree.other, nullptr },    // none of them contains the focus
        { &tree.root, nullptr },
        { nullptr, nullptr },        // no focus at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(delegator, Copy, c.focus), c.expected)
            << (c.focus != nullptr ? c.focus->getName() : juce::String("none"));

    // An id with a single target needs no focus.
    EXPECT_EQ(Found(delegator, OnlyA, nullptr), &tree.panelA);
    EXPECT_EQ(Found(delegator, OnlyA, &tree.other), &tree.panelA);
    // An id nobody serves.
    EXPECT_EQ(Found(delegator, 999, &tree.a1), nullptr);
}

TEST(GlobalCommandDelegator, TwiceRegisteredTargetNeedsTheFocusAndLeavesAtOnce)
{
    Tree tree;
    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(tree.panelA.GetWeakReference());
    delegator.RegisterTarget(tree.panelA.GetWeakReference());

    // Two entries for OnlyA now: routing walks from the focus.
    EXPECT_EQ(Found(delegator, OnlyA, nullptr), nullptr);
    EXPECT_EQ(Found(delegator, OnlyA, &tree.a1), &tree.panelA);

    // The target set holds the target once, so its ids are listed once.
    juce::Array<juce::CommandID> ids;
    delegator.getAllCommands(ids);
    EXPECT_EQ(ids, juce::Array<juce::CommandID>({ Copy, OnlyA }));

    delegator.UnregisterTarget(tree.panelA.GetWeakReference());
    EXPECT_EQ(Found(delegator, OnlyA, &tree.a1), nullptr);
    ids.clear();
    delegator.getAllCommands(ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST(GlobalCommandDelegator, ListsAnIdOncePerServingTarget)
{
    Tree tree;
    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(tree.panelA.GetWeakReference());
    delegator.RegisterTarget(tree.panelC.GetWeakReference());
    delegator.RegisterTarget(CommandTargetRef()); // a null reference registers nothing

    juce::Array<juce::CommandID> ids;
    delegator.getAllCommands(ids);
    ids.sort();
    EXPECT_EQ(ids, juce::Array<juce::CommandID>({ OnlyA, Copy, Copy }));
}

TEST(GlobalCommandDelegator, PerformReportsSuccessOfAnyRoutedTarget)
{
    TargetComponent failing { "F", { 42 }, false };
    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(failing.GetWeakReference());

    EXPECT_TRUE(delegator.perform(juce::ApplicationCommandTarget::InvocationInfo(42)));
    EXPECT_EQ(failing.performed, std::vector<juce::CommandID>({ 42 }));

    juce::ApplicationCommandInfo info(42);
    delegator.getCommandInfo(42, info);
    EXPECT_EQ(info.shortName, "F 42");
    EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}

TEST(GlobalCommandDelegator, AmbiguousOrMissingTargetReadsDisabled)
{
    Tree tree;
    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(tree.panelA.GetWeakReference());
    delegator.RegisterTarget(tree.panelC.GetWeakReference());

    // The test program has no focused component: a shared id has no target.
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), nullptr);
    for (const juce::CommandID id : { Copy, 999 })
    {
        juce::ApplicationCommandInfo info(id);
        delegator.getCommandInfo(id, info);
        EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << id;
        EXPECT_FALSE(delegator.perform(juce::ApplicationCommandTarget::InvocationInfo(id))) << id;
    }
    EXPECT_TRUE(tree.panelA.performed.empty());
    EXPECT_TRUE(tree.panelC.performed.empty());
}

TEST(GlobalCommandDelegator, DeadTargetReadsDisabled)
{
    // Without a command manager nobody unregisters the target: its entry stays with a dead reference.
    ASSERT_EQ(PryxCommandManager::GetCurrent(), nullptr);
    GlobalCommandDelegator delegator;
    auto target = std::make_unique<PlainTarget>(std::vector<juce::CommandID> { 9 });
    delegator.RegisterTarget(target->GetWeakReference());
    target.reset();

    const auto ref = delegator.FindTargetForCommand(9, nullptr);
    EXPECT_EQ(ref.get(), nullptr);

    juce::ApplicationCommandInfo info(9);
    delegator.getCommandInfo(9, info);
    EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_FALSE(delegator.perform(juce::ApplicationCommandTarget::InvocationInfo(9)));

    juce::Array<juce::CommandID> ids;
    delegator.getAllCommands(ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST(PryxCommandTargetBase, ChainGoesToTheNearestTargetAncestor)
{
    Tree tree;
    EXPECT_EQ(tree.nestedB.getNextCommandTarget(), &tree.panelA);
    EXPECT_EQ(tree.panelA.getNextCommandTarget(), nullptr); // root is no target
    PlainTarget plain({ 1 });
    EXPECT_EQ(plain.getNextCommandTarget(), nullptr);
}

TEST(PryxCommandManager, RegistersInformationAndForgetsDestroyedTargets)
{
    PryxCommandManager manager;
    ASSERT_EQ(PryxCommandManager::GetCurrent(), &manager);
    {
        PlainTarget first({ 30, 31 });
        manager.RegisterAllCommandsForTarget(first.GetWeakReference());
        ASSERT_NE(manager.getCommandForID(30), nullptr);
        EXPECT_EQ(manager.getCommandForID(30)->shortName, "Plain 30");
        EXPECT_EQ(manager.GetDelegator().FindTargetForCommand(31, nullptr).get(), &first);

        TargetComponent second("S", { 31 });
        manager.RegisterAllCommandsForTarget(second.GetWeakReference());
        // A later registration replaces the information of an id.
        EXPECT_EQ(manager.getCommandForID(31)->shortName, "S 31");
        EXPECT_EQ(manager.GetDelegator().FindTargetForCommand(31, &second).get(), &second);
    }
    // Both targets unregistered themselves when destroyed.
    EXPECT_TRUE(manager.GetDelegator().FindTargetForCommand(30, nullptr).get() == nullptr);
    juce::Array<juce::CommandID> ids;
    manager.GetDelegator().getAllCommands(ids);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_FALSE(manager.GetDelegator().perform(juce::ApplicationCommandTarget::InvocationInfo(30)));
}

TEST(PryxCommandManager, InvokeRunsThroughTheDelegator)
{
    PryxCommandManager manager;
    TargetComponent target("T", { 77 }, false);
    manager.RegisterAllCommandsForTarget(target.GetWeakReference());
    manager.setFirstCommandTarget(&manager.GetDelegator());

    EXPECT_TRUE(manager.invokeDirectly(77, false));
    EXPECT_EQ(target.performed, std::vector<juce::CommandID>({ 77 }));
}

// Routing of getCommandInfo and perform follows the keyboard focus of a shown window.
TEST(GlobalCommandDelegator, RoutesByTheKeyboardFocus)
{
    Tree tree;
    tree.root.setBounds(0, 0, 300, 200);
    for (auto* c : { static_cast<juce::Component*>(&tree.panelA), &tree.a1, static_cast<juce::Component*>(&tree.nestedB),
                     &tree.b1, static_cast<juce::Component*>(&tree.panelC), &tree.other })
    {
        c->setBounds(0, 0, 50, 50);
        c->setWantsKeyboardFocus(true);
    }
    tree.root.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    tree.root.setVisible(true);
    tree.root.toFront(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    GlobalCommandDelegator delegator;
    delegator.RegisterTarget(tree.panelA.GetWeakReference());
    delegator.RegisterTarget(tree.panelC.GetWeakReference());

    tree.a1.grabKeyboardFocus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    if (juce::Component::getCurrentlyFocusedComponent() != &tree.a1)
        GTEST_SKIP() << "the display gives no keyboard focus";

    EXPECT_TRUE(delegator.perform(juce::ApplicationCommandTarget::InvocationInfo(Copy)));
    EXPECT_EQ(tree.panelA.performed, std::vector<juce::CommandID>({ Copy }));

    tree.panelC.grabKeyboardFocus();
    juce::ApplicationCommandInfo info(Copy);
    delegator.getCommandInfo(Copy, info);
    EXPECT_EQ(info.shortName, "C 17");

    tree.other.grabKeyboardFocus();
    juce::ApplicationCommandInfo none(Copy);
    delegator.getCommandInfo(Copy, none);
    EXPECT_NE(none.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_FALSE(delegator.perform(juce::ApplicationCommandTarget::InvocationInfo(Copy)));

    tree.root.removeFromDesktop();
}
} // namespace
} // namespace pryx
