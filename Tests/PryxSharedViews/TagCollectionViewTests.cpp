// The tag chips view: chip placement, selection with the "All" chip, adding a tag through the
// "Add Tag" dialog, and a chip's Remove/Edit menu, with real pointer and key events.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PryxTagCollectionView.h"
#include "PryxShared/View/Components/PryxTagEditor.h"

namespace pryx::test::tag_view
{
using namespace pz::View::Components;
using pz::Media::PryxTagCollection;

std::shared_ptr<PryxTagCollection> MakeCollection(const char* folderName, std::initializer_list<const char*> labels)
{
    auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(folderName);
    folder.deleteRecursively();
    auto collection = std::make_shared<PryxTagCollection>("ProjectTags", folder.getChildFile("ProjectTags.json"));
    juce::uint32 colour = 0xff3060c0u;
    for (const auto* label : labels)
        collection->AddTag(label, colour += 0x00203000u);
    return collection;
}

PryxTagComponent* ChipNamed(PryxTagCollectionComponent& component, const juce::String& label)
{
    for (const auto& chip : component.GetChips())
        if (chip->GetTag().label == label)
            return chip.get();
    return nullptr;
}

std::vector<juce::String> ChipOrder(PryxTagCollectionComponent& component)
{
    std::vector<juce::String> labels;
    for (const auto& chip : component.GetChips())
        labels.push_back(chip->GetTag().label);
    return labels;
}

TEST(TagChipOrder, ComparesLabelsIgnoringCaseAndKnowsTheFavouriteById)
{
    const auto chip = [](const char* label, const char* id) {
        return std::make_unique<PryxTagComponent>(PryxTagCollection::Tag { juce::Uuid(id), label }, true);
    };
    const auto alpha = chip("Alpha", "00000000000000000000000000000001");
    const auto alpha2 = chip("alpha2", "00000000000000000000000000000002");
    const auto beta = chip("beta", "4e283e3bfd8f4e8cacb7c69cff50dc05");
    const auto nearlyFavourite = chip("star", "4e283e3bfd8f4e8cacb7c69cff50dc06");
    EXPECT_TRUE(CompareTagNames(*alpha, *alpha2));
    EXPECT_TRUE(CompareTagNames(*alpha2, *beta));
    EXPECT_FALSE(CompareTagNames(*beta, *alpha));
    EXPECT_TRUE(IsFavouriteTag(*beta));
    EXPECT_FALSE(IsFavouriteTag(*nearlyFavourite));
}

class TagLayoutTest : public gui_test::SharedLookAndFeelTest
{
};

// Positions as multiples of the chip width W and height H plus pixels.
struct Spot
{
    int w, x, h, y;
};

TEST_F(TagLayoutTest, ChipsFlowIntoRowsAndNarrowRowsNeverSkipAChip)
{
    struct Case
    {
        const char* name;
        bool allChip;
        bool selectedFirst;
        const char* selected; // label or ""
        Spot width;           // component width
        std::vector<Spot> expected; // a1, b2, c3, then the All chip when shown
    };
    const std::vector<Case> cases = {
        { "narrower than a chip + 8", false, false, "", { 1, 7, 0, 0 },
          { { 0, 4, 1, 8 }, { 0, 4, 2, 12 }, { 0, 4, 3, 16 } } },
        { "one wide row", false, false, "", { 0, 1000, 0, 0 },
          { { 0, 4, 0, 4 }, { 1, 8, 0, 4 }, { 2, 12, 0, 4 } } },
        { "two fit exactly", false, false, "", { 2, 12, 0, 0 },
          { { 0, 4, 0, 4 }, { 1, 8, 0, 4 }, { 0, 4, 1, 8 } } },
        { "All chip on its own row", true, false, "", { 0, 1000, 0, 0 },
          { { 0, 4, 1, 8 }, { 1, 8, 1, 8 }, { 2, 12, 1, 8 }, { 0, 4, 0, 4 } } },
        { "selected first, All 20 below", true, true, "b2", { 0, 1000, 0, 0 },
          { { 0, 4, 2, 28 }, { 0, 4, 0, 4 }, { 1, 8, 2, 28 }, { 0, 4, 1, 24 } } },
        { "selected first without All", false, true, "b2", { 0, 1000, 0, 0 },
          { { 0, 4, 1, 24 }, { 0, 4, 0, 4 }, { 1, 8, 1, 24 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PryxTagCollectionComponent component(MakeCollection("pryx_tag_layout", { "c3", "a1", "b2" }), nullptr,
                                             c.allChip, false, true, false, false, false, c.selectedFirst);
        const int W = component.GetChips().front()->getWidth();
        const int H = component.GetChips().front()->getHeight();
        ASSERT_GT(W, 8);
        if (*c.selected != '\0')
            ChipNamed(component, c.selected)->SetSelected(true);
        component.setSize(c.width.w * W + c.width.x, 10);

        std::vector<juce::Component*> placed { ChipNamed(component, "a1"), ChipNamed(component, "b2"),
                                               ChipNamed(component, "c3") };
        if (c.allChip)
            placed.push_back(component.GetAllChip());
        ASSERT_EQ(placed.size(), c.expected.size());
        int lowest = 0;
        for (size_t i = 0; i < placed.size(); ++i)
        {
            const auto& spot = c.expected[i];
            EXPECT_EQ(placed[i]->getPosition(), juce::Point<int>(spot.w * W + spot.x, spot.h * H + spot.y))
                << "item " << i;
            lowest = std::max(lowest, placed[i]->getBottom());
        }
        EXPECT_EQ(component.getHeight(), lowest + 4);
    }
}

// A window holding one tag view, driven with real pointer and key events.
class TagViewWindowTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        SharedLookAndFeelTest::SetUp();
        collection = MakeCollection("pryx_tag_window", { "beta", "Delta" });
        window = gui_test::MakeTopLevel({ 40, 40, 320, 200 });
        view = std::make_unique<PryxTagCollectionView>(
            collection, nullptr, Selectable | ShowAddButton | ShowAllTag | ShowFavouritesTag | AllowEdit | AllowRemove,
            0);
        view->setBounds(window->getLocalBounds());
        view->SetSelectionChangedCallback([this](const std::set<juce::Uuid>& ids, bool all) {
            reports.push_back({ ids, all });
        });
        window->addAndMakeVisible(*view);
        gui_test::ShowOnDesktop(*window);
        pointer = std::make_unique<gui_test::Pointer>(*window);
        gui_test::Pump();
    }
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        gui_test::Pump();
        pointer.reset();
        view.reset();
        window.reset();
        SharedLookAndFeelTest::TearDown();
    }

    PryxTagCollectionComponent& Component() { return view->GetComponent(); }
    void Click(juce::Component& target)
    {
        pointer->Click(window->getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat());
        gui_test::Pump();
    }

    std::shared_ptr<PryxTagCollection> collection;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<PryxTagCollectionView> view;
    std::unique_ptr<gui_test::Pointer> pointer;
    std::vector<std::pair<std::set<juce::Uuid>, bool>> reports;
};

TEST_F(TagViewWindowTest, DeselectingTheLastChipReselectsAll)
{
    auto* all = Component().GetAllChip();
    auto* beta = ChipNamed(Component(), "beta");
    ASSERT_TRUE(all->IsSelected() == false);
    Click(*all);
    ASSERT_TRUE(all->IsSelected());
    reports.clear();

    Click(*all); // already selected: nothing happens
    EXPECT_TRUE(reports.empty());

    Click(*beta);
    EXPECT_TRUE(beta->IsSelected());
    EXPECT_FALSE(all->IsSelected());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().first, std::set<juce::Uuid> { beta->GetTag().id });
    EXPECT_FALSE(reports.back().second);
    EXPECT_EQ(view->GetSelectedTagIds(), std::vector<juce::Uuid> { beta->GetTag().id });

