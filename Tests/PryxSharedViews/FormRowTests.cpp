// Form rows: caption and field placement, the path row's reveal button, and the picture row's
// edit button that shows while the pointer is over the row.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/UIFormField.h"

namespace pryx::test::form_rows
{
using namespace pz::View::Components;

TEST(FormRowLayout, CaptionLeftFieldRightAlignedOrStacked)
{
    struct Case
    {
        const char* name;
        const char* caption;
        int mode;
        int width;
        juce::Rectangle<int> captionBounds;
        juce::Rectangle<int> fieldBounds;
    };
    // Rows 30 high; the field starts 17 high so the stacked row shows that it keeps its height.
    const Case cases[] = {
        { "300 side by side", "Name", 0, 300, { 0, 0, 99, 24 }, { 111, 0, 189, 30 } },
        { "1000 side by side", "Name", 0, 1000, { 0, 0, 100, 24 }, { 340, 0, 660, 30 } },
        { "empty caption", "", 0, 300, { 0, 0, 0, 0 }, { 102, 0, 198, 30 } },
        { "narrower than the field minimum", "Name", 0, 150, { 0, 0, 50, 24 }, { 62, 0, 88, 30 } },
        { "stacked", "Name", 1, 300, { 0, 0, 300, 24 }, { 0, 27, 300, 17 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIFormFieldT<juce::Component> row(c.caption);
        row.GetField().setSize(50, 17);
        row.SetLayoutMode(c.mode);
        row.setSize(c.width, 30);
        EXPECT_EQ(row.GetCaption().getBounds(), c.captionBounds);
        EXPECT_EQ(row.GetField().getBounds(), c.fieldBounds);
    }
}

class FormRowWindowTest : public gui_test::SharedLookAndFeelTest
{
protected:
    void Show(juce::Component& row, juce::Rectangle<int> bounds)
    {
        window = gui_test::MakeTopLevel({ 30, 30, 420, 120 });
        row.setBounds(bounds);
        window->addAndMakeVisible(row);
        gui_test::ShowOnDesktop(*window);
        pointer = std::make_unique<gui_test::Pointer>(*window);
        gui_test::Pump();
    }
    void TearDown() override
    {
        pointer.reset();
        window.reset();
        SharedLookAndFeelTest::TearDown();
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<gui_test::Pointer> pointer;
};

TEST_F(FormRowWindowTest, PathRowShowsTheFileNameAndRevealsOnlyExistingFiles)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pryx_form_rows");
    folder.deleteRecursively();
    folder.createDirectory();
    // A path saved on Windows: on Linux the backslash is part of the file name.
    const auto song = folder.getChildFile("Projects\\song.ext");
    song.replaceWithText("x");
    const auto plain = folder.getChildFile("plain.ext");
    plain.replaceWithText("x");

    struct Case
    {
        juce::String path;
        juce::String shown;
        bool enabled;
    };
    const Case cases[] = {
        { song.getFullPathName(), "song.ext", true },
        { plain.getFullPathName(), plain.getFullPathName(), true },
        { "", "", false },
        { folder.getFullPathName(), folder.getFullPathName(), false },
        { folder.getChildFile("missing.ext").getFullPathName(), folder.getChildFile("missing.ext").getFullPathName(),
          false },
    };
    std::vector<juce::File> revealed;
    UIFormWithPathButton::SetRevealer([&](const juce::File& file) { revealed.push_back(file); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        revealed.clear();
        UIFormWithPathButton row("Project File", c.path);
        Show(row, { 0, 0, 400, 30 });
        EXPECT_EQ(row.GetPathLabel().getText(), c.shown);
        EXPECT_EQ(row.GetRevealButton().isEnabled(), c.enabled);
        EXPECT_EQ(row.GetRevealButton().getTooltip(), "Open File Location");
        EXPECT_EQ(row.GetPathLabel().getJustificationType().getFlags(), juce::Justification::centredRight)
            << "right-aligned, the name stays clear of the caption the label lies over";
        EXPECT_EQ(row.GetRevealButton().getBounds(), juce::Rectangle<int>(378, 2, 20, 26));
        EXPECT_EQ(row.GetPathLabel().getBounds(), juce::Rectangle<int>(0, 0, 372, 30));
        pointer->Click({ 388.0f, 15.0f });
        gui_test::Pump();
        EXPECT_EQ(revealed.size(), c.enabled ? 1u : 0u);
        window.reset();
    }

    // Enabled once, but the file went away before the click.
    revealed.clear();
    UIFormWithPathButton row("Project File", plain.getFullPathName());
    Show(row, { 0, 0, 400, 30 });
    plain.deleteFile();
    pointer->Click({ 388.0f, 15.0f });
    gui_test::Pump();
    EXPECT_TRUE(revealed.empty());
    UIFormWithPathButton::SetRevealer(nullptr);
}

TEST_F(FormRowWindowTest, TextEditorRowShowsItsCaptionWhileEmpty)
{
    UIFormWithTextEditor row("Album");
    Show(row, { 0, 0, 300, 24 });
    EXPECT_EQ(row.GetField().getTextToShowWhenEmpty(), "Album");
    EXPECT_TRUE(row.GetField().isVisible());
}

class CountingImageRow : public UIFormWithImage
{
public:
    CountingImageRow() : UIFormWithImage("Cover art") {}
    void ShowImagePicker() override { ++pickerShown; }
    int pickerShown = 0;
};

TEST_F(FormRowWindowTest, ImageRowEditButtonShowsOnHoverAndOpensThePicker)
{
    // The hover check also asks where the real pointer is: park it away from the row.
    juce::Desktop::setMousePosition({ 1000, 700 });
    CountingImageRow row;
    Show(row, { 0, 0, 400, 100 });
    auto& edit = row.GetEditButton();
    EXPECT_EQ(edit.getBounds(), juce::Rectangle<int>(376, 76, 24, 24));
    EXPECT_FALSE(edit.isVisible());

    pointer->Move({ 300.0f, 50.0f });
    gui_test::Pump();
    EXPECT_TRUE(edit.isVisible());
    pointer->Click({ 388.0f, 88.0f });
    gui_test::Pump();
    EXPECT_EQ(row.pickerShown, 1);

    pointer->Move({ 410.0f, 110.0f }); // inside the window, outside the row
    gui_test::Pump();
    EXPECT_FALSE(edit.isVisible());
}
} // namespace pryx::test::form_rows
