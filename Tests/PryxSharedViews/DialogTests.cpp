// Dialogs and secondary windows under Xvfb: the close button asks the content, Escape does not,
// owned windows carry WM_TRANSIENT_FOR on the real X window, resize limits come from the content.
#include "GuiTestSupport.h"

#include "PryxShared/Platform/OwnedWindow.h"
#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Components/Window.h"

#include <optional>

namespace pryx::test::dialogs
{
using gui_test::PumpUntil;
using pz::View::Dialog;

class Content : public pz::View::PryxComponentT<juce::Component>
{
public:
    Content() { setSize(300, 200); }
    bool CanClose() override
    {
        ++asked;
        return allowClose;
    }
    bool allowClose = false;
    int asked = 0;
};

class Dialogs : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        owner->setBounds(10, 10, 200, 150);
        gui_test::ShowOnDesktop(*owner);
    }

    // Shows content in a dialog of the owner window; the result lands in result.
    Dialog* Show(std::shared_ptr<juce::Component> content, bool resizable = false)
    {
        Dialog::ShowAsync(owner.get(), "Settings", content, resizable, [this](int r) { result = r; });
        return dynamic_cast<Dialog*>(content->getTopLevelComponent());
    }

    std::unique_ptr<juce::Component> owner = gui_test::MakeTopLevel();
    std::optional<int> result;
};

TEST_F(Dialogs, CloseButtonKeepsTheDialogOpenWhileTheContentRefuses)
{
    auto content = std::make_shared<Content>();
    auto* dialog = Show(content);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isShowing());

    // What the X11 peer does on WM_DELETE_WINDOW.
    dialog->getPeer()->handleUserClosingWindow();
    gui_test::Pump(100);
    EXPECT_EQ(content->asked, 1);
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(dialog->isShowing());

    content->allowClose = true;
    dialog->getPeer()->handleUserClosingWindow();
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    // The dialog deleted itself and gave back its share of the content.
    EXPECT_TRUE(PumpUntil([&] { return content.use_count() == 1; }));
    EXPECT_EQ(content->getParentComponent(), nullptr);
}

