// Sliders bound to real engine parameters: binding, edits with every notification route, echoes
// that are not sent back, foreign notifications, typed values, drag gestures, and the segmented
// slider's segments, clicks and drawing. Writes /tmp/pryx-parameter-sliders.png.
#include "View/Widgets/ParameterListener.h"
#include "View/Widgets/PryxSlider.h"
#include "View/Widgets/SegmentedSlider.h"

#include "Engine/Source/ProcessorParameter.h"
#include "PryxShared/View/Presentation/ResolveColour.h"
#include "PryxSharedViews/GuiTestSupport.h"
#include "View/Presentation/PryxLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pryx::test::parameter_slider
{
using View::ParameterListener;
using View::PryxSlider;
using View::SegmentedSlider;

constexpr int PlainType = 3;
constexpr int GainType = 0;

std::shared_ptr<ProcessorParameterDouble> MakeParameter(double minimum, double maximum, double defaultValue, double step,
                                                        int type = PlainType, const juce::String& display = "Level",
                                                        const juce::String& scale = "lin")
{
    ProcessorParameterInfo info("Level", minimum, maximum, defaultValue, step, "", scale, 0, 0);
    return std::make_shared<ProcessorParameterDouble>(UPID(1, type, -1, 2, "level", display), info);
}

// Which notification routes a change reached: the sync route at once, the audio-thread route
// when dispatched.
struct SyncCount : IProcessorParameter::SyncListener
{
    void onParameterValueChanged(const UPID&, double) override { ++calls; }
    int calls = 0;
};

struct AudioCount : IProcessorParameter::AudioThreadListener
{
    void onParameterValueChanged(const UPID&, double) override { ++calls; }
    int calls = 0;
};

struct Routes
{
    explicit Routes(IProcessorParameter& p) : parameter(p)
    {
        parameter.addSyncListener(&sync);
        parameter.addAudioThreadListener(&audio);
    }
    ~Routes()
    {
        parameter.removeSyncListener(&sync);
        parameter.removeAudioThreadListener(&audio);
    }
    bool AudioThreadPending()
    {
        const int before = audio.calls;
        parameter.dispatchAudioThread();
        return audio.calls != before;
    }

    IProcessorParameter& parameter;
    SyncCount sync;
    AudioCount audio;
};

class SliderTest : public gui_test::InstalledLookAndFeelTest<View::Presentation::PryxLookAndFeel>
{
};

TEST_F(SliderTest, BindsToThePositionRangeAndDefault)
{
    struct Case
    {
        int type;
        double interval;
    };
    for (const auto& c : { Case { GainType, 0.00001 }, Case { PlainType, 0.001 } })
    {
        SCOPED_TRACE(c.type);
        auto parameter = MakeParameter(0.0, 2.0, 1.5, 0.0, c.type);
        parameter->setValue(0.5, IProcessorParameter::NotifyNone);
        PryxSlider slider;
        slider.SetParameter(parameter);

        EXPECT_EQ(slider.getMinimum(), 0.0);
        EXPECT_EQ(slider.getMaximum(), 1.0);
        EXPECT_DOUBLE_EQ(slider.getInterval(), c.interval);
        EXPECT_NEAR(slider.getValue(), parameter->getNormalizedValue(), c.interval);
        EXPECT_NEAR(slider.GetDefaultValue(), parameter->valueToNormalized(1.5), 1e-9);
        EXPECT_TRUE(slider.IsListeningTo(parameter->getUPID()));
        // Binding alone never edits the parameter.
        EXPECT_EQ(parameter->getValue(), 0.5);
    }
}

TEST_F(SliderTest, UserChangesReachEveryRouteAndEchoesAreNotSentBack)
{
    auto parameter = MakeParameter(0.0, 4.0, 0.0, 0.0);
    Routes routes(*parameter);
    PryxSlider slider;
    slider.SetParameter(parameter);

    slider.setValue(0.25, juce::sendNotificationSync);
    EXPECT_NEAR(parameter->getValue(), 1.0, 1e-6);
    EXPECT_EQ(routes.sync.calls, 1);
    EXPECT_TRUE(routes.AudioThreadPending());
    EXPECT_TRUE(parameter->dispatchAsync());

    // A change made elsewhere moves the slider on the asynchronous route and goes nowhere else.
    parameter->setValue(3.0, IProcessorParameter::NotifyAsync);
    ASSERT_TRUE(parameter->dispatchAsync());
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.75);
    EXPECT_EQ(routes.sync.calls, 1);
    EXPECT_FALSE(routes.AudioThreadPending());
    EXPECT_FALSE(parameter->dispatchAsync());
}

