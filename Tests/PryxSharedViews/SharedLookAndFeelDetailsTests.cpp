// Smaller pieces of the shared look and feel: speech bubbles, the text caret, popup-menu item
// extras, the silenced alert beep and scroll bars that hide their drawing.
#include "GuiTestSupport.h"

#include <cmath>
#include <memory>

namespace pryx::test::shared_look_and_feel_details
{
using namespace pz::View::Presentation;

template <typename Painter>
juce::Image Paint(int width, int height, Painter&& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

bool CountsAs(juce::Colour pixel, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return near(pixel.getRed(), expected.getRed()) && near(pixel.getGreen(), expected.getGreen())
           && near(pixel.getBlue(), expected.getBlue()) && near(pixel.getAlpha(), expected.getAlpha());
}

void WritePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// A bubble with a fixed content size and one line of text.
class TextBubble : public juce::BubbleComponent
{
public:
    explicit TextBubble(juce::String textToShow) : text(std::move(textToShow)) {}

    void getContentSize(int& width, int& height) override
    {
        width = 150;
        height = 24;
    }
    void paintContent(juce::Graphics& g, int width, int height) override
    {
        g.setColour(juce::Colours::white);
        g.setFont(GetLookAndFeel().GetDefaultFont());
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
    }

private:
    juce::String text;
};

using Details = gui_test::SharedLookAndFeelTest;

TEST_F(Details, ABubbleHasSquareCornersAndAnArrowToItsTip)
{
    const juce::Colour fill(0xffff0000u), outline(0xff0000ffu);
    TextBubble bubble("");
    bubble.setColour(juce::BubbleComponent::backgroundColourId, fill);
    bubble.setColour(juce::BubbleComponent::outlineColourId, outline);
    const juce::Rectangle<float> body(20.0f, 20.0f, 80.0f, 40.0f);

    struct Case
    {
        const char* name;
        juce::Point<float> tip;
        juce::Point<int> onArrow, besideArrow;
    };
    // The arrow's base is min(15, 0.2 x 80, 0.2 x 40) = 8 on either side of the tip's line.
    const Case cases[] = {
        { "above", { 60.0f, 5.0f }, { 60, 12 }, { 48, 12 } },
        { "below", { 60.0f, 75.0f }, { 60, 68 }, { 72, 68 } },
        { "left", { 5.0f, 40.0f }, { 12, 40 }, { 12, 28 } },
        { "right", { 115.0f, 40.0f }, { 108, 40 }, { 108, 52 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = Paint(120, 80, [&](juce::Graphics& g) { lookAndFeel.drawBubble(g, bubble, c.tip, body); });
        EXPECT_TRUE(CountsAs(image.getPixelAt(60, 40), fill));
        // Square corners: the body's corner pixel is outline, the one inside it already fill.
        EXPECT_TRUE(CountsAs(image.getPixelAt(20, 20), outline, 40)) << image.getPixelAt(20, 20).toDisplayString(true);
        EXPECT_TRUE(CountsAs(image.getPixelAt(21, 21), fill));
        EXPECT_TRUE(CountsAs(image.getPixelAt(98, 58), fill));
        EXPECT_TRUE(CountsAs(image.getPixelAt(c.onArrow.x, c.onArrow.y), fill));
        EXPECT_TRUE(image.getPixelAt(c.besideArrow.x, c.besideArrow.y).isTransparent());
    }

    // An empty body leaves only the tip's pixel to draw in.
    const auto empty = Paint(120, 80, [&](juce::Graphics& g) {
        lookAndFeel.drawBubble(g, bubble, { 60.0f, 40.0f }, { 60.0f, 40.0f, 0.0f, 0.0f });
    });
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            if (std::abs(x - 60) > 2 || std::abs(y - 40) > 2)
            {
                ASSERT_TRUE(empty.getPixelAt(x, y).isTransparent()) << x << "," << y;
            }
        }
}
} // namespace pryx::test::shared_look_and_feel_details
