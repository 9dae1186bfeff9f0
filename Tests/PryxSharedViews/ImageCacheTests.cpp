// The image cache: one parse per picture address, recoloured copies per caller, and the purge of
// pictures asked for only once.
#include "PryxShared/View/Presentation/ImageCache.h"

#include <gtest/gtest.h>

namespace pryx::test::image_cache
{
using pz::View::Presentation::ImageCache;
using pz::View::Presentation::OptionalColour;

// Four 4-pixel columns in the placeholder colours: main, second, half-transparent second, third.
#define PRYX_TEST_ICON_SVG                                                                                       \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"               \
    "<rect x=\"0\" y=\"0\" width=\"4\" height=\"16\" fill=\"#000000\"/>"                                         \
    "<rect x=\"4\" y=\"0\" width=\"4\" height=\"16\" fill=\"#123456\"/>"                                         \
    "<rect x=\"8\" y=\"0\" width=\"4\" height=\"16\" fill=\"#123456\" fill-opacity=\"0.50196\"/>"               \
    "<rect x=\"12\" y=\"0\" width=\"4\" height=\"16\" fill=\"#234567\"/></svg>"

juce::Image Render(juce::Drawable& drawable)
{
    juce::Image image(juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    drawable.drawAt(g, 0.0f, 0.0f, 1.0f);
    return image;
}

uint32_t Column(const juce::Image& image, int column)
{
    return image.getPixelAt(column * 4 + 2, 8).getARGB();
}

struct RecolourCase
{
    const char* name;
    OptionalColour primary, secondary, tertiary;
    uint32_t expected[4];
};

class ImageCacheRecolour : public testing::TestWithParam<RecolourCase>
{
};

TEST_P(ImageCacheRecolour, ReplacesOnlyTheGivenPlaceholders)
{
    static const char svg[] = PRYX_TEST_ICON_SVG;
    const auto& c = GetParam();
    const auto drawable = ImageCache::GetSvgImage(svg, sizeof(svg) - 1, c.primary, c.secondary, c.tertiary);
    ASSERT_NE(drawable, nullptr);
    const auto image = Render(*drawable);
    for (int column = 0; column < 4; ++column)
    {
        // Premultiplied storage rounds the half-transparent column by a step.
        const auto got = juce::Colour(Column(image, column));
        const auto want = juce::Colour(c.expected[column]);
        EXPECT_NEAR(got.getAlpha(), want.getAlpha(), 1) << c.name << " column " << column;
        EXPECT_NEAR(got.getRed(), want.getRed(), 2) << c.name << " column " << column;
        EXPECT_NEAR(got.getGreen(), want.getGreen(), 2) << c.name << " column " << column;
        EXPECT_NEAR(got.getBlue(), want.getBlue(), 2) << c.name << " column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ImageCacheRecolour,
    testing::Values(
        RecolourCase { "none", {}, {}, {}, { 0xff000000, 0xff123456, 0x80123456, 0xff234567 } },
        RecolourCase { "primary", juce::Colour(0xffff0000), {}, {}, { 0xffff0000, 0xff123456, 0x80123456, 0xff234567 } },
        RecolourCase { "primaryBlack", juce::Colour(0xff000000), {}, {}, { 0xff000000, 0xff123456, 0x80123456, 0xff234567 } },
        RecolourCase { "secondary", {}, juce::Colour(0xff00ff00), {}, { 0xff000000, 0xff00ff00, 0x8000ff00, 0xff234567 } },
        RecolourCase { "all", juce::Colour(0xff0000ff), juce::Colour(0xffffff00), juce::Colour(0xffff00ff),
                       { 0xff0000ff, 0xffffff00, 0x80ffff00, 0xffff00ff } }),
    [](const testing::TestParamInfo<RecolourCase>& info) { return std::string(info.param.name); });

TEST(ImageCache, ParsesOncePerAddressAndPurgesPicturesAskedForOnce)
{
    static const char once[] = PRYX_TEST_ICON_SVG;
    static const char twice[] = PRYX_TEST_ICON_SVG;
    auto& cache = *ImageCache::getInstance();
    const auto decodes = cache.GetDecodeCount();

    ASSERT_NE(cache.GetDrawable(twice, sizeof(twice) - 1, {}, {}, {}), nullptr);
    ASSERT_NE(cache.GetDrawable(twice, 3, {}, {}, {}), nullptr) << "the length of a later request is not looked at";
    EXPECT_EQ(cache.GetRequestCount(twice), 2u);
    EXPECT_EQ(cache.GetDecodeCount(), decodes + 1);

    // Same content at another address is another entry.
    ASSERT_NE(cache.GetDrawable(once, sizeof(once) - 1, {}, {}, {}), nullptr);
    EXPECT_EQ(cache.GetDecodeCount(), decodes + 2);
    EXPECT_EQ(cache.GetRequestCount(once), 1u);

    cache.Purge();
    EXPECT_EQ(cache.GetRequestCount(once), 0u);
    EXPECT_EQ(cache.GetRequestCount(twice), 2u);
    cache.Purge();
    EXPECT_EQ(cache.GetRequestCount(twice), 2u);

    ASSERT_NE(cache.GetDrawable(once, sizeof(once) - 1, {}, {}, {}), nullptr);
    EXPECT_EQ(cache.GetRequestCount(once), 1u);
    EXPECT_EQ(cache.GetDecodeCount(), decodes + 3);
}

TEST(ImageCache, DataThatIsNoPictureStaysAnEmptyEntry)
{
    static const char text[] = "<html><body>not a picture</body></html>";
    static const char tiny[] = "abc";
    auto& cache = *ImageCache::getInstance();
    const auto decodes = cache.GetDecodeCount();
    EXPECT_EQ(cache.GetDrawable(text, sizeof(text) - 1, {}, {}, {}), nullptr);
    EXPECT_EQ(cache.GetDrawable(text, sizeof(text) - 1, {}, {}, {}), nullptr);
    EXPECT_EQ(cache.GetRequestCount(text), 2u);
    EXPECT_EQ(cache.GetDecodeCount(), decodes + 1);
    EXPECT_EQ(cache.GetDrawable(tiny, 3, {}, {}, {}), nullptr);
    EXPECT_EQ(cache.GetDrawable(nullptr, 0, {}, {}, {}), nullptr);
}

TEST(ImageCache, EncodedBitmapBecomesAnImageDrawable)
{
    juce::Image picture(juce::Image::ARGB, 4, 4, true);
    picture.setPixelAt(1, 1, juce::Colour(0xff336699));
    juce::MemoryOutputStream png;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, png));
    const auto block = png.getMemoryBlock();

    const auto drawable = ImageCache::GetSvgImage(block.getData(), block.getSize());
    auto* image = dynamic_cast<juce::DrawableImage*>(drawable.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImage().getPixelAt(1, 1).getARGB(), 0xff336699u);
}

TEST(ImageCache, CallersNeverShareOrChangeTheCachedPicture)
{
    static const char svg[] = PRYX_TEST_ICON_SVG;
    const auto red = juce::Colour(0xffff0000);
    const auto first = ImageCache::GetSvgImage(svg, sizeof(svg) - 1, red);
    const auto second = ImageCache::GetSvgImage(svg, sizeof(svg) - 1, red);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);

    // A recoloured copy records its colour, so recolouring it again replaces that colour.
    pz::View::Presentation::SetCurrentColour(*first, juce::Colour(0xff00ff00));
    EXPECT_EQ(Column(Render(*first), 0), 0xff00ff00u);
    EXPECT_EQ(Column(Render(*second), 0), 0xffff0000u);
    EXPECT_EQ(Column(Render(*ImageCache::GetSvgImage(svg, sizeof(svg) - 1)), 0), 0xff000000u);

    auto owned = ImageCache::GetImage(svg, sizeof(svg) - 1, red);
    ASSERT_NE(owned, nullptr);
    pz::View::Presentation::SetCurrentColour(*owned, juce::Colour(0xff0000ff));
    EXPECT_EQ(Column(Render(*owned), 0), 0xff0000ffu);
    EXPECT_EQ(Column(Render(*ImageCache::GetSvgImage(svg, sizeof(svg) - 1, red)), 0), 0xffff0000u);
}
#undef PRYX_TEST_ICON_SVG
} // namespace pryx::test::image_cache
