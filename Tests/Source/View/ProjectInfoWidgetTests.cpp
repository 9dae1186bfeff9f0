// The toolbar's project card and the cover-art rows: layout, the name with its unsaved mark, the
// second line, the clipped picture, and the rows' pictures and buttons. Writes PNGs to /tmp.
#include "View/ProjectInfoWidget.h"
#include "View/ProjectImagePicker.h"
#include "View/TemplateImagePicker.h"

#include "PryxSharedViews/GuiTestSupport.h"
#include "Source/Controller/Document/DocumentTestSupport.h"
#include "Model/ProjectAttributes.h"
#include "View/ProjectPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace pryx::test::project_info_widget
{
using juce::Rectangle;
using View::ProjectInfoWidget;

struct LayoutCase
{
    const char* name;
    int width, height;
    bool details;
    Rectangle<int> picture, nameBounds, detailsBounds;
};

class InfoWidgetLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(InfoWidgetLayout, PlacesPictureTextAndOverlay)
{
    const auto& c = GetParam();
    ProjectInfoWidget widget(nullptr);
    // Without details the second line keeps wherever it was.
    const Rectangle<int> untouched(1, 2, 3, 4);
    widget.GetDetailsLabel().setBounds(untouched);
    widget.GetDetailsLabel().setText(c.details ? "Ann" : "", juce::dontSendNotification);
    widget.setSize(c.width, c.height);

    EXPECT_EQ(widget.GetPictureFrame().getBounds(), c.picture);
    EXPECT_EQ(widget.GetNameLabel().getBounds(), c.nameBounds);
    EXPECT_EQ(widget.GetDetailsLabel().getBounds(), c.details ? c.detailsBounds : untouched);
    EXPECT_EQ(widget.GetOverlayButton().getBounds(), Rectangle<int>(0, 0, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    ProjectInfoWidget, InfoWidgetLayout,
    ::testing::Values(
        LayoutCase { "Toolbar", 200, 40, true, { 0, 4, 32, 32 }, { 36, 0, 164, 20 }, { 36, 22, 164, 18 } },
        LayoutCase { "NameAlone", 200, 40, false, { 0, 4, 32, 32 }, { 36, 0, 164, 40 }, {} },
        LayoutCase { "OddHeight", 200, 41, true, { 0, 4, 33, 33 }, { 37, 0, 163, 20 }, { 37, 22, 163, 19 } },
        // Taller than wide: the picture stays the width minus 8 and the text column is empty.
        LayoutCase { "TallerThanWide", 30, 100, true, { 0, 4, 22, 92 }, { 30, 0, 0, 50 }, { 30, 52, 0, 48 } }),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

inline bool WriteSolidPng(const juce::File& file, int size, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    image.clear(image.getBounds(), colour);
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

// A started program with its empty project, drawn in the shared look and feel.
class InfoWidgetTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        DocumentTest::SetUp();
        ASSERT_EQ(model->GetProjectAttributes(attributes), pz::Result_Success);
        snapshot = folder.getChildFile("snapshot.png");
        ASSERT_TRUE(WriteSolidPng(snapshot, 16, juce::Colours::red));
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        gui_test::Pump();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    void Describe(const char* name, const char* author, const char* album, int32_t choice)
    {
        attributes->SetName(name);
        attributes->SetAuthorName(author);
        attributes->SetAlbum(album);
        attributes->SetImageChoice(choice);
    }

    // The card on a toolbar-coloured strip, as the toolbar shows it.
    juce::Image Snapshot(ProjectInfoWidget& widget, const char* pngName)
    {
        auto image = gui_test::Paint(widget.getWidth(), widget.getHeight(),
                                     [&](juce::Graphics& g)
                                     {
                                         g.fillAll(juce::Colour(0xff2b2d31));
                                         widget.paintEntireComponent(g, false);
                                     });
        gui_test::WritePng(image, juce::File("/tmp").getChildFile(pngName));
        return image;
    }

    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
    ProjectAttributes* attributes = nullptr;
    juce::File snapshot;
};

TEST_F(InfoWidgetTest, NameCarriesTheUnsavedMarkUntilSaved)
{
    ProjectInfoWidget widget(model);
    Describe("Night Drive", "", "", 0);
    widget.Refresh();
    EXPECT_EQ(widget.GetNameLabel().getText(), "Night Drive");

    model->SetChangedFlag(true);
    widget.UpdateProjectName();
    EXPECT_EQ(widget.GetNameLabel().getText(), "Night Drive*");

    const auto file = folder.getChildFile("Night Drive").getChildFile("Night Drive.qop");
    file.getParentDirectory().createDirectory();
    prompts->filesToSave.push_back(file);
    ASSERT_EQ(model->Save(), pz::Result_Success);
    widget.UpdateProjectName();
    EXPECT_EQ(widget.GetNameLabel().getText(), "Night Drive");

    // Without a project the card keeps what it showed.
    ASSERT_EQ(model->CloseDocument(), pz::Result_Success);
    widget.Refresh();
    widget.UpdateProjectName();
    EXPECT_EQ(widget.GetNameLabel().getText(), "Night Drive");
}

struct DetailsCase
{
    const char* name;
    const char* author;
    const char* album;
    const char* details;
    int nameJustification;
};

class InfoWidgetDetails : public InfoWidgetTest, public ::testing::WithParamInterface<DetailsCase>
{
};

TEST_P(InfoWidgetDetails, SecondLineJoinsAuthorAndAlbum)
{
    const auto& c = GetParam();
    juce::Component toolbar;
    ProjectInfoWidget widget(model);
    toolbar.addAndMakeVisible(widget);
    widget.setSize(200, 40);
    Describe("Song", c.author, c.album, 0);
    widget.Refresh();
    EXPECT_EQ(widget.GetDetailsLabel().getText(), juce::String::fromUTF8(c.details));
    EXPECT_EQ(widget.GetNameLabel().getJustificationType().getFlags(), c.nameJustification);
    // The layout follows the new second line at once.
    EXPECT_EQ(widget.GetNameLabel().getHeight(), *c.details != 0 ? 20 : 40);
}

INSTANTIATE_TEST_SUITE_P(
    ProjectInfoWidget, InfoWidgetDetails,
    ::testing::Values(DetailsCase { "Both", "Ann Lee", "Blue", "Ann Lee  \xe2\x80\xa2  Blue", juce::Justification::bottomLeft },
                      DetailsCase { "AuthorAlone", "Ann Lee", "", "Ann Lee", juce::Justification::bottomLeft },
                      DetailsCase { "AlbumAlone", "", "Blue", "Blue", juce::Justification::bottomLeft },
                      DetailsCase { "Neither", "", "", "", juce::Justification::centredLeft }),
    [](const ::testing::TestParamInfo<DetailsCase>& info) { return std::string(info.param.name); });

TEST_F(InfoWidgetTest, PictureIsDrawnClippedToTheRoundedFrame)
{
    ProjectInfoWidget widget(model);
    widget.setSize(200, 40);
    Describe("Snapshot Song", "Ann Lee", "Blue", 1);
    attributes->SetSnapshotPath(snapshot.getFullPathName().toStdString());
    widget.Refresh();
    ASSERT_TRUE(widget.GetPicture().isValid());

    const auto image = Snapshot(widget, "pryx-project-info-snapshot.png");
    const auto red = juce::Colours::red;
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(16, 20), red));
    EXPECT_FALSE(gui_test::CountsAs(image.getPixelAt(31, 35), red, 60)) << "rounded corner";
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(16, 2), juce::Colour(0xff2b2d31))) << "above the frame";
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(34, 20), juce::Colour(0xff2b2d31))) << "right of the frame";

    // Without a picture the frame stays empty.
    attributes->SetImageChoice(1);
    attributes->SetSnapshotPath("");
    widget.Refresh();
    EXPECT_FALSE(widget.GetPicture().isValid());
    EXPECT_TRUE(gui_test::CountsAs(Snapshot(widget, "pryx-project-info-empty.png").getPixelAt(16, 20), juce::Colour(0xff2b2d31)));
}

