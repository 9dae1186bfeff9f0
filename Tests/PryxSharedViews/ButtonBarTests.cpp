// Dialog button bars: which buttons a flags value makes, where they sit in a row or a column, and
// what a click on each does to a real dialog under Xvfb.
#include "GuiTestSupport.h"

#include "PryxShared/Features/Views/ButtonBar.h"
#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Utils/CommandManager.h"

#include <optional>

namespace pryx::test::button_bar
{
using gui_test::Pump;
using gui_test::PumpUntil;
using pz::Features::ButtonBar;
using pz::Features::ButtonBarConfig;
using pz::Features::ViewWithButtonBar;

std::vector<juce::String> TextsOf(const ButtonBar& bar)
{
    std::vector<juce::String> texts;
    for (auto& button : bar.GetButtons())
        texts.push_back(button->getButtonText());
    return texts;
}

struct FlagsCase
{
    const char* name;
    int32_t flags;
    bool noCancel;
    std::vector<juce::String> texts;
};

class ButtonBarFlags : public gui_test::SharedLookAndFeelTest, public testing::WithParamInterface<FlagsCase>
{
};

TEST_P(ButtonBarFlags, MakeTheirButtonsInBarOrderWithCancelLast)
{
    ButtonBarConfig config;
    config.buttons = GetParam().flags;
    config.noCancel = GetParam().noCancel;
    ButtonBar bar(config);
    EXPECT_EQ(TextsOf(bar), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ButtonBarFlags,
    testing::Values(FlagsCase { "Ok", 1, false, { "OK", "Cancel" } },
                    FlagsCase { "OkDeny", 3, false, { "OK", "Deny", "Cancel" } },
                    FlagsCase { "Custom1", 4, false, { "Custom1", "Cancel" } },
                    FlagsCase { "OkCustom1", 5, false, { "OK", "Custom1", "Cancel" } },
                    FlagsCase { "TwoCustom", 12, false, { "Custom1", "Custom2", "Cancel" } },
                    FlagsCase { "OkTwoCustom", 13, false, { "OK", "Custom1", "Custom2", "Cancel" } },
                    FlagsCase { "ThreeCustom", 28, false, { "Custom1", "Custom2", "Custom3", "Cancel" } },
                    FlagsCase { "All", 29, true, { "OK", "Custom1", "Custom2", "Custom3" } },
                    FlagsCase { "DenyAloneIsUnsupported", 2, false, { "Cancel" } },
                    FlagsCase { "UnsupportedWithoutCancel", 2, true, {} },
                    FlagsCase { "Zero", 0, false, { "Cancel" } },
                    FlagsCase { "OkWithoutCancel", 1, true, { "OK" } }),
    [](const auto& info) { return std::string(info.param.name); });

class ButtonBarLayout : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(ButtonBarLayout, ARowPutsTheFirstButtonRightmostCancelLeftmostAndHelpAndExtraAtTheLeft)
{
    ButtonBarConfig config;
    config.buttons = 3;
    config.helpCommandId = 7;
    auto extra = std::make_unique<juce::Component>();
    extra->setSize(60, 10);
    auto* extraComponent = extra.get();
    ButtonBar bar(config, std::move(extra));
    bar.setSize(500, bar.GetPreferredHeight());
    EXPECT_EQ(bar.GetPreferredHeight(), 48);

    auto* ok = bar.FindButton(ButtonBar::OkId);
    auto* deny = bar.FindButton(ButtonBar::DenyId);
    auto* cancel = bar.FindButton(ButtonBar::CancelId);
    EXPECT_EQ(ok->getRight(), 500 - 12);
    EXPECT_EQ(ok->getY(), 12);
    EXPECT_EQ(ok->getHeight(), 24);
    EXPECT_EQ(deny->getRight(), ok->getX() - 4);
    EXPECT_EQ(cancel->getRight(), deny->getX() - 4);
    EXPECT_EQ(bar.GetHelpButton().getBounds(), juce::Rectangle<int>(12, 12, 80, 24));
    // Lower than 24 pixels: raised to 24, placed right of the help button.
    EXPECT_EQ(extraComponent->getBounds(), juce::Rectangle<int>(92, 12, 60, 24));
}

TEST_F(ButtonBarLayout, ARowNarrowerThanItsButtonsNeverGivesANegativeWidth)
{
    ButtonBarConfig config;
    config.buttons = 29;
    ButtonBar bar(config);
    bar.setSize(60, 48);
    for (auto& button : bar.GetButtons())
        EXPECT_GE(button->getWidth(), 0) << button->getButtonText();
    EXPECT_EQ(bar.FindButton(ButtonBar::OkId)->getRight(), 48);
}

struct ColumnCase
{
    const char* name;
    int32_t flags;
    bool noCancel;
    std::vector<int> tops;
    int preferredHeight;
};

class ButtonBarColumn : public gui_test::SharedLookAndFeelTest, public testing::WithParamInterface<ColumnCase>
{
};

TEST_P(ButtonBarColumn, StacksButtonsWithTheWiderGapBeforeTheLast)
{
    ButtonBarConfig config;
    config.buttons = GetParam().flags;
    config.noCancel = GetParam().noCancel;
    config.vertical = true;
    ButtonBar bar(config);
    EXPECT_EQ(bar.GetPreferredHeight(), GetParam().preferredHeight);
    bar.setSize(200, bar.GetPreferredHeight());
    std::vector<int> tops;
    for (auto& button : bar.GetButtons())
    {
        tops.push_back(button->getY());
        EXPECT_EQ(button->getX(), 16);
        EXPECT_EQ(button->getWidth(), 200 - 32);
    }
    EXPECT_EQ(tops, GetParam().tops);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ButtonBarColumn,
                         testing::Values(ColumnCase { "ThreeAndCancel", 28, false, { 8, 40, 72, 112 }, 144 },
                                         ColumnCase { "ThreeWithoutCancel", 28, true, { 8, 40, 64 }, 96 },
                                         ColumnCase { "OkAndCancel", 1, false, { 8, 48 }, 80 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonBarLayout, OnlyButtonsWithAnIdOtherThanCancelGetTheTranslucentBackground)
{
    ButtonBarConfig config;
    ButtonBar bar(config);
    using pz::View::Components::Button;
    auto* ok = bar.FindButton(ButtonBar::OkId);
    EXPECT_EQ(ok->findColour(Button::backgroundColourId),
              ok->findColour(Button::textColourId).withAlpha(static_cast<juce::uint8>(0x33)));
    EXPECT_FALSE(bar.FindButton(ButtonBar::CancelId)->isColourSpecified(Button::backgroundColourId));
}

TEST_F(ButtonBarLayout, AViewWrapsItsContentWithHeaderAndBar)
{
    auto content = std::make_unique<juce::Component>();
    content->setSize(300, 200);
    auto* inner = content.get();
    ButtonBarConfig config;
    config.showHeader = true;
    ViewWithButtonBar view(std::move(content), config, nullptr, "Export");
    EXPECT_EQ(view.getWidth(), 300);
    EXPECT_EQ(view.getHeight(), 200 + 24 + 50 + 48);
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(12, 62, 276, 200));
    EXPECT_EQ(view.GetButtonBar().getBounds(), juce::Rectangle<int>(0, 322 - 48, 300, 48));
}

// A command target that counts how often the help command runs.
class HelpTarget : public juce::ApplicationCommandTarget
{
public:
    static constexpr int HelpCommand = 4711;
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override { commands.add(HelpCommand); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Dialog Help", "Explains this dialog", "Help", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        performed += info.commandID == HelpCommand ? 1 : 0;
        return true;
    }
    int performed = 0;
};

class ClickRecorder : public ButtonBar::Listener
{
public:
    void ButtonClicked(int32_t id) override { clicked.push_back(id); }
    void ButtonPressed(int32_t id) override { pressed.push_back(id); }
    std::vector<int32_t> clicked, pressed;
};

// The default colour scheme, so that the screenshot shows the themed colours.
class ButtonBarDialog : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        commands.registerAllCommandsForTarget(&helpTarget);
        commands.setFirstCommandTarget(&helpTarget);
        pz::View::SetCommandManager(&commands);
        owner->setBounds(10, 10, 200, 150);
        gui_test::ShowOnDesktop(*owner);
    }
    void TearDown() override
    {
        if (dialog != nullptr)
            dialog->exitModalState(-1);
        Pump(50);
        pz::View::SetCommandManager(nullptr);
        InstalledLookAndFeelTest::TearDown();
    }

    void Open(int32_t flags)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize(360, 120);
        ButtonBarConfig config;
        config.buttons = flags;
        config.helpCommandId = HelpTarget::HelpCommand;
        config.showHeader = true;
        view = std::make_shared<ViewWithButtonBar>(std::move(content), config, nullptr, "Bounce");
        view->GetButtonBar().AddListener(&recorder);
        pz::View::Dialog::ShowAsync(owner.get(), "Bounce", view, [this](int r) { result = r; });
        dialog = view->findParentComponentOfClass<juce::DialogWindow>();
        ASSERT_NE(dialog.getComponent(), nullptr);
        ASSERT_TRUE(dialog->isShowing());
    }

