// The colour selector as the theme editor and other callers meet it: its layout for each set of
// options, opaque colours without the alpha option, the links between its parts, typed values,
// change messages, and dragging in it with the pointer.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ColourSelector.h"

#include <vector>

namespace pryx::test::colour_selector
{
using pz::View::Components::ColourSelector;

class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter(ColourSelector& s) : selector(s) { selector.addChangeListener(this); }
    ~ChangeCounter() override { selector.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;

private:
    ColourSelector& selector;
};

struct LayoutCase
{
    const char* name;
    int options, width, height;
    juce::Rectangle<int> preview, colourSpace, hue;
    std::vector<juce::Rectangle<int>> sliders; // the visible ones, top to bottom
};

class SelectorLayout : public gui_test::SharedLookAndFeelTest, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(SelectorLayout, SectionsTakeTheirShareOfTheSize)
{
    const auto& c = GetParam();
    ColourSelector selector(c.options);
    selector.setSize(c.width, c.height);

    EXPECT_EQ(selector.GetPreview() ? selector.GetPreview()->getBounds() : juce::Rectangle<int>(), c.preview);
    EXPECT_EQ(selector.GetColourSpace() ? selector.GetColourSpace()->getBounds() : juce::Rectangle<int>(), c.colourSpace);
    EXPECT_EQ(selector.GetHueSelector() ? selector.GetHueSelector()->getBounds() : juce::Rectangle<int>(), c.hue);
    std::vector<juce::Rectangle<int>> shown;
    for (auto index : { ColourSelector::Red, ColourSelector::Green, ColourSelector::Blue, ColourSelector::Alpha,
                        ColourSelector::Saturation, ColourSelector::Brightness })
        if (auto* slider = selector.GetSlider(index); slider != nullptr && slider->isVisible())
            shown.push_back(slider->getBounds());
    EXPECT_EQ(shown, c.sliders);
}

std::vector<juce::Rectangle<int>> Rows(int x, int y, int width, int height, int step, int count)
{
    std::vector<juce::Rectangle<int>> rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back(x, y + i * step, width, height);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    ColourSelector, SelectorLayout,
    testing::Values(
        // The theme editor's: top 38, slider space min(136, 132) = 132 in rows of 22.
        LayoutCase { "EditorSize", 31, 330, 440, { 4, 4, 322, 30 }, { 4, 38, 272, 266 }, { 280, 38, 46, 266 },
                     Rows(66, 304, 238, 20, 22, 6) },
        // No alpha: five rows of 22 (5 x 22 + 4 = 114 under 132); the square grows instead.
        LayoutCase { "NoAlphaFiveRows", 30, 330, 440, { 4, 4, 322, 30 }, { 4, 38, 272, 284 }, { 280, 38, 46, 284 },
                     Rows(66, 322, 238, 20, 22, 5) },
        // Small: top space 0.2 x 100 = 20, slider space 0.3 x 100 = 30, rows of max(6, 5) = 6.
        LayoutCase { "SmallKeepsSixPixelRows", 31, 200, 100, { 4, 4, 192, 12 }, { 4, 20, 162, 46 }, { 170, 20, 26, 46 },
                     Rows(40, 66, 144, 4, 6, 6) },
        LayoutCase { "SlidersAlone", 8 | 1, 330, 440, {}, {}, {}, Rows(66, 4, 238, 20, 22, 6) },
        LayoutCase { "ColourSpaceAlone", 16, 330, 440, {}, { 4, 4, 272, 432 }, { 280, 4, 46, 432 }, {} }),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

class ColourSelectorTest : public gui_test::SharedLookAndFeelTest
{
};

TEST_F(ColourSelectorTest, WithoutTheAlphaOptionEveryColourIsOpaque)
{
    struct Case
    {
        int options;
        juce::uint32 set, expected;
        const char* text;
    };
    const Case cases[] = {
        { 31, 0x80ff0000u, 0x80ff0000u, "80FF0000" },
        { 30, 0x80ff0000u, 0xffff0000u, "FF0000" },
        { 30, 0x00000000u, 0xff000000u, "000000" },
    };
    for (const auto& c : cases)
    {
        ColourSelector selector(c.options);
        selector.SetCurrentColour(juce::Colour(c.set), juce::dontSendNotification);
        EXPECT_EQ(selector.GetCurrentColour().getARGB(), c.expected) << c.options;
        EXPECT_EQ(selector.GetPreviewText(), c.text);
        EXPECT_EQ(selector.GetSlider(ColourSelector::Alpha)->isVisible(), (c.options & 1) != 0);
    }
}

TEST_F(ColourSelectorTest, SlidersFollowTheColourAndMoveIt)
{
    ColourSelector selector(31);
    selector.SetCurrentColour(juce::Colour(0xc0336699u), juce::dontSendNotification);
    const double expected[] = { 0x33, 0x66, 0x99, 0xc0, 170, 153 }; // saturation 0.667, brightness 0.6
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(selector.GetSlider(static_cast<ColourSelector::SliderIndex>(i))->getValue(), expected[i]) << i;

    EXPECT_EQ(selector.GetSlider(ColourSelector::Red)->getTextFromValue(10), "0A");
    selector.GetSlider(ColourSelector::Green)->setValue(0xff, juce::sendNotificationSync);
    EXPECT_EQ(selector.GetCurrentColour().getARGB(), 0xc033ff99u);
}

TEST_F(ColourSelectorTest, BlackKeepsItsHueAndSaturationForWhenItBrightensAgain)
{
    ColourSelector selector(31);
    selector.SetCurrentColour(juce::Colour(0xffff0000u), juce::dontSendNotification);
    auto& brightness = *selector.GetSlider(ColourSelector::Brightness);

    brightness.setValue(0, juce::sendNotificationSync);
    EXPECT_EQ(selector.GetCurrentColour().getARGB(), 0xff000000u);
    selector.SetHue(1.0f / 3.0f);
    EXPECT_EQ(selector.GetCurrentColour().getARGB(), 0xff000000u);

    brightness.setValue(255, juce::sendNotificationSync);
    EXPECT_EQ(selector.GetCurrentColour().getARGB(), 0xff00ff00u);
}

TEST_F(ColourSelectorTest, EachRealChangeSendsOneMessage)
{
    ColourSelector selector(31);
    ChangeCounter counter(selector);
    selector.SetCurrentColour(juce::Colour(0xff123456u));
    selector.SetCurrentColour(juce::Colour(0xff123456u));
    gui_test::Pump();
    EXPECT_EQ(counter.changes, 1);

    selector.SetHue(selector.GetHue()); // the same hue
    selector.SetSaturationAndBrightness(-1.0f, 2.0f); // clamped to (0, 1)
    selector.SetSaturationAndBrightness(0.0f, 1.0f);
    gui_test::Pump();
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(selector.GetCurrentColour().getARGB(), 0xffffffffu);

    selector.SetCurrentColour(juce::Colour(0xff654321u), juce::dontSendNotification);
    gui_test::Pump();
    EXPECT_EQ(counter.changes, 2);
}

TEST_F(ColourSelectorTest, APendingMessageArrivesBeforeTheSelectorGoes)
{
    int changes = 0;
    struct Listener : juce::ChangeListener
    {
        int& count;
        explicit Listener(int& c) : count(c) {}
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    } listener(changes);
    {
        ColourSelector selector(31);
        selector.addChangeListener(&listener);
        selector.SetCurrentColour(juce::Colour(0xff00ff00u));
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(ColourSelectorTest, TypedHexTextBecomesTheColour)
{
    struct Case
    {
        int options;
        const char* typed;
        juce::uint32 expected;
    };
    // The editor refuses what is not hex and stops at 6 or 8 digits.
    const Case cases[] = {
        { 31, "80ff00ff", 0x80ff00ffu },
        { 31, "80ff00ff99", 0x80ff00ffu },
        { 30, "00ff00", 0xff00ff00u },
        { 30, "zz12gg34x56", 0xff123456u },
    };
    for (const auto& c : cases)
    {
        ColourSelector selector(c.options);
        selector.setSize(330, 440);
        auto* label = dynamic_cast<juce::Label*>(selector.GetPreview()->getChildComponent(0));
        ASSERT_NE(label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insertTextAtCaret(c.typed);
        label->hideEditor(false);
        EXPECT_EQ(selector.GetCurrentColour().getARGB(), c.expected) << c.typed;
    }
}

TEST_F(ColourSelectorTest, DraggingPicksSaturationBrightnessAndHue)
{
    auto window = gui_test::MakeTopLevel({ 40, 40, 330, 440 });
    ColourSelector selector(31);
    selector.setBounds(0, 0, 330, 440);
    window->addAndMakeVisible(selector);
    gui_test::ShowOnDesktop(*window);
    selector.SetCurrentColour(juce::Colour(0xffff0000u), juce::dontSendNotification);
    ChangeCounter counter(selector);
    gui_test::Pointer pointer(*window);

    // Top right of the square: full saturation and brightness; half way down: half brightness.
    const auto space = selector.GetColourSpace()->getBounds();
    pointer.Down({ static_cast<float>(space.getRight() - 7), static_cast<float>(space.getY() + 7) });
    pointer.Drag({ static_cast<float>(space.getRight() - 7), static_cast<float>(space.getCentreY()) });
    pointer.Up({ static_cast<float>(space.getRight() - 7), static_cast<float>(space.getCentreY()) });
    EXPECT_NEAR(selector.GetBrightness(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(selector.GetSaturation(), 1.0f);
    EXPECT_TRUE(gui_test::CountsAs(selector.GetCurrentColour(), juce::Colour(0xff800000u), 1));
    gui_test::Pump();
    EXPECT_EQ(counter.changes, 1); // several drag steps, one coalesced message

    // A third of the way down the hue strip is green.
    const auto hue = selector.GetHueSelector()->getBounds();
    const float third = static_cast<float>(hue.getY() + 7) + (hue.getHeight() - 14) / 3.0f;
    pointer.Click({ static_cast<float>(hue.getCentreX()), third });
    EXPECT_NEAR(selector.GetHue(), 1.0f / 3.0f, 0.01f);
    EXPECT_TRUE(gui_test::CountsAs(selector.GetCurrentColour(), juce::Colour(0xff008000u), 3));
    gui_test::Pump();
    EXPECT_EQ(counter.changes, 2);

    lookAndFeel.setColour(ColourSelector::BackgroundColourId, juce::Colour(0xff292929u));
    lookAndFeel.setColour(ColourSelector::LabelTextColourId, juce::Colour(0xffbdbdbdu));
    const auto image = selector.createComponentSnapshot(selector.getLocalBounds(), true, 1.0f);
    gui_test::WritePng(image, juce::File("/tmp/pryx-colour-selector.png"));
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(2, 200), juce::Colour(0xff292929u)));
    // The square's top-right shows the current hue at full saturation and brightness.
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(space.getRight() - 9, space.getY() + 9), juce::Colour(0xff00ff00u), 16));
}
} // namespace pryx::test::colour_selector