TEST_F(SliderTest, NotificationsOfOtherParametersNeverMoveIt)
{
    auto bound = MakeParameter(0.0, 1.0, 0.0, 0.0, PlainType, "Level");
    PryxSlider slider;
    slider.SetParameter(bound);
    slider.setValue(0.5, juce::sendNotificationSync);

    // Another id, and the same numbers and key under another display text.
    const std::vector<std::shared_ptr<ProcessorParameterDouble>> others {
        MakeParameter(0.0, 1.0, 0.0, 0.0, PlainType + 1, "Level"),
        MakeParameter(0.0, 1.0, 0.0, 0.0, PlainType, "Level 2"),
    };
    for (const auto& other : others)
    {
        SCOPED_TRACE(other->getUPID().displayText);
        slider.StartListening(other);
        other->setValue(0.9, IProcessorParameter::NotifyAll);
        ASSERT_TRUE(other->dispatchAsync());
        EXPECT_DOUBLE_EQ(slider.getValue(), 0.5);
        EXPECT_NEAR(bound->getValue(), 0.5, 1e-6);
    }
}

TEST_F(SliderTest, RebindingDetachesTheOldParameter)
{
    auto first = MakeParameter(0.0, 1.0, 0.0, 0.0, PlainType, "First");
    auto second = MakeParameter(0.0, 1.0, 0.0, 0.0, PlainType, "Second");
    PryxSlider slider;
    slider.SetParameter(first);
    slider.SetParameter(second);
    EXPECT_FALSE(slider.IsListeningTo(first->getUPID()));

    first->setValue(0.8, IProcessorParameter::NotifyAll);
    first->dispatchAsync();
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.0);
    slider.setValue(0.3, juce::sendNotificationSync);
    EXPECT_NEAR(first->getValue(), 0.8, 1e-6);
    EXPECT_NEAR(second->getValue(), 0.3, 1e-6);

    // Unbound: user changes go nowhere and the text is the plain number.
    slider.SetParameter(nullptr);
    EXPECT_FALSE(slider.IsListeningTo(second->getUPID()));
    slider.setValue(0.6, juce::sendNotificationSync);
    EXPECT_NEAR(second->getValue(), 0.3, 1e-6);
    EXPECT_EQ(slider.getTextFromValue(0.25), "0.2");
}

TEST_F(SliderTest, TypedValuesTheParameterCannotReadChangeNothing)
{
    struct Case
    {
        const char* typed;
        double plain;
    };
    for (const auto& c : { Case { "3", 3.0 }, Case { "9", 4.0 }, Case { "abc", 1.0 }, Case { "", 1.0 } })
    {
        SCOPED_TRACE(c.typed);
        auto parameter = MakeParameter(0.0, 4.0, 0.0, 0.0);
        parameter->setValue(1.0, IProcessorParameter::NotifyNone);
        PryxSlider slider;
        slider.SetParameter(parameter);
        slider.GetEditor().setText(c.typed, false);
        slider.GetEditor().setVisible(true);
        slider.textEditorReturnKeyPressed(slider.GetEditor());

        EXPECT_NEAR(parameter->getValue(), c.plain, 1e-6);
        EXPECT_DOUBLE_EQ(slider.getValue(), c.plain / 4.0);
        EXPECT_FALSE(slider.IsEditorShown());
    }
}

TEST_F(SliderTest, TextComesFromTheParameterAfterTheLabel)
{
    auto gain = MakeParameter(0.0, 2.0, 1.0, 0.0, GainType);
    PryxSlider slider;
    slider.SetParameter(gain);
    EXPECT_EQ(slider.getTextFromValue(gain->valueToNormalized(1.0)), "0.0");
    slider.SetValueLabel("Gain");
    EXPECT_EQ(slider.getTextFromValue(0.0), "Gain: -inf");
    slider.textFromValueFunction = [](double) { return juce::String("own"); };
    EXPECT_EQ(slider.getTextFromValue(0.0), "own");
}

// Real pointer events on sliders in a window.
class SliderWindowTest : public SliderTest
{
protected:
    void SetUp() override
    {
        SliderTest::SetUp();
        window = gui_test::MakeTopLevel({ 10, 10, 220, 60 });
        gui_test::ShowOnDesktop(*window);
    }
    void TearDown() override
    {
        window.reset();
        SliderTest::TearDown();
    }

    std::unique_ptr<juce::Component> window;
};