    void Click(juce::Component& target)
    {
        gui_test::Pointer pointer(*dialog);
        const auto at = dialog->getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        pointer.Move(at);
        pointer.Click(at);
    }

    bool Closed() { return PumpUntil([&] { return result.has_value(); }, 1000); }

    std::unique_ptr<juce::Component> owner = gui_test::MakeTopLevel();
    juce::ApplicationCommandManager commands;
    HelpTarget helpTarget;
    ClickRecorder recorder;
    std::shared_ptr<ViewWithButtonBar> view;
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    std::optional<int> result;
};

TEST_F(ButtonBarDialog, OkClosesWithOneAndCancelWithZero)
{
    for (const auto& [id, expected] : { std::pair { ButtonBar::OkId, 1 }, std::pair { ButtonBar::CancelId, 0 } })
    {
        result.reset();
        recorder = {};
        Open(3);
        Click(*view->GetButtonBar().FindButton(id));
        ASSERT_TRUE(Closed()) << id;
        EXPECT_EQ(*result, expected);
        EXPECT_EQ(recorder.clicked, std::vector<int32_t> { id });
        EXPECT_EQ(recorder.pressed, std::vector<int32_t> { id });
    }
}

TEST_F(ButtonBarDialog, DenyTellsTheListenersAndLeavesTheDialogOpen)
{
    Open(3);
    Click(*view->GetButtonBar().FindButton(ButtonBar::DenyId));
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(dialog != nullptr && dialog->isShowing());
    EXPECT_EQ(recorder.clicked, std::vector<int32_t> { ButtonBar::DenyId });
}

