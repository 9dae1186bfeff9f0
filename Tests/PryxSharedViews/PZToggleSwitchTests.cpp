// The animated switch: a toggle or segmented control whose selection follows the pointer, is
// broadcast once per change and slides its highlight along the 150 ms ease-out curve; attached to
// an audio parameter, a click sets the parameter as one gesture, a parameter change from any thread
// selects the item its value falls on without writing back, and detaching leaves both alone.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/PZToggleSwitch.h"
#include "PryxShared/View/Components/PZToggleSwitchParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace pryx::test::pz_toggle_switch
{
using pz::View::Components::PZToggleSwitch;
using pz::View::Components::PZToggleSwitchNotificationHint;
namespace ViewAnimation = pz::View::Components::ViewAnimation;

class Recorder final : public pz::Utils::Listener<PZToggleSwitchNotificationHint>
{
public:
    explicit Recorder(PZToggleSwitch& s) { StartListening(&s); }
    int count = 0;

protected:
    void onNotification(const pz::Utils::Notification<PZToggleSwitchNotificationHint>& n) override
    {
        if (n.hint == PZToggleSwitchNotificationHint::SelectionChanged)
            ++count;
    }
};

std::unique_ptr<PZToggleSwitch> ThreeSegments(int width = 300, int height = 24)
{
    auto s = std::make_unique<PZToggleSwitch>();
    s->AddItem(1, "Off");
    s->AddItem(2, "Read");
    s->AddItem(3, "Write");
    s->setSize(width, height);
    return s;
}

TEST(PZToggleSwitch, AddingItemsTurnsTheToggleIntoASegmentedControlOfExactlyThoseItems)
{
    PZToggleSwitch s;
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeToggle);
    EXPECT_EQ(s.GetItemCount(), 2);
    EXPECT_EQ(s.GetSelectedIndex(), 0);
    EXPECT_EQ(s.GetPosition(), 0.0f);

    s.AddItem(7, "Label");
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeLabelledToggle);
    ASSERT_EQ(s.GetItemCount(), 2);
    EXPECT_EQ(s.GetItem(0)->GetText(), "Label");
    EXPECT_FALSE(s.GetItem(1)->GetId().has_value()) << "a blank item follows the label";

    s.AddItem(8, "Second");
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeSegmented);
    ASSERT_EQ(s.GetItemCount(), 2);
    EXPECT_EQ(s.GetItem(1)->GetText(), "Second");
    EXPECT_EQ(s.GetSelectedIndex(), 0);

    EXPECT_EQ(s.AddItem(9, "Third"), 2);
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeSegmented);
    EXPECT_EQ(s.GetItemCount(), 3);

    s.Clear();
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeCleared);
    EXPECT_EQ(s.GetSelectedIndex(), -1);
    EXPECT_EQ(s.GetHighlightBounds(), juce::Rectangle<float>());
    s.MakeToggle();
    EXPECT_EQ(s.GetMode(), PZToggleSwitch::ModeToggle);
    EXPECT_EQ(s.GetItemCount(), 2);
}

struct PositionCase
{
    const char* what;
    int items; // 3 segments, or 1 for a cleared switch with one item
    float setPosition; // NaN: use setIndex instead
    int setIndex;
    int expectedIndex;
    float expectedPosition;
    int broadcasts;
};

class PZToggleSwitchPositions : public testing::TestWithParam<PositionCase>
{
};

TEST_P(PZToggleSwitchPositions, SelectTheRightItem)
{
    const auto& c = GetParam();
    std::unique_ptr<PZToggleSwitch> s;
    if (c.items == 3)
        s = ThreeSegments();
    else
    {
        s = std::make_unique<PZToggleSwitch>();
        s->Clear();
        s->AddItem(1, "Only");
    }
    Recorder recorder(*s);
    if (std::isnan(c.setPosition))
        s->SetSelectedIndex(c.setIndex, true);
    else
        s->SetPosition(c.setPosition);
    EXPECT_EQ(s->GetSelectedIndex(), c.expectedIndex) << c.what;
    EXPECT_FLOAT_EQ(s->GetPosition(), c.expectedPosition) << c.what;
    EXPECT_EQ(recorder.count, c.broadcasts) << c.what;
}