TEST_F(SliderWindowTest, DragsBracketAnEditGesture)
{
    auto parameter = MakeParameter(0.0, 1.0, 0.0, 0.0);
    PryxSlider slider;
    slider.SetParameter(parameter);
    slider.setBounds(10, 10, 200, 20);
    window->addAndMakeVisible(slider);
    gui_test::Pointer pointer(*window);

    pointer.Move({ 20.0f, 20.0f });
    pointer.Down({ 20.0f, 20.0f });
    EXPECT_TRUE(parameter->isEditing());
    pointer.Drag({ 120.0f, 20.0f });
    EXPECT_TRUE(parameter->isEditing());
    EXPECT_GT(parameter->getValue(), 0.0);
    pointer.Up({ 120.0f, 20.0f });
    // Ended, but only after the parameter's grace time.
    EXPECT_TRUE(parameter->isFinishPending());
    EXPECT_NEAR(parameter->getNormalizedValue(), slider.getValue(), 1e-6);
}

struct SegmentCase
{
    const char* name;
    double maximum, step;
    SegmentedSlider::ValueType valueType;
    double value;
    int count;
    std::vector<bool> lit;
    // A click at this share of the width, and the value it selects.
    float clickShare;
    double clicked;
    int type = PlainType;
    const char* scale = "lin";
};

class SegmentedSliderCases : public SliderWindowTest, public ::testing::WithParamInterface<SegmentCase>
{
};

TEST_P(SegmentedSliderCases, SegmentsLightAndClicksSelect)
{
    const auto& c = GetParam();
    auto parameter = MakeParameter(0.0, c.maximum, 0.0, c.step, c.type, "Level", c.scale);
    parameter->setValue(c.value, IProcessorParameter::NotifyNone);
    SegmentedSlider slider(parameter, c.valueType);
    slider.setBounds(10, 10, 200, 8);
    window->addAndMakeVisible(slider);

    ASSERT_EQ(slider.GetSegmentCount(), c.count);
    std::vector<bool> lit;
    for (int i = 0; i < slider.GetSegmentCount(); ++i)
        lit.push_back(slider.IsSegmentLit(i));
    EXPECT_EQ(lit, c.lit);

    gui_test::Pointer pointer(*window);
    const juce::Point<float> at(10.0f + 200.0f * c.clickShare, 14.0f);
    pointer.Move(at);
    pointer.Click(at);
    EXPECT_NEAR(parameter->getValue(), c.clicked, 1e-6);
    EXPECT_NEAR(slider.getValue(), c.clicked, 1e-6);
}

using VT = SegmentedSlider::ValueType;
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentedSliderCases,
    ::testing::Values(
        SegmentCase { "QuarterSteps", 1.0, 0.25, VT::Level, 0.75, 4, { true, true, true, false }, 0.6f, 0.75 },
        SegmentCase { "QuarterStepsFirstSegment", 1.0, 0.25, VT::Level, 0.0, 4, { false, false, false, false }, 0.1f, 0.25 },
        SegmentCase { "OnlyTheHoldingSegment", 1.0, 0.25, VT::Single, 0.5, 4, { false, true, false, false }, 0.99f, 1.0 },
        // Without a step: one segment per unit of the maximum, always lit; a click selects 0.
        SegmentCase { "NoStep", 1.0, 0.0, VT::Level, 0.4, 1, { true }, 0.7f, 0.0 },
        SegmentCase { "NoStepWiderRange", 3.0, 0.0, VT::Level, 2.0, 3, { true, true, true }, 0.9f, 0.0 },
        // Plain values beyond 1 still reach the parameter as they are.
        SegmentCase { "WholeSteps", 3.0, 1.0, VT::Level, 2.0, 3, { true, true, false }, 0.9f, 3.0 },
        // Half-way counts round to even.
        SegmentCase { "CountTiesToEven", 1.0, 0.4, VT::Level, 0.4, 2, { true, false }, 0.6f, 0.8 },
        // A gain on a logarithmic scale: segments and clicks are plain gains, not positions.
        SegmentCase { "LogarithmicGain", 1.0, 0.33, VT::Level, 0.7, 3, { true, true, false }, 0.5f, 0.66, GainType, "log" }),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST_F(SliderTest, SegmentsFillTheWidthAndClicksFollowTheirShares)
{
    auto parameter = MakeParameter(0.0, 1.0, 0.0, 0.25);
    SegmentedSlider slider(parameter);
    slider.setSize(101, 7);
    const auto first = slider.GetSegmentBounds(0);
    const auto last = slider.GetSegmentBounds(3);
    EXPECT_FLOAT_EQ(first.getX(), 0.0f);
    EXPECT_FLOAT_EQ(slider.GetSegmentBounds(1).getX() - first.getRight(), slider.GetGap());
    EXPECT_FLOAT_EQ(last.getRight(), 101.0f);
    EXPECT_FLOAT_EQ(first.getHeight(), 7.0f);
    // Segment k takes the clicks of the k-th share of the width, edges included.
    EXPECT_DOUBLE_EQ(slider.ValueForClickAt(25.25f), 0.25);
    EXPECT_DOUBLE_EQ(slider.ValueForClickAt(25.3f), 0.5);
    EXPECT_DOUBLE_EQ(slider.ValueForClickAt(101.0f), 1.0);
    EXPECT_DOUBLE_EQ(slider.ValueForClickAt(500.0f), 1.0);
}