    Click(*beta);
    EXPECT_FALSE(beta->IsSelected());
    EXPECT_TRUE(all->IsSelected());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports.back().first.empty());
    EXPECT_TRUE(reports.back().second);
}

TEST_F(TagViewWindowTest, AddTagDialogRefusesBadCharactersAndSelectsTheSortedNewChip)
{
    const auto before = window->createComponentSnapshot(window->getLocalBounds());
    gui_test::WritePng(before, juce::File("/tmp/pryx_tag_view_before.png"));

    Click(Component().GetAddButton());
    juce::DialogWindow* dialog = nullptr;
    ASSERT_TRUE(gui_test::PumpUntil([&] {
        dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->getName(), "Add Tag");
    auto* editor = dynamic_cast<PryxTagEditor*>(dialog->getContentComponent());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetOkButton().getButtonText(), "Add");

    gui_test::Pointer dialogPointer(*dialog);
    const auto clickInDialog = [&](juce::Component& target) {
        dialogPointer.Click(dialog->getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat());
        gui_test::Pump();
    };
    const auto type = [&](const juce::String& text) {
        for (auto c : text)
            dialog->getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), 0, c));
        gui_test::Pump();
    };
    auto& name = editor->GetNameEditor();
    clickInDialog(name);
    name.grabKeyboardFocus();
    ASSERT_TRUE(name.hasKeyboardFocus(true));

    type("abcdefghijklmnopqrstuvwxyzABCDEFG"); // 33 characters
    EXPECT_EQ(name.getText(), "abcdefghijklmnopqrstuvwxyzABCDEF");
    dialog->getPeer()->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
    dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::backspaceKey));
    type("char lie0");
    EXPECT_EQ(name.getText(), "charlie");

    gui_test::WritePng(dialog->createComponentSnapshot(dialog->getLocalBounds()),
                       juce::File("/tmp/pryx_tag_add_dialog.png"));
    clickInDialog(editor->GetOkButton());
    ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

    EXPECT_EQ(ChipOrder(Component()), (std::vector<juce::String> { "beta", "charlie", "Delta" }));
    auto* charlie = ChipNamed(Component(), "charlie");
    ASSERT_NE(charlie, nullptr);
    EXPECT_TRUE(charlie->IsSelected());
    EXPECT_FALSE(Component().GetAllChip()->IsSelected());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, std::set<juce::Uuid> { charlie->GetTag().id });
    EXPECT_TRUE(reports.back().second);
    EXPECT_TRUE(collection->FindTagByLabel("CHARLIE").has_value());
    EXPECT_TRUE(collection->GetFile().existsAsFile());

    gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                       juce::File("/tmp/pryx_tag_view_after.png"));
}