constexpr float byIndex = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Table, PZToggleSwitchPositions,
    testing::Values(PositionCase { "half of three is the middle", 3, 0.5f, 0, 1, 0.5f, 1 },
                    PositionCase { "past the end clamps to the last", 3, 2.0f, 0, 2, 1.0f, 1 },
                    PositionCase { "below zero clamps to the first, already selected", 3, -1.0f, 0, 0, 0.0f, 0 },
                    PositionCase { "0.3 of two steps rounds to the middle", 3, 0.3f, 0, 1, 0.5f, 1 },
                    PositionCase { "index -1 selects nothing", 3, byIndex, -1, -1, -0.5f, 1 },
                    PositionCase { "an index past the end selects nothing", 3, byIndex, 3, -1, -0.5f, 1 },
                    PositionCase { "the selected index again changes nothing", 3, byIndex, 0, 0, 0.0f, 0 },
                    PositionCase { "one item ignores positions", 1, 1.0f, 0, 0, 0.0f, 0 }));

TEST(PZToggleSwitch, SelectingByIdTakesTheFirstMatchOrNone)
{
    auto s = ThreeSegments();
    Recorder recorder(*s);
    s->SelectItemById(std::nullopt);
    EXPECT_EQ(s->GetSelectedIndex(), 0);
    s->SelectItemById(3);
    EXPECT_EQ(s->GetSelectedIndex(), 2);
    s->SelectItemById(42);
    EXPECT_EQ(s->GetSelectedIndex(), -1);
    EXPECT_EQ(recorder.count, 2);
}

TEST(PZToggleSwitch, LaysOutItemsInsideTheTrackAndNothingWhenTooSmall)
{
    auto s = ThreeSegments(304, 40); // large: track 24 high, items 100 wide
    EXPECT_EQ(s->GetItem(1)->getBounds(), juce::Rectangle<int>(102, 2, 100, 20));
    EXPECT_EQ(s->GetHighlightBounds(), juce::Rectangle<float>(2.0f, 2.0f, 100.0f, 20.0f));
    EXPECT_EQ(s->GetIdealSize(), std::make_pair(304, 24));

    PZToggleSwitch toggle; // large toggle: 36 wide, square knobs of 16
    toggle.setSize(80, 20);
    EXPECT_EQ(toggle.GetItem(1)->getBounds(), juce::Rectangle<int>(18, 2, 16, 16));
    EXPECT_EQ(toggle.GetIdealSize(), std::make_pair(36, 20));

    auto narrow = ThreeSegments(4, 24);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(narrow->GetItem(i)->getBounds().isEmpty());
    auto flat = ThreeSegments(300, 4);
    EXPECT_TRUE(flat->GetItem(0)->getBounds().isEmpty());
}

TEST(ViewAnimationCurve, EasesOutFromZeroToOne)
{
    const std::vector<std::pair<float, float>> points { { 0.0f, 0.0f },       { 0.25f, 0.378138f }, { 0.5f, 0.684643f },
                                                        { 0.75f, 0.906535f }, { 1.0f, 1.0f },       { 2.0f, 1.0f } };
    for (const auto& [linear, eased] : points)
        EXPECT_NEAR(ViewAnimation::EaseOut(linear), eased, 1e-4f) << linear;
}

TEST(PZToggleSwitch, TheHighlightFollowsTheCurveFromTheFirstFrameAndStopsAfter150Ms)
{
    auto s = ThreeSegments(304, 24);
    const auto from = s->GetHighlightBounds();
    s->SetSelectedIndex(2, false);
    const auto to = s->GetItem(2)->getBounds().toFloat();
    ASSERT_TRUE(s->IsAnimating());

    s->AdvanceAnimations(1000.0); // the clock starts here
    EXPECT_EQ(s->GetHighlightBounds(), from);
    s->AdvanceAnimations(1075.0);
    EXPECT_NEAR(s->GetHighlightBounds().getX(), from.getX() + (to.getX() - from.getX()) * 0.684643f, 0.01f);
    EXPECT_TRUE(s->IsAnimating());
    s->AdvanceAnimations(1150.0);
    EXPECT_EQ(s->GetHighlightBounds(), to);
    EXPECT_FALSE(s->IsAnimating());

    s->SetSelectedIndex(2, false);
    EXPECT_FALSE(s->IsAnimating()) << "the selected item again does not animate";
    s->SetSelectedIndex(-1, false);
    EXPECT_FALSE(s->IsAnimating()) << "without a selection there is no target";
}

