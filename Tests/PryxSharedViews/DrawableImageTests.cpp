// The drawable image: fitting, inset and rounded clip, recolouring, themed icons, and the visible
// area the debug outline uses.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/DrawableImage.h"

namespace pryx::test::drawable_image
{
using pz::View::Components::DrawableImage;
using namespace pz::View::Presentation;

const juce::Colour red(0xffff0000u);

std::unique_ptr<juce::DrawablePath> Square(float side, juce::Colour colour)
{
    auto path = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle(0.0f, 0.0f, side, side);
    path->setPath(p);
    path->setFill(colour);
    return path;
}

juce::Image Snapshot(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

bool Painted(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha() > 0;
}

TEST(DrawableImagePaint, PlacementZeroFitsProportionallyAndCentres)
{
    DrawableImage image(Square(10.0f, red));
    image.setSize(40, 20);
    const auto snapshot = Snapshot(image);
    EXPECT_FALSE(Painted(snapshot, 9, 10));
    EXPECT_EQ(snapshot.getPixelAt(10, 0), red);
    EXPECT_EQ(snapshot.getPixelAt(29, 19), red);
    EXPECT_FALSE(Painted(snapshot, 30, 10));
}

TEST(DrawableImagePaint, InsetAndCornerRadiusClipThePicture)
{
    DrawableImage image(Square(10.0f, red));
    image.SetPlacement(juce::RectanglePlacement::stretchToFit);
    image.SetDefaultInset();
    image.SetCornerRadius(6.0f);
    image.setSize(40, 40);
    const auto snapshot = Snapshot(image);
    EXPECT_FALSE(Painted(snapshot, 3, 20));
    EXPECT_FALSE(Painted(snapshot, 36, 20));
    EXPECT_FALSE(Painted(snapshot, 4, 4)); // cut off by the rounded corner
    EXPECT_EQ(snapshot.getPixelAt(20, 4), red);
    EXPECT_EQ(snapshot.getPixelAt(4, 20), red);
    EXPECT_EQ(snapshot.getPixelAt(35, 35 - 6), red);
}

TEST(DrawableImagePaint, NothingWithoutADrawableOrRoomInsideTheInset)
{
    DrawableImage empty;
    empty.setSize(20, 20);
    auto snapshot = Snapshot(empty);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_FALSE(Painted(snapshot, x, y));

    DrawableImage small(Square(10.0f, red));
    small.SetDefaultInset();
    small.setSize(7, 20);
    snapshot = Snapshot(small);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_FALSE(Painted(snapshot, x, y)) << x << "," << y;
}

TEST(DrawableImageColour, FillColourReplacesOnlyOpaqueSolidDirectChildren)
{
    auto composite = std::make_unique<juce::DrawableComposite>();
    composite->addAndMakeVisible(Square(4.0f, juce::Colours::black).release());
    composite->addAndMakeVisible(Square(4.0f, juce::Colour(0x80123456u)).release());
    auto group = std::make_unique<juce::DrawableComposite>();
    group->addAndMakeVisible(Square(4.0f, juce::Colours::black).release());
    composite->addAndMakeVisible(group.release());
    DrawableImage image(std::move(composite));

    image.SetFillColour(red);
    const auto& children = image.GetDrawable()->getChildren();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(dynamic_cast<juce::DrawableShape*>(children[0])->getFill().colour, red);
    EXPECT_EQ(dynamic_cast<juce::DrawableShape*>(children[1])->getFill().colour, juce::Colour(0x80123456u));
    auto* nested = dynamic_cast<juce::DrawableShape*>(children[2]->getChildren()[0]);
    EXPECT_EQ(nested->getFill().colour, juce::Colours::black);
}

TEST(DrawableImageColour, SetDrawableByReferenceKeepsItsOwnCopy)
{
    auto original = Square(10.0f, red);
    DrawableImage image;
    image.SetDrawable(*original);
    original->setFill(juce::Colours::blue);
    ASSERT_NE(image.GetDrawable(), nullptr);
    EXPECT_EQ(dynamic_cast<juce::DrawableShape*>(image.GetDrawable())->getFill().colour, red);

    image.setBounds(5, 6, 30, 20);
    EXPECT_EQ(image.getDrawableBounds(), juce::Rectangle<float>(0, 0, 30, 20));
    EXPECT_EQ(image.getOutlineAsPath().getBounds(), juce::Rectangle<float>(0, 0, 10, 10));
    EXPECT_NE(image.createCopy(), nullptr);
}

TEST(DrawableImageColour, BitmapsBecomeImageDrawables)
{
    juce::Image bitmap(juce::Image::ARGB, 4, 4, true);
    bitmap.clear(bitmap.getBounds(), red);
    DrawableImage image;
    image.CreateDrawableImage(bitmap);
    image.setSize(8, 8);
    EXPECT_NE(dynamic_cast<juce::DrawableImage*>(image.GetDrawable()), nullptr);
    EXPECT_EQ(Snapshot(image).getPixelAt(4, 4), red);
}

// An icon drawn in the placeholder colours: main shape black, second colour 0xff123456.
const char iconSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="0" y="0" width="16" height="16" fill="none"/>
<rect x="2" y="2" width="12" height="6" fill="#000000"/>
<rect x="2" y="9" width="12" height="5" fill="#123456"/>
</svg>)";

class ThemedIcons : public gui_test::SharedLookAndFeelTest
{
protected:
    void SetUp() override
    {
        gui_test::SharedLookAndFeelTest::SetUp();
        lookAndFeel.ApplyTheme(); // the default theme's colours, icon colour included
    }
};

TEST_F(ThemedIcons, SvgTextIsTintedWithTheThemeIconColour)
{
    const auto iconColour = FindThemeColour(lookAndFeel, 2021);
    ASSERT_TRUE(iconColour.isOpaque()) << iconColour.toString();
    DrawableImage image(iconSvg, sizeof(iconSvg) - 1);
    ASSERT_NE(image.GetDrawable(), nullptr);
    EXPECT_EQ(GetCurrentColour(*image.GetDrawable()), iconColour);

    image.setSize(16, 16);
    auto snapshot = Snapshot(image);
    EXPECT_EQ(snapshot.getPixelAt(8, 4), iconColour);
    EXPECT_EQ(snapshot.getPixelAt(8, 11), juce::Colour(0xff123456u));

    // The image has its own copy: recolouring it leaves the cached picture alone.
    image.SetFillColour(red);
    snapshot = Snapshot(image);
    EXPECT_EQ(snapshot.getPixelAt(8, 4), red);
    EXPECT_EQ(snapshot.getPixelAt(8, 11), red);
    DrawableImage again(iconSvg, sizeof(iconSvg) - 1);
    again.setSize(16, 16);
    EXPECT_EQ(Snapshot(again).getPixelAt(8, 4), iconColour);
}

TEST(VisibleArea, ParentsClipAndOpaqueSiblingsInFrontCover)
{
    juce::Component parent, child, front, behind, hidden, clear;
    parent.setBounds(0, 0, 100, 100);
    parent.addChildComponent(behind);
    parent.addChildComponent(child);
    parent.addChildComponent(front);
    parent.addChildComponent(hidden);
    parent.addChildComponent(clear);
    for (auto* c : { &child, &front, &behind, &clear })
        c->setVisible(true);
    child.setBounds(40, 40, 100, 100);
    EXPECT_EQ(pz::View::Components::GetVisibleArea(child), juce::Rectangle<int>(0, 0, 60, 60));

    behind.setOpaque(true);
    behind.setBounds(0, 0, 100, 100);
    hidden.setOpaque(true);
    hidden.setBounds(0, 0, 100, 100);
    clear.setBounds(0, 0, 100, 100);
    front.setOpaque(true);
    front.setBounds(40, 40, 30, 60); // covers the left half of what shows
    EXPECT_EQ(pz::View::Components::GetVisibleArea(child), juce::Rectangle<int>(30, 0, 30, 60));

    front.setBounds(0, 0, 100, 100);
    EXPECT_TRUE(pz::View::Components::GetVisibleArea(child).isEmpty());
}
} // namespace pryx::test::drawable_image