TEST_F(TagViewWindowTest, AddingAnEmptyOrUsedNameWarnsAndKeepsTheDialog)
{
    for (const juce::String name : { "", "BETA" })
    {
        SCOPED_TRACE(name);
        Click(Component().GetAddButton());
        juce::DialogWindow* dialog = nullptr;
        ASSERT_TRUE(gui_test::PumpUntil([&] {
            dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
            return dialog != nullptr;
        }));
        auto* editor = dynamic_cast<PryxTagEditor*>(dialog->getContentComponent());
        editor->GetNameEditor().setText(name);
        editor->GetOkButton().triggerClick();
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(gui_test::PumpUntil([&] {
            alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->getName(), "Invalid Tag Name");
        EXPECT_EQ(alert->getDescription(), name.isEmpty() ? juce::String("Invalid Tag Name. Tag Name cannot be empty")
                                                          : "Invalid Tag Name. Tag Name 'BETA' is already used");
        alert->exitModalState(0);
        gui_test::Pump();
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), dialog);
        dialog->exitModalState(0);
        gui_test::Pump();
    }
    EXPECT_EQ(ChipOrder(Component()), (std::vector<juce::String> { "beta", "Delta" }));
}

juce::Button* FindButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

TEST_F(TagViewWindowTest, AChipsMenuRemovesTheTagAfterConfirmingOrOpensItsEditor)
{
    const auto openMenuAndChoose = [this](const juce::String& label, int downs) {
        auto* chip = ChipNamed(Component(), label);
        ASSERT_NE(chip, nullptr);
        pointer->Click(window->getLocalPoint(chip, chip->getLocalBounds().getCentre()).toFloat(),
                       juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        auto* peer = window->getPeer();
        for (int i = 0; i < downs; ++i)
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    };
    const auto waitForModal = [](auto*& found) {
        return gui_test::PumpUntil([&found] {
            found = dynamic_cast<std::remove_reference_t<decltype(*found)>*>(
                juce::Component::getCurrentlyModalComponent());
            return found != nullptr;
        });
    };

    // Remove asks first: Cancel (Escape) keeps the tag, OK (Return) removes it and its chip.
    for (const bool confirm : { false, true })
    {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        openMenuAndChoose("beta", 1);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(waitForModal(alert));
        EXPECT_EQ(alert->getName(), "Confirm Tag Removal");
        EXPECT_NE(FindButton(*alert, "OK"), nullptr);
        EXPECT_NE(FindButton(*alert, "Cancel"), nullptr);
        alert->getPeer()->handleKeyPress(juce::KeyPress(confirm ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        EXPECT_EQ(collection->FindTagByLabel("beta").has_value(), !confirm);
        const auto expected = confirm ? std::vector<juce::String> { "Delta" } : std::vector<juce::String> { "beta", "Delta" };
        EXPECT_EQ(ChipOrder(Component()), expected);
    }

    // Edit opens the tag's editor; applying a new name renames the tag and its chip.
    const auto delta = ChipNamed(Component(), "Delta")->GetTag().id;
    openMenuAndChoose("Delta", 2);
    juce::DialogWindow* dialog = nullptr;
    ASSERT_TRUE(waitForModal(dialog));
    EXPECT_EQ(dialog->getName(), "Edit Tag");
    auto* editor = dynamic_cast<PryxTagEditor*>(dialog->getContentComponent());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetOkButton().getButtonText(), "Apply");
    EXPECT_EQ(editor->GetOkButton().getTooltip(), "Apply Changes");
    EXPECT_EQ(editor->GetNameEditor().getText(), "Delta");
    gui_test::WritePng(dialog->createComponentSnapshot(dialog->getLocalBounds()),
                       juce::File("/tmp/pryx_tag_edit_dialog.png"));
    editor->GetNameEditor().setText("Echo");
    auto& apply = editor->GetOkButton();
    gui_test::Pointer(*dialog).Click(dialog->getLocalPoint(&apply, apply.getLocalBounds().getCentre()).toFloat());
    ASSERT_TRUE(gui_test::PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_EQ(collection->FindTagById(delta)->label, "Echo");
    EXPECT_EQ(ChipOrder(Component()), (std::vector<juce::String> { "Echo" }));
}

TEST_F(TagViewWindowTest, ChipsFollowRemovalAndRenameInTheCollection)
{
    const auto delta = ChipNamed(Component(), "Delta")->GetTag().id;
    ASSERT_TRUE(collection->RenameTag(delta, "alpha").wasOk());
    EXPECT_EQ(ChipNamed(Component(), "alpha")->GetTag().id, delta);
    ASSERT_TRUE(collection->RemoveTag(delta).wasOk());
    EXPECT_EQ(ChipOrder(Component()), (std::vector<juce::String> { "beta" }));
}
} // namespace pryx::test::tag_view
