// Editing-tool cursors: hot spots of the built-in pictures and the per-look-and-feel cache.
#include "GuiTestSupport.h"

#include "PryxShared/View/Presentation/Cursors.h"
#include "PryxShared/View/Presentation/ImageCache.h"

namespace pryx::test::cursors
{
using namespace pz::View::Presentation;

TEST(Cursors, HotSpotsSitOnTheToolTipsLensAndCentre)
{
    struct Case
    {
        int32_t kind;
        juce::Point<int> at32;
        juce::Point<int> at50x40;
    };
    const Case cases[] = {
        { Pencil, { 2, 31 }, { 4, 39 } },      { Brush, { 2, 31 }, { 4, 39 } },
        { Eraser, { 2, 31 }, { 4, 39 } },      { Zoom, { 12, 12 }, { 20, 16 } },
        { LinePointer, { 16, 16 }, { 25, 20 } }, { Scissors, { 16, 16 }, { 25, 20 } },
        { Hand, { 16, 16 }, { 25, 20 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Cursors::GetHotSpot(c.kind, 32, 32), c.at32) << c.kind;
        EXPECT_EQ(Cursors::GetHotSpot(c.kind, 50, 40), c.at50x40) << c.kind;
        // Every picture is a drawing the image cache can read, within 32 x 32 give or take a stroke.
        const auto picture = Cursors::GetPicture(c.kind);
        auto drawable = ImageCache::GetSvgImage(picture.data(), picture.size());
        ASSERT_NE(drawable, nullptr) << c.kind;
        EXPECT_TRUE(juce::Rectangle<float>(-1.0f, -1.0f, 34.0f, 34.0f).contains(drawable->getDrawableBounds())) << c.kind;
    }
    EXPECT_TRUE(Cursors::GetPicture(0).empty());
    EXPECT_TRUE(Cursors::GetPicture(5).empty());
}

using CursorCache = gui_test::SharedLookAndFeelTest;

TEST_F(CursorCache, ACursorIsMadeOnceAndHandedOutByReference)
{
    const auto picture = Cursors::GetPicture(Zoom);
    const auto& first = lookAndFeel.GetCursor(Zoom);
    const auto requests = ImageCache::getInstance()->GetRequestCount(picture.data());
    const auto& second = lookAndFeel.GetCursor(Zoom);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(ImageCache::getInstance()->GetRequestCount(picture.data()), requests);

    // Kinds without a picture give the normal arrow, cached like the others.
    for (const int32_t kind : { 0, 5, 42 })
    {
        EXPECT_FALSE(lookAndFeel.HasCachedCursor(kind));
        EXPECT_EQ(lookAndFeel.GetCursor(kind), juce::MouseCursor(juce::MouseCursor::NormalCursor)) << kind;
        EXPECT_TRUE(lookAndFeel.HasCachedCursor(kind));
    }
    EXPECT_NE(lookAndFeel.GetCursor(Hand), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}
} // namespace pryx::test::cursors