TEST_F(SliderTest, DrawsLitAndUnlitSegmentsAndWritesARow)
{
    auto level = MakeParameter(0.0, 1.0, 0.0, 0.25);
    level->setValue(0.5, IProcessorParameter::NotifyNone);
    auto gain = MakeParameter(0.0, 2.0, 1.0, 0.0, GainType);
    gain->setValue(0.7, IProcessorParameter::NotifyNone);

    juce::Component row;
    row.setSize(240, 40);
    SegmentedSlider segments(level);
    PryxSlider slider;
    slider.SetParameter(gain);
    slider.SetValueLabel("Volume");
    slider.setBounds(10, 4, 220, 20);
    segments.setBounds(10, 28, 220, 7);
    row.addAndMakeVisible(slider);
    row.addAndMakeVisible(segments);

    const auto colour = pz::View::Presentation::FindSpecifiedColour(lookAndFeel, SegmentedSlider::SegmentColourId);
    ASSERT_FALSE(colour.isTransparent());
    EXPECT_EQ(segments.GetSegmentColour(), colour);

    const auto image = gui_test::Paint(240, 40, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        row.paintEntireComponent(g, false);
    });
    gui_test::WritePng(image.rescaled(720, 120, juce::Graphics::lowResamplingQuality),
                       juce::File("/tmp/pryx-parameter-sliders.png"));

    const auto segmentCentre = [&](int i) {
        const auto centre = segments.GetSegmentBounds(i).getCentre() + segments.getPosition().toFloat();
        return image.getPixelAt(juce::roundToInt(centre.x), juce::roundToInt(centre.y));
    };
    const auto lit = juce::Colours::black.overlaidWith(colour);
    EXPECT_TRUE(gui_test::CountsAs(segmentCentre(0), lit));
    EXPECT_TRUE(gui_test::CountsAs(segmentCentre(1), lit));
    const auto unlit = juce::Colours::black.overlaidWith(colour.withAlpha(static_cast<juce::uint8>(0x66)));
    EXPECT_TRUE(gui_test::CountsAs(segmentCentre(2), unlit));
    EXPECT_TRUE(gui_test::CountsAs(segmentCentre(3), unlit));
}

// What the program look and feel draws at one pixel of a 100 x 20 bar slider.
enum class Drawn
{
    Fill,
    Track,
    Marker,
};

struct DrawCase
{
    const char* name;
    bool centred, marker;
    double value;
    int x;
    Drawn expected;
};

class ProgramSliderDrawing : public SliderTest, public ::testing::WithParamInterface<DrawCase>
{
};