TEST_F(Dialogs, OnlyLabelsThatAcceptThemGetClicksWhileADialogIsOpen)
{
    struct Clicks : juce::MouseListener
    {
        void mouseDown(const juce::MouseEvent&) override { ++count; }
        int count = 0;
    };
    pz::View::Components::Label accepting("Accepts"), plain("Plain");
    Clicks acceptingClicks, plainClicks;
    accepting.addMouseListener(&acceptingClicks, false);
    plain.addMouseListener(&plainClicks, false);
    accepting.SetAcceptsEventsWhileModal(true);
    accepting.setBounds(0, 0, 100, 40);
    plain.setBounds(100, 0, 100, 40);
    // A window of its own, away from the dialog, which would cover the owner's middle.
    auto other = gui_test::MakeTopLevel({ 700, 10, 200, 40 });
    other->addAndMakeVisible(accepting);
    other->addAndMakeVisible(plain);
    gui_test::ShowOnDesktop(*other);

    auto content = std::make_shared<Content>();
    Show(content);
    ASSERT_TRUE(PumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    gui_test::Pointer pointer(*other);
    pointer.Click({ 50.0f, 20.0f });
    pointer.Click({ 150.0f, 20.0f });
    gui_test::Pump();
    EXPECT_EQ(acceptingClicks.count, 1);
    EXPECT_EQ(plainClicks.count, 0);
    EXPECT_FALSE(result.has_value()) << "the dialog stays open";
}

TEST_F(Dialogs, EscapeClosesWithZeroWithoutAskingTheContent)
{
    auto content = std::make_shared<Content>();
    auto* dialog = Show(content);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(content->asked, 0);
}

TEST_F(Dialogs, APlainContentClosesOnTheCloseButton)
{
    auto content = std::make_shared<juce::Component>();
    content->setSize(100, 80);
    auto* dialog = Show(content);
    ASSERT_NE(dialog, nullptr);
    dialog->getPeer()->handleUserClosingWindow();
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
}

TEST_F(Dialogs, ADialogOfAWindowIsAnOwnedDialogWindowOfIt)
{
    auto* dialog = Show(std::make_shared<Content>());
    ASSERT_NE(dialog, nullptr);
    void* handle = dialog->getPeer()->getNativeHandle();
    EXPECT_EQ(pz::Platform::OwnedWindow::GetOwner(handle), owner->getPeer()->getNativeHandle());
    EXPECT_TRUE(pz::Platform::OwnedWindow::IsDialogWindowType(handle));
    EXPECT_FALSE(dialog->isAlwaysOnTop());
    dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    PumpUntil([&] { return result.has_value(); });
}

TEST_F(Dialogs, ADialogWithoutParentIsAPlainTopLevelWindow)
{
    auto content = std::make_shared<Content>();
    Dialog::ShowAsync(std::nullopt, "Alone", content, false, nullptr, [this](int r) { result = r; });
    auto* dialog = dynamic_cast<Dialog*>(content->getTopLevelComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(pz::Platform::OwnedWindow::GetOwner(dialog->getPeer()->getNativeHandle()), nullptr);
    EXPECT_FALSE(pz::Platform::OwnedWindow::IsDialogWindowType(dialog->getPeer()->getNativeHandle()));
    dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    PumpUntil([&] { return result.has_value(); });
}

struct LimitsCase
{
    const char* name;
    bool resizable;
    pz::View::SizeLimits limits;
    bool limitsApplied;
};

class DialogResizeLimits : public Dialogs, public testing::WithParamInterface<LimitsCase>
{
};

TEST_P(DialogResizeLimits, AllFourLimitsOfAResizableContentBecomeTheDialogsLimits)
{
    auto content = std::make_shared<Content>();
    pz::View::SetSizeLimits(*content, GetParam().limits);
    auto* dialog = Show(content, GetParam().resizable);
    ASSERT_NE(dialog, nullptr);
    auto* constrainer = dialog->getConstrainer();
    const bool applied = constrainer != nullptr && constrainer->getMinimumWidth() == 150
                      && constrainer->getMinimumHeight() == 100 && constrainer->getMaximumWidth() == 900
                      && constrainer->getMaximumHeight() == 700;
    EXPECT_EQ(applied, GetParam().limitsApplied);
    EXPECT_EQ(dialog->isResizable(), GetParam().resizable);
    dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    PumpUntil([&] { return result.has_value(); });
}

INSTANTIATE_TEST_SUITE_P(
    ContentLimits, DialogResizeLimits,
    testing::Values(LimitsCase { "ResizableWithAllFour", true, { 150, 100, 900, 700 }, true },
                    LimitsCase { "ResizableWithThree", true, { 150, 100, 900, std::nullopt }, false },
                    LimitsCase { "FixedSize", false, { 150, 100, 900, 700 }, false }),
    [](const testing::TestParamInfo<LimitsCase>& info) { return std::string(info.param.name); });

TEST_F(Dialogs, ShowModalReturnsWhenEscapeDismissesIt)
{
    Content content;
    juce::MessageManager::callAsync([] {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    EXPECT_EQ(Dialog::ShowModal("Modal", &content), 0);
    EXPECT_EQ(content.asked, 0);
    EXPECT_TRUE(PumpUntil([&] { return content.getParentComponent() == nullptr; }));
}

TEST_F(Dialogs, WindowRunModalWithoutParentShowsNothing)
{
    pz::View::Window window("Browser", juce::Colours::black, juce::DocumentWindow::closeButton);
    bool called = false;
    EXPECT_EQ(pz::View::Window::RunModal(window, nullptr, [&](int) { called = true; }), 0);
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_FALSE(called);
}

TEST_F(Dialogs, WindowEscapeClosesOnlyWithoutModifiersAndLeavesTheDesktop)
{
    pz::View::Window window("Browser", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setSize(200, 100);
    bool shiftEscapeConsumed = true;
    juce::MessageManager::callAsync([&] {
        auto* peer = window.getPeer();
        shiftEscapeConsumed = window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    std::optional<int> completed;
    EXPECT_EQ(pz::View::Window::RunModal(window, *owner->getPeer(), [&](int r) { completed = r; }, true), 0);
    EXPECT_FALSE(shiftEscapeConsumed);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
}
} // namespace pryx::test::dialogs