class PZToggleSwitchOnScreen : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void SetUp() override
    {
        InstalledLookAndFeelTest::SetUp();
        window = gui_test::MakeTopLevel({ 10, 10, 340, 90 });
        segments = ThreeSegments(304, 24);
        segments->setTopLeftPosition(10, 10);
        toggle = std::make_unique<PZToggleSwitch>();
        toggle->setBounds(10, 50, 36, 20);
        window->addAndMakeVisible(*segments);
        window->addAndMakeVisible(*toggle);
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }
    void TearDown() override
    {
        segments.reset();
        toggle.reset();
        window.reset();
        gui_test::Pump();
        InstalledLookAndFeelTest::TearDown();
    }

    void Snapshot(const char* name)
    {
        if (const auto folder = juce::SystemStats::getEnvironmentVariable("PRYX_SCREENSHOT_DIR", {}); folder.isNotEmpty())
            gui_test::WritePng(window->createComponentSnapshot(window->getLocalBounds()),
                               juce::File(folder).getChildFile(name));
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<PZToggleSwitch> segments;
    std::unique_ptr<PZToggleSwitch> toggle;
};

TEST_F(PZToggleSwitchOnScreen, ClickingTheThirdSegmentSlidesTheHighlightAndBroadcastsOnce)
{
    Recorder recorder(*segments);
    int callbacks = 0;
    segments->onSelectionChanged = [&callbacks] { ++callbacks; };
    Snapshot("pz-toggle-switch-before.png");

    gui_test::Pointer pointer(*window);
    pointer.Down({ 10.0f + 250.0f, 22.0f });
    gui_test::PumpUntil([this] { return !segments->IsAnimating(); }, 1000);
    EXPECT_GT(segments->GetHighlightBounds().getWidth(), 100.0f) << "the press stretches towards the item";
    pointer.Up({ 10.0f + 250.0f, 22.0f });
    EXPECT_EQ(segments->GetSelectedIndex(), 2);
    EXPECT_EQ(recorder.count, 1);
    EXPECT_EQ(callbacks, 0) << "the callback runs after the event";

    // Display frames move the highlight through places between the two segments.
    const float start = segments->GetHighlightBounds().getX();
    const float target = static_cast<float>(segments->GetItem(2)->getX());
    std::vector<float> seen;
    bool snapped = false;
    ASSERT_TRUE(gui_test::PumpUntil(
        [&] {
            seen.push_back(segments->GetHighlightBounds().getX());
            if (!snapped && seen.back() > start + 30.0f && seen.back() < target - 30.0f)
            {
                Snapshot("pz-toggle-switch-sliding.png");
                snapped = true;
            }
            return !segments->IsAnimating();
        },
        2000));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](float x) { return x > start + 1.0f && x < target - 1.0f; }));
    EXPECT_EQ(segments->GetHighlightBounds(), segments->GetItem(2)->getBounds().toFloat());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(recorder.count, 1);
    Snapshot("pz-toggle-switch-after.png");
}

TEST_F(PZToggleSwitchOnScreen, ClickingAToggleAnywhereOnItsKnobFlipsItBothWays)
{
    Recorder recorder(*toggle);
    gui_test::Pointer pointer(*window);
    pointer.Click({ 10.0f + 10.0f, 60.0f }); // on the selected first knob
    EXPECT_EQ(toggle->GetSelectedIndex(), 1);
    EXPECT_EQ(toggle->GetPosition(), 1.0f);
    pointer.Click({ 10.0f + 10.0f, 60.0f }); // the other, unselected knob
    EXPECT_EQ(toggle->GetSelectedIndex(), 0);
    EXPECT_EQ(recorder.count, 2);
}

TEST(PZToggleSwitchItem, ShowsItsUtf8TooltipIntact)
{
    PZToggleSwitch s;
    s.SetTooltip(juce::String::fromUTF8("Lautst\xc3\xa4rke \xe2\x99\xaf"));
    EXPECT_EQ(s.GetItem(0)->getTooltip(), juce::String::fromUTF8("Lautst\xc3\xa4rke \xe2\x99\xaf"));
    EXPECT_TRUE(s.GetItem(1)->getTooltip().isEmpty());
}
} // namespace pryx::test::pz_toggle_switch

