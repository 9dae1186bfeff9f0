// Call-out boxes under Xvfb: where they open, which clicks and keys close them, and that the content
// they own goes with them.
#include "GuiTestSupport.h"

#include "PryxShared/Platform/OwnedWindow.h"
#include "PryxShared/View/Components/CallOutBox.h"

namespace pryx::test::call_out_box
{
using gui_test::Pump;
using gui_test::PumpUntil;
using pz::View::Components::CallOutBox;

// Content that tells when it is deleted and whether its box was still around then.
class Content : public juce::Component
{
public:
    explicit Content(bool& deletedFlag) : deleted(deletedFlag) { setSize(160, 90); }
    ~Content() override { deleted = true; }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::orange);
        g.fillRect(getLocalBounds().reduced(10));
    }

private:
    bool& deleted;
};

struct AreaCase
{
    const char* name;
    juce::Rectangle<int> target;
    juce::Rectangle<int> expected;
};

// A 200 x 100 box on a 1000 x 800 display.
class CallOutBoxArea : public testing::TestWithParam<AreaCase>
{
};

TEST_P(CallOutBoxArea, OnlyTheRoomBelowTheTargetIsUsedWhenTheBoxFitsThere)
{
    const juce::Rectangle<int> available(0, 0, 1000, 800);
    EXPECT_EQ(CallOutBox::AreaToFitIn({ 0, 0, 200, 100 }, GetParam().target, available), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Placement, CallOutBoxArea,
                         testing::Values(AreaCase { "RoomBelow", { 400, 50, 40, 20 }, { 0, 70, 1000, 730 } },
                                         AreaCase { "ExactlyEnoughRoom", { 400, 680, 40, 20 }, { 0, 700, 1000, 100 } },
                                         AreaCase { "OnePixelShort", { 400, 681, 40, 20 }, { 0, 0, 1000, 800 } },
                                         AreaCase { "TargetBelowTheDisplay", { 400, 900, 40, 20 }, { 0, 0, 1000, 800 } }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallOutBoxArea, ANarrowDisplayKeepsTheWholeArea)
{
    EXPECT_EQ(CallOutBox::AreaToFitIn({ 0, 0, 200, 100 }, { 10, 10, 20, 20 }, { 0, 0, 150, 800 }),
              juce::Rectangle<int>(0, 0, 150, 800));
}

class CallOutBoxes : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        opener.setBounds(20, 20, 80, 24);
        // Far enough right that the box, opening below the opener, never covers it.
        other.setBounds(320, 100, 80, 24);
        other.onClick = [this] { ++otherClicks; };
        window->addAndMakeVisible(opener);
        window->addAndMakeVisible(other);
        gui_test::ShowOnDesktop(*window);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        Pump(50);
        SharedLookAndFeelTest::TearDown();
    }

    CallOutBox& Launch()
    {
        return CallOutBox::LaunchAsynchronously(std::make_unique<Content>(contentDeleted), opener.getScreenBounds(),
                                                window.get());
    }

    static bool IsOpen(juce::Component::SafePointer<juce::Component> box)
    {
        return box != nullptr && box->isVisible() && box->isCurrentlyModal(false);
    }

    std::unique_ptr<juce::Component> window = gui_test::MakeTopLevel({ 10, 10, 420, 150 });
    juce::TextButton opener { "Open" };
    juce::TextButton other { "Other" };
    gui_test::Pointer pointer { *window };
    bool contentDeleted = false;
    int otherClicks = 0;
};

TEST_F(CallOutBoxes, ClicksInTheFirst200MsNeverCloseItLaterOnesCloseItAndDeleteTheContent)
{
    juce::Component::SafePointer<juce::Component> box(&Launch());
    ASSERT_TRUE(IsOpen(box));

    // The click that opened it, on the opener and elsewhere, arrives before 200 ms have passed.
    pointer.Click(opener.getBounds().getCentre().toFloat());
    pointer.Click(other.getBounds().getCentre().toFloat());
    Pump(50);
    EXPECT_TRUE(IsOpen(box));
    EXPECT_EQ(otherClicks, 0) << "a modal box keeps clicks from the window below";

    Pump(CallOutBox::IgnoreClicksForMs + 50);
    pointer.Click(other.getBounds().getCentre().toFloat());
    EXPECT_TRUE(PumpUntil([&] { return box == nullptr; }));
    EXPECT_TRUE(contentDeleted);
    EXPECT_EQ(otherClicks, 0) << "the click that closes the box is consumed";
}

TEST_F(CallOutBoxes, EscapeClosesADismissibleBoxAtOnce)
{
    auto& launched = Launch();
    juce::Component::SafePointer<juce::Component> box(&launched);
    ASSERT_NE(launched.getPeer(), nullptr);
    EXPECT_TRUE(launched.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(PumpUntil([&] { return box == nullptr; }));
    EXPECT_TRUE(contentDeleted);
}

TEST_F(CallOutBoxes, ANonDismissibleBoxIgnoresEscapeAndClicksAndLetsTheWindowWork)
{
    auto box = CallOutBox::Create(std::make_unique<Content>(contentDeleted), opener.getScreenBounds(), window.get());
    ASSERT_NE(box->getPeer(), nullptr);
    Pump(CallOutBox::IgnoreClicksForMs + 50);

    EXPECT_FALSE(box->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    pointer.Click(other.getBounds().getCentre().toFloat());
    Pump(50);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(otherClicks, 1);
    EXPECT_FALSE(contentDeleted);

    box.reset();
    EXPECT_TRUE(contentDeleted);
}

TEST_F(CallOutBoxes, OpensBelowATargetNearTheTopAndAboveOneNearTheBottom)
{
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Rectangle<int> nearTop(userArea.getCentreX(), userArea.getY() + 40, 60, 20);
    const juce::Rectangle<int> nearBottom(userArea.getCentreX(), userArea.getBottom() - 60, 60, 20);

    auto below = CallOutBox::Create(std::make_unique<Content>(contentDeleted), nearTop, window.get());
    EXPECT_GE(below->getY(), nearTop.getBottom());
    EXPECT_TRUE(below->getBounds().contains(nearTop.getCentreX(), nearTop.getBottom() + 5));

    bool secondDeleted = false;
    auto above = CallOutBox::Create(std::make_unique<Content>(secondDeleted), nearBottom, window.get());
    // The framework's own choice: above it, its border reaching a few pixels over the target's edge.
    EXPECT_LT(above->getBottom(), nearBottom.getCentreY());
    EXPECT_LT(above->getY() + 90, nearBottom.getY());
}

TEST_F(CallOutBoxes, IsAnOwnedWindowOfItsParentsWindow)
{
    auto box = CallOutBox::Create(std::make_unique<Content>(contentDeleted), opener.getScreenBounds(), &opener);
    ASSERT_NE(box->getPeer(), nullptr);
    EXPECT_EQ(pz::Platform::OwnedWindow::GetOwner(box->getPeer()->getNativeHandle()),
              window->getPeer()->getNativeHandle());
}

TEST_F(CallOutBoxes, Screenshot)
{
    auto& box = Launch();
    Pump(50);
    const auto image = box.createComponentSnapshot(box.getLocalBounds());
    EXPECT_TRUE(gui_test::WritePng(image, juce::File("/tmp/callout-box.png")));
}
} // namespace pryx::test::call_out_box