TEST_P(ProgramSliderDrawing, FillsFromTheStartOrTheCentreAndDrawsTheMarker)
{
    const auto& c = GetParam();
    auto parameter = MakeParameter(0.0, 1.0, 0.0, 0.0);
    parameter->setValue(c.value, IProcessorParameter::NotifyNone);
    PryxSlider slider;
    slider.SetParameter(parameter);
    slider.SetCentredArc(c.centred);
    slider.SetMarker(c.marker, juce::Colour(0xFFE04020));
    slider.setSize(100, 20);
    const auto image = gui_test::Paint(100, 20, [&](juce::Graphics& g) {
        g.fillAll(juce::Colours::black);
        slider.paintEntireComponent(g, false);
    });

    // Not hovered: background and marker at 5/7 of their brightness, the fill as it is.
    const auto dim = [](juce::Colour colour) {
        const auto scale = [](juce::uint8 v) { return static_cast<juce::uint8>(v * 0.71428573f); };
        return juce::Colour(scale(colour.getRed()), scale(colour.getGreen()), scale(colour.getBlue()), colour.getAlpha());
    };
    const auto black = juce::Colours::black;
    const juce::Colour expected = c.expected == Drawn::Fill     ? black.overlaidWith(slider.findColour(juce::Slider::trackColourId))
                                  : c.expected == Drawn::Track ? black.overlaidWith(dim(slider.findColour(juce::Slider::backgroundColourId)))
                                                               : black.overlaidWith(dim(juce::Colour(0xFFE04020)));
    // Inside the 14-unit track, below the marker's reach for fill and track pixels.
    const int y = c.expected == Drawn::Marker ? 5 : 15;
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(c.x, y), expected, 3))
        << image.getPixelAt(c.x, y).toDisplayString(true) << " instead of " << expected.toDisplayString(true);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramLookAndFeel, ProgramSliderDrawing,
    ::testing::Values(DrawCase { "FillFromTheStart", false, false, 0.3, 20, Drawn::Fill },
                      DrawCase { "TrackPastTheValue", false, false, 0.3, 60, Drawn::Track },
                      // At the centre only a two-unit mark with square corners is drawn.
                      DrawCase { "CentreMark", true, false, 0.5, 50, Drawn::Fill },
                      DrawCase { "CentreMarkIsNarrow", true, false, 0.5, 46, Drawn::Track },
                      DrawCase { "CentredFillRightOfCentre", true, false, 0.8, 70, Drawn::Fill },
                      DrawCase { "CentredFillLeavesTheLeftHalf", true, false, 0.8, 30, Drawn::Track },
                      DrawCase { "CentredFillLeftOfCentre", true, false, 0.2, 40, Drawn::Fill },
                      // The marker stays inside the bounds at both ends.
                      DrawCase { "MarkerAtZeroStartsAtTheEdge", false, true, 0.0, 0, Drawn::Marker },
                      DrawCase { "MarkerAtFullEndsAtTheEdge", false, true, 1.0, 99, Drawn::Marker }),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(SliderWindowTest, DoubleClickReturnsTheParameterToItsDefault)
{
    auto parameter = MakeParameter(0.0, 4.0, 3.0, 0.0);
    parameter->setValue(1.0, IProcessorParameter::NotifyNone);
    PryxSlider slider;
    slider.SetParameter(parameter);
    slider.setBounds(10, 10, 200, 20);
    window->addAndMakeVisible(slider);

    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    auto time = juce::Time::currentTimeMillis();
    const juce::Point<float> at(60.0f, 20.0f);
    const int left = juce::ModifierKeys::leftButtonModifier;
    for (const int mods : { left, 0, left, 0 })
    {
        time += 40;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(mods),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    EXPECT_NEAR(parameter->getValue(), 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.75);
}

// The listener registers each parameter once and leaves every one it registered with.
struct CountingListener : ParameterListener
{
    void onParameterValueChanged(const UPID&, double) override { ++deliveries; }
    int deliveries = 0;
};

TEST(ParameterListener, ListensOncePerIdAndLeavesOnStopAndDestruction)
{
    auto parameter = MakeParameter(0.0, 1.0, 0.0, 0.0);
    auto listener = std::make_unique<CountingListener>();
    listener->StartListening(parameter);
    listener->StartListening(parameter);
    listener->StartListening(std::shared_ptr<IProcessorParameter>());
    parameter->setValue(0.5, IProcessorParameter::NotifyAsync);
    parameter->dispatchAsync();
    EXPECT_EQ(listener->deliveries, 1);

    listener->StopListening(parameter);
    EXPECT_FALSE(listener->IsListeningTo(parameter->getUPID()));
    parameter->setValue(0.6, IProcessorParameter::NotifyAsync);
    parameter->dispatchAsync();
    EXPECT_EQ(listener->deliveries, 1);

    // Destroyed while listening: later deliveries must not reach it.
    listener->StartListening(parameter);
    listener.reset();
    parameter->setValue(0.7, IProcessorParameter::NotifyAsync);
    EXPECT_TRUE(parameter->dispatchAsync());
}

TEST(ParameterListener, HashesTheDisplayTextWithFnv1a)
{
    View::UPIDHash hash;
    // Published FNV-1a test vectors; the numbers of the id play no part.
    EXPECT_EQ(hash(UPID(1, 2, 3, 4, "k", "")), static_cast<size_t>(0xcbf29ce484222325ull));
    EXPECT_EQ(hash(UPID(5, 6, 7, 8, "", "a")), static_cast<size_t>(0xaf63dc4c8601ec8cull));
    EXPECT_EQ(hash(UPID(1, 2, 3, 4, "k", "foobar")), static_cast<size_t>(0x85944171f73967e8ull));
}
} // namespace pryx::test::parameter_slider
