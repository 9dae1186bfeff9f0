// The form layout: section heights, separators between sections, rows that are hidden or gone,
// and a rendered form of real rows.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/FormLayoutView.h"
#include "PryxShared/View/Components/GenrePicker.h"
#include "PryxShared/View/Components/UIFormField.h"

namespace pryx::test::form_layout
{
using namespace pz::View::Components;
using Section = FormLayoutView::Section;

class FormLayoutTest : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(FormLayoutTest, RowsAreAtLeast24HighAndZeroTakesTheComponentHeight)
{
    struct Case
    {
        int requested;
        int componentHeight;
        int rowHeight;
    };
    const Case cases[] = { { 10, 5, 24 }, { 24, 5, 24 }, { 30, 5, 30 }, { 0, 40, 40 }, { 0, 10, 24 }, { -3, 31, 31 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        FormLayoutView form;
        auto& section = form.AddSection({});
        juce::Component row;
        row.setSize(70, c.componentHeight);
        section.AddRow(row, c.requested);
        EXPECT_EQ(row.getHeight(), c.rowHeight);
        EXPECT_EQ(section.GetHeight(), c.rowHeight);
    }
}

TEST_F(FormLayoutTest, SectionsStackWithSeparatorsBetweenThem)
{
    FormLayoutView form;
    juce::Component a, b, c, d;
    auto& untitled = form.AddSection({});
    untitled.AddRow(a, 24);
    untitled.AddRow(b, 24);
    auto& titled = form.AddSection("Details");
    titled.AddRow(c, 24);
    titled.AddRow(d, 24);
    form.AddSection("Empty");

    const auto& sections = form.GetSections();
    ASSERT_EQ(sections.size(), 5u); // three sections, two separators
    EXPECT_EQ(sections[1]->GetKind(), Section::Separator);
    EXPECT_EQ(sections[3]->GetKind(), Section::Separator);
    EXPECT_EQ(untitled.GetHeight(), 52);
    EXPECT_EQ(titled.GetHeight(), 76);
    EXPECT_EQ(sections[1]->GetHeight(), 13);
    EXPECT_EQ(form.GetContentHeight(), 52 + 13 + 76 + 13 + 24);

    form.setSize(300, 400);
    EXPECT_EQ(titled.getBounds(), juce::Rectangle<int>(0, 65, 300, 76));
    EXPECT_EQ(titled.GetTitleLabel().getBounds(), juce::Rectangle<int>(0, 0, 300, 24));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(0, 24, 300, 24));
    EXPECT_EQ(d.getBounds(), juce::Rectangle<int>(0, 52, 300, 24));

    // Hidden and deleted rows take no room.
    b.setVisible(false);
    EXPECT_EQ(untitled.GetHeight(), 24);
    a.setVisible(false);
    EXPECT_EQ(untitled.GetHeight(), 0);
    {
        juce::Component gone;
        titled.AddRow(gone, 30);
        EXPECT_EQ(titled.GetHeight(), 76 + 4 + 30);
    }
    EXPECT_EQ(titled.GetHeight(), 76);
}

using ThemedFormLayoutTest = gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>;

TEST_F(ThemedFormLayoutTest, SeparatorDrawsItsRuleAtTheMiddle)
{
    FormLayoutView form;
    form.AddSection({});
    form.AddSection({});
    auto& separator = *form.GetSections()[1];
    separator.setSize(40, 13);
    const auto image = gui_test::Paint(40, 13, [&](juce::Graphics& g) { separator.paint(g); });
    EXPECT_GT(image.getPixelAt(20, 5).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 4).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(20, 6).getAlpha(), 0);
}

TEST_F(FormLayoutTest, TallFormsScrollAndRowsTakeTheVisibleWidth)
{
    FormLayoutView form;
    auto& section = form.AddSection("Rows");
    std::vector<std::unique_ptr<juce::Component>> rows;
    for (int i = 0; i < 10; ++i)
        section.AddRow(*rows.emplace_back(std::make_unique<juce::Component>()), 30);
    form.setSize(200, 100);
    EXPECT_TRUE(form.GetViewport().isVerticalScrollBarShown());
    EXPECT_EQ(rows.front()->getWidth(), form.GetViewport().getMaximumVisibleWidth());
    EXPECT_LT(rows.front()->getWidth(), 200);
}

TEST_F(ThemedFormLayoutTest, RendersAFormOfRealRows)
{
    auto window = gui_test::MakeTopLevel({ 20, 20, 420, 260 });
    FormLayoutView form;
    UIFormWithTextEditor name("Name");
    GenrePicker genre;
    UIFormWithTextEditor album("Album");
    UIFormWithPathButton file("Project File", "/tmp/none\\Song.ext");
    auto& info = form.AddSection("Project");
    info.AddRow(name, 24);
    info.AddRow(genre, 24);
    info.AddRow(album, 24);
    form.AddSection("Files").AddRow(file, 24);
    form.setBounds(window->getLocalBounds().reduced(10));
    window->addAndMakeVisible(form);
    gui_test::ShowOnDesktop(*window);
    gui_test::Pump(100);
    EXPECT_EQ(genre.GetField().getTextWhenNothingSelected(), "Select a genre");
    const auto shot = window->createComponentSnapshot(window->getLocalBounds());
    gui_test::WritePng(shot, juce::File("/tmp/pryx_form.png"));
    // The reveal button draws its folder icon: its area holds more than one colour.
    const auto buttonArea = window->getLocalArea(&file.GetRevealButton(), file.GetRevealButton().getLocalBounds());
    const auto background = shot.getPixelAt(buttonArea.getX(), buttonArea.getY());
    int ink = 0;
    for (int y = buttonArea.getY(); y < buttonArea.getBottom(); ++y)
        for (int x = buttonArea.getX(); x < buttonArea.getRight(); ++x)
            ink += shot.getPixelAt(x, y) != background ? 1 : 0;
    EXPECT_GT(ink, 10);
    GenrePicker::ResetGenreCache();
}
} // namespace pryx::test::form_layout