TEST_F(ButtonBarDialog, AButtonWithAModalResultClosesWithItWithoutTellingTheListeners)
{
    Open(5);
    view->GetButtonBar().SetModalResult(ButtonBar::Custom1Id, 0);
    Click(*view->GetButtonBar().FindButton(ButtonBar::Custom1Id));
    ASSERT_TRUE(Closed());
    EXPECT_EQ(*result, 0);
    EXPECT_TRUE(recorder.clicked.empty());
}

TEST_F(ButtonBarDialog, TheHelpButtonTriggersItsCommandAndKeepsTheDialogOpen)
{
    Open(1);
    EXPECT_EQ(view->GetButtonBar().GetHelpButton().getButtonText(), "Help");
    Click(view->GetButtonBar().GetHelpButton());
    EXPECT_TRUE(PumpUntil([&] { return helpTarget.performed == 1; }, 1000));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(recorder.clicked.empty());
}

TEST_F(ButtonBarDialog, Screenshot)
{
    Open(3);
    view->SetButtonText(ButtonBar::OkId, "Bounce", "Render the selection");
    Pump(50);
    EXPECT_TRUE(gui_test::WritePng(dialog->createComponentSnapshot(dialog->getLocalBounds()),
                                   juce::File("/tmp/button-bar-dialog.png")));
}
} // namespace pryx::test::button_bar