TEST_F(InfoWidgetTest, CoverArtIsShownInItsToolbarColours)
{
    ProjectInfoWidget widget(model);
    widget.setSize(240, 48);
    Describe("Cover Song", "Ann Lee", "", 170);
    widget.Refresh();
    const auto expected = View::ProjectImageFor(ProjectAttributesRecord(ProjectAttributes::ToVar(attributes)), 170);
    ASSERT_TRUE(widget.GetPicture().isValid());
    for (int y = 0; y < View::CoverArtSize; y += 7)
        ASSERT_EQ(widget.GetPicture().getPixelAt(100, y), expected.getPixelAt(100, y)) << y;
    Snapshot(widget, "pryx-project-info-cover.png");
}

TEST_F(InfoWidgetTest, CoverArtRowShowsTheRecordsPictureAndPassesClicksToTheRow)
{
    auto window = gui_test::MakeTopLevel({ 10, 10, 320, 220 });
    ProjectAttributesRecord record(ProjectAttributes::ToVar(attributes));
    record.imageChoice = 1;
    record.snapshotPath = snapshot.getFullPathName();
    View::ProjectImagePicker picker(&record);
    picker.setBounds(10, 10, 300, 200);
    window->addAndMakeVisible(picker);
    gui_test::ShowOnDesktop(*window);
    gui_test::Pump();

    EXPECT_EQ(picker.GetCaption().getText(), "Cover art");
    EXPECT_EQ(picker.GetBrowseButton().getName(), "Browse...");
    EXPECT_FALSE(picker.onImageChosen);
    auto* shown = dynamic_cast<juce::DrawableImage*>(picker.GetImage().GetDrawable());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getImage().getWidth(), 16);
    const auto inPicture = picker.GetImage().getBounds().getCentre();
    EXPECT_EQ(picker.getComponentAt(inPicture), &picker);

    auto image = window->createComponentSnapshot(window->getLocalBounds());
    gui_test::WritePng(image, juce::File("/tmp/pryx-cover-art-row.png"));
    window->removeFromDesktop();

    // The panel's row shows built-in art as drawn, not in the toolbar's colours.
    record.imageChoice = 170;
    View::TemplateImagePicker templateRow(&record, juce::Uuid::null());
    EXPECT_FALSE(templateRow.IsTemplateMode());
    EXPECT_TRUE(View::TemplateImagePicker(&record, juce::Uuid("0e7c1a52-0000-4000-8000-000000000001")).IsTemplateMode());
    auto window2 = gui_test::MakeTopLevel({ 10, 10, 320, 220 });
    templateRow.setBounds(10, 10, 300, 200);
    window2->addAndMakeVisible(templateRow);
    gui_test::ShowOnDesktop(*window2);
    gui_test::Pump();
    auto* art = dynamic_cast<juce::DrawableImage*>(templateRow.GetImage().GetDrawable());
    ASSERT_NE(art, nullptr);
    const auto plain = View::ProjectPicture(record, 170, true);
    for (int y = 0; y < View::CoverArtSize; y += 7)
        ASSERT_EQ(art->getImage().getPixelAt(100, y), plain.getPixelAt(100, y)) << y;
    gui_test::WritePng(window2->createComponentSnapshot(window2->getLocalBounds()), juce::File("/tmp/pryx-template-art-row.png"));
}
} // namespace pryx::test::project_info_widget