namespace pryx::test::toggle_switch_parameter
{
using pz::View::Components::PZToggleSwitch;

// Parameters only send gestures once a processor holds them.
class Processor final : public juce::AudioProcessor
{
public:
    Processor()
    {
        addParameter(mode = new juce::AudioParameterChoice(juce::ParameterID { "mode", 1 }, "Mode",
                                                           juce::StringArray { "Off", "Read", "Write" }, 2));
        addParameter(amount = new juce::AudioParameterFloat(juce::ParameterID { "amount", 1 }, "Amount",
                                                            juce::NormalisableRange<float>(0.0f, 100.0f, 5.0f), 0.0f));
    }
    const juce::String getName() const override { return "Switch Test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioParameterChoice* mode = nullptr;
    juce::AudioParameterFloat* amount = nullptr;
};

// What a host sees of a parameter: its gestures and value changes.
class HostView final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostView(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostView() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float value) override { values.push_back(value); }
    void parameterGestureChanged(int, bool starting) override { gestures.push_back(starting); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    std::vector<bool> gestures;
};

class SwitchCounter final : public pz::Utils::Listener<pz::View::Components::PZToggleSwitchNotificationHint>
{
public:
    explicit SwitchCounter(PZToggleSwitch& s) { StartListening(&s); }
    int count = 0;

protected:
    void onNotification(const pz::Utils::Notification<pz::View::Components::PZToggleSwitchNotificationHint>&) override
    {
        ++count;
    }
};

std::unique_ptr<PZToggleSwitch> ThreeSegments()
{
    auto s = std::make_unique<PZToggleSwitch>();
    s->AddItem(1, "Off");
    s->AddItem(2, "Read");
    s->AddItem(3, "Write");
    s->setBounds(10, 10, 300, 24);
    return s;
}

class ToggleSwitchParameterTest
    : public gui_test::InstalledLookAndFeelTest<pz::View::Presentation::PryxSharedLookAndFeel>
{
protected:
    void TearDown() override
    {
        window.reset();
        gui_test::Pump();
        InstalledLookAndFeelTest::TearDown();
    }
    void ShowInWindow(PZToggleSwitch& s)
    {
        window = gui_test::MakeTopLevel({ 10, 10, 320, 60 });
        window->addAndMakeVisible(s);
        gui_test::ShowOnDesktop(*window);
        gui_test::Pump();
    }
    void ClickItem(PZToggleSwitch& s, int index)
    {
        auto* item = s.GetItem(index);
        gui_test::Pointer(*window).Click(window->getLocalPoint(item, item->getLocalBounds().getCentre()).toFloat());
    }

    Processor processor;
    std::unique_ptr<juce::Component> window;
};

TEST_F(ToggleSwitchParameterTest, AClickSetsTheParameterAsOneGestureAndTheOwnerHearsOnce)
{
    auto s = ThreeSegments();
    s->AttachParameter(processor.mode);
    EXPECT_EQ(s->GetSelectedIndex(), 2) << "the switch shows the parameter at once";
    int callbacks = 0;
    s->onSelectionChanged = [&callbacks] { ++callbacks; };
    ShowInWindow(*s);

    HostView host(*processor.mode);
    ClickItem(*s, 0);
    EXPECT_EQ(processor.mode->getIndex(), 0);
    EXPECT_EQ(host.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ(host.values, std::vector<float> { 0.0f });
    ClickItem(*s, 1);
    EXPECT_EQ(processor.mode->getIndex(), 1);
    EXPECT_EQ(host.gestures.size(), 4u);
    gui_test::Pump();
    EXPECT_EQ(callbacks, 2);
    window->removeChildComponent(s.get());
}

TEST_F(ToggleSwitchParameterTest, AnInvertedToggleSendsTheTopOfTheRangeForItsFirstItem)
{
    PZToggleSwitch toggle;
    toggle.setBounds(10, 10, 36, 20);
    *processor.amount = 100.0f;
    toggle.AttachParameter(processor.amount, true);
    EXPECT_EQ(toggle.GetSelectedIndex(), 0);
    ShowInWindow(toggle);

    ClickItem(toggle, 0); // a toggle flips wherever it is clicked
    EXPECT_EQ(toggle.GetSelectedIndex(), 1);
    EXPECT_EQ(processor.amount->get(), 0.0f);
    ClickItem(toggle, 0);
    EXPECT_EQ(processor.amount->get(), 100.0f);
    window->removeChildComponent(&toggle);
}

TEST_F(ToggleSwitchParameterTest, AParameterChangeSelectsTheItemItsValueFallsOnWithoutWritingBack)
{
    struct Case
    {
        float value;
        bool inverted;
        int expectedIndex;
    };
    // Three items: index = round(2 x value / 100), halves away from zero.
    const Case cases[] = {
        { 0.0f, false, 0 },   { 20.0f, false, 0 }, { 25.0f, false, 1 }, { 70.0f, false, 1 },
        { 75.0f, false, 2 },  { 100.0f, false, 2 }, { 0.0f, true, 2 },  { 25.0f, true, 2 },
        { 75.0f, true, 1 },   { 80.0f, true, 0 },   { 100.0f, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << (c.inverted ? " inverted" : ""));
        auto s = ThreeSegments();
        *processor.amount = c.value == 0.0f ? 50.0f : 0.0f; // somewhere else first
        s->AttachParameter(processor.amount, c.inverted);
        int callbacks = 0;
        s->onSelectionChanged = [&callbacks] { ++callbacks; };
        const int before = s->GetSelectedIndex();
        SwitchCounter others(*s);
        HostView host(*processor.amount);

        processor.amount->setValueNotifyingHost(processor.amount->convertTo0to1(c.value));
        EXPECT_EQ(s->GetSelectedIndex(), c.expectedIndex);
        EXPECT_TRUE(host.gestures.empty());
        EXPECT_EQ(host.values.size(), 1u) << "the switch's move is not sent back";
        EXPECT_EQ(processor.amount->get(), c.value);
        gui_test::Pump();
        const int moved = before != c.expectedIndex ? 1 : 0;
        EXPECT_EQ(others.count, moved) << "other listeners still hear the move";
        EXPECT_EQ(callbacks, moved);
    }
}

TEST_F(ToggleSwitchParameterTest, AChangeFromAnotherThreadReachesTheSwitchOnTheMessageThread)
{
    auto s = ThreeSegments();
    s->AttachParameter(processor.mode);
    std::thread automation([this] { processor.mode->setValueNotifyingHost(processor.mode->convertTo0to1(1.0f)); });
    automation.join();
    EXPECT_EQ(s->GetSelectedIndex(), 2) << "nothing moves off the message thread";
    EXPECT_TRUE(gui_test::PumpUntil([&s] { return s->GetSelectedIndex() == 1; }));
    EXPECT_EQ(processor.mode->getIndex(), 1);
}

TEST_F(ToggleSwitchParameterTest, DetachingClearsTheCallbackAndLeavesSwitchAndParameterApart)
{
    auto s = ThreeSegments();
    s->AttachParameter(processor.mode);
    s->onSelectionChanged = [] {};
    s->AttachParameter(nullptr);
    EXPECT_FALSE(s->onSelectionChanged);
    EXPECT_EQ(s->GetParameterAttachment(), nullptr);

    processor.mode->setValueNotifyingHost(0.0f);
    gui_test::Pump();
    EXPECT_EQ(s->GetSelectedIndex(), 2);
    s->SetSelectedIndex(1, true);
    EXPECT_EQ(processor.mode->getIndex(), 0);

    // A standalone attachment behaves the same when it goes.
    {
        pz::View::Components::PZToggleSwitchParameterAttachment attachment(*s, *processor.mode);
        EXPECT_EQ(s->GetSelectedIndex(), 0);
        s->onSelectionChanged = [] {};
        s->SetSelectedIndex(2, true);
        EXPECT_EQ(processor.mode->getIndex(), 2);
    }
    EXPECT_FALSE(s->onSelectionChanged);
    s->SetSelectedIndex(0, true);
    EXPECT_EQ(processor.mode->getIndex(), 2);
}
} // namespace pryx::test::toggle_switch_parameter
