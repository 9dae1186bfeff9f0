// A project's picture by image choice: files, the profile picture and built-in cover art, with and
// without the fallback, and the toolbar's recoloured form of the cover art.
#include "View/ProjectPicture.h"

#include "Config/IAppConfig.h"
#include "Model/ProjectAttributes.h"
#include "Model/TrackImageCache.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pryx::test::project_picture
{
// Pictures are told apart by size: each fixture file has its own.
constexpr int snapshotSize = 10;
constexpr int iconSize = 12;
constexpr int profileSize = 14;
constexpr int defaultSize = View::CoverArtSize;

inline bool WriteSolidPng(const juce::File& file, int size, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    image.clear(image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

class ProjectPictureTest : public ::testing::Test
{
protected:
    // The profile picture lives in the user's folder of the settings.
    static void SetUpTestSuite() { GetAppConfig()->Init(); }

    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("ProjectPicture", "", false);
        ASSERT_TRUE(folder.createDirectory());
        previousUser = GetAppConfig()->GetUserName();
        GetAppConfig()->SetUserName("picture-test-user");
        ASSERT_TRUE(WriteSolidPng(folder.getChildFile("snapshot.png"), snapshotSize, juce::Colours::red));
        ASSERT_TRUE(WriteSolidPng(folder.getChildFile("icon.png"), iconSize, juce::Colours::blue));
    }
    void TearDown() override
    {
        View::GetProfilePictureFile().deleteFile();
        GetAppConfig()->SetUserName(previousUser);
        folder.deleteRecursively();
    }

    void SetProfilePicture(bool present)
    {
        const auto file = View::GetProfilePictureFile();
        ASSERT_NE(file, juce::File());
        if (present)
            ASSERT_TRUE(WriteSolidPng(file, profileSize, juce::Colours::green));
        else
            file.deleteFile();
    }

    ProjectAttributesRecord Record(bool withSnapshot, bool withIcon) const
    {
        auto* object = new juce::DynamicObject();
        if (withSnapshot)
            object->setProperty("snapshotPath", folder.getChildFile("snapshot.png").getFullPathName());
        object->setProperty("iconPath", folder.getChildFile(withIcon ? "icon.png" : "gone.png").getFullPathName());
        return ProjectAttributesRecord(juce::var(object));
    }

    juce::File folder;
    std::string previousUser;
};

using View::ProjectPicture;

struct PictureCase
{
    const char* name;
    int32_t choice;
    bool withFallback;
    bool profile;
    bool snapshot;
    int expectedSize; // 0: no picture
};

class PictureChoices : public ProjectPictureTest, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(PictureChoices, GiveThePictureOfTheirSource)
{
    const auto& c = GetParam();
    SetProfilePicture(c.profile);
    const auto picture = ProjectPicture(Record(c.snapshot, false), c.choice, c.withFallback);
    EXPECT_EQ(picture.isValid() ? picture.getWidth() : 0, c.expectedSize);
}

INSTANTIATE_TEST_SUITE_P(
    ProjectPicture, PictureChoices,
    ::testing::Values(PictureCase { "SnapshotFile", 1, false, true, true, snapshotSize },
                      PictureCase { "SnapshotMissing", 1, true, true, false, 0 },
                      PictureCase { "Profile", 2, false, true, true, profileSize },
                      PictureCase { "ProfileMissingGivesDefaultPicture", 2, false, false, true, defaultSize },
                      PictureCase { "MissingIconFallsBackToProfile", 3, true, true, true, profileSize },
                      PictureCase { "MissingIconWithoutProfileGivesDefaultPicture", 3, true, false, true, defaultSize },
                      PictureCase { "MissingIconWithoutFallback", 3, false, true, true, 0 },
                      PictureCase { "NoChoiceWithoutFallback", 0, false, true, true, 0 },
                      PictureCase { "NoChoiceWithoutAnyFileGivesDefaultPicture", 0, true, false, false, defaultSize },
                      PictureCase { "LastCoverArt", 170, false, false, false, View::CoverArtSize },
                      PictureCase { "PastTheCoverArt", 171, true, true, true, profileSize },
                      PictureCase { "BeforeTheCoverArt", 99, true, false, true, defaultSize }),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectPictureTest, ProfilePictureFallsBackToTheDefaultDrawing)
{
    // A folder where the picture should be is no picture either.
    SetProfilePicture(false);
    ASSERT_TRUE(View::GetProfilePictureFile().createDirectory());
    const auto picture = View::GetProfilePicture();
    View::GetProfilePictureFile().deleteRecursively();
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getBounds(), juce::Rectangle<int>(0, 0, defaultSize, defaultSize));
    // Drawn on a disc: opaque in the middle, clear in the corners.
    EXPECT_EQ(picture.getPixelAt(100, 100).getAlpha(), 0xff);
    EXPECT_EQ(picture.getPixelAt(2, 2).getAlpha(), 0);

    // Without a user name there is no file at all.
    GetAppConfig()->SetUserName("");
    EXPECT_EQ(View::GetProfilePictureFile(), juce::File());
    EXPECT_EQ(View::GetProfilePicture().getWidth(), defaultSize);
}

TEST_F(ProjectPictureTest, IconFileIsUsedWhenItExists)
{
    SetProfilePicture(true);
    EXPECT_EQ(ProjectPicture(Record(true, true), 3, false).getWidth(), iconSize);
}

TEST_F(ProjectPictureTest, CoverArtIsTheTrackIconNumberedFromOneHundred)
{
    auto* cache = TrackImageCache::getInstance();
    ASSERT_NE(cache, nullptr);
    const auto record = Record(true, true);
    for (const int32_t choice : { 101, 147, 170 })
    {
        const auto icon = cache->GetIcon(choice - 100);
        ASSERT_NE(icon, nullptr) << choice;
        const auto expected = View::RenderCoverArt(*icon);
        const auto picture = ProjectPicture(record, choice, false);
        ASSERT_TRUE(picture.isValid()) << choice;
        // Compare a column through the middle: the icons differ there from number to number.
        for (int y = 0; y < View::CoverArtSize; y += 5)
            ASSERT_EQ(picture.getPixelAt(100, y), expected.getPixelAt(100, y)) << choice << " y " << y;
    }
    // A number without a built-in icon has no picture, even with the fallback.
    for (const int32_t choice : { 100, 162 })
        EXPECT_FALSE(ProjectPicture(record, choice, true).isValid()) << choice;
}

// Four quadrants: magenta, the dark placeholder, the placeholder at half opacity, black.
constexpr char quadrantSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
                               R"(<rect x="0" y="0" width="10" height="10" fill="#ff00ff"/>)"
                               R"(<rect x="10" y="0" width="10" height="10" fill="#123456"/>)"
                               R"(<rect x="0" y="10" width="10" height="10" fill="#123456" fill-opacity="0.5"/>)"
                               R"(<rect x="10" y="10" width="10" height="10" fill="#000000"/></svg>)";

TEST(ProjectCoverArt, DisplayFormTurnsMagentaTransparentAndPlaceholdersSilver)
{
    const auto drawable = TrackImageCache::MakeIcon(quadrantSvg);
    ASSERT_NE(drawable, nullptr);
    const auto shown = View::RenderDisplayCoverArt(*drawable);
    const auto plain = View::RenderCoverArt(*drawable);
    ASSERT_EQ(shown.getBounds(), juce::Rectangle<int>(0, 0, 200, 200));

    struct Quadrant
    {
        int x, y;
        juce::Colour shown, plain;
    };
    const Quadrant quadrants[] = {
        { 50, 50, juce::Colour(0x00000000u), juce::Colour(0xffff00ffu) },
        { 150, 50, juce::Colour(0xffc0c0c0u), juce::Colour(0xff123456u) },
        { 50, 150, juce::Colour(0x80c0c0c0u), juce::Colour(0x80123456u) },
        { 150, 150, juce::Colour(0xffc0c0c0u), juce::Colour(0xff000000u) },
    };
    for (const auto& q : quadrants)
    {
        // Pixels come back premultiplied and unpremultiplied: allow a step of rounding.
        const auto near = [](juce::Colour a, juce::Colour b)
        {
            return std::abs(a.getAlpha() - b.getAlpha()) <= 2
                   && (a.getAlpha() == 0 || (std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3
                                             && std::abs(a.getBlue() - b.getBlue()) <= 3));
        };
        EXPECT_TRUE(near(shown.getPixelAt(q.x, q.y), q.shown)) << q.x << "," << q.y << " " << shown.getPixelAt(q.x, q.y).toDisplayString(true);
        // The cover-art row shows the art as drawn.
        EXPECT_TRUE(near(plain.getPixelAt(q.x, q.y), q.plain)) << q.x << "," << q.y << " " << plain.getPixelAt(q.x, q.y).toDisplayString(true);
    }
}

TEST_F(ProjectPictureTest, ToolbarPictureOutsideTheCoverArtIsTheFallbackPicture)
{
    SetProfilePicture(true);
    const auto record = Record(true, true);
    for (const int32_t choice : { 0, 99, 171 })
        EXPECT_EQ(View::ProjectImageFor(record, choice).getWidth(), profileSize) << choice;
    // A cover-art number without built-in art stays without a picture.
    EXPECT_FALSE(View::ProjectImageFor(record, 100).isValid());
    EXPECT_EQ(View::ProjectImageFor(record, 1).getWidth(), snapshotSize);
    EXPECT_EQ(View::ProjectImageFor(record, 170).getWidth(), View::CoverArtSize);
}
} // namespace pryx::test::project_picture
