// Sliders of the running program's tracks: the value box found by owner and id (placeholder,
// texts, colours, arming by double click, the armed dot), lookups of track and project-wide
// parameters, automation bypassed while dragging, and segment clicks marking the document
// changed. Writes /tmp/pryx-param-slider-row.png.
#include "View/Widgets/ParamSlider.h"
#include "View/Widgets/SegmentedSlider.h"

#include "Controller/TrackController.h"
#include "Model/Automation.h"
#include "Model/Project.h"
#include "PryxShared/View/Presentation/ResolveColour.h"
#include "PryxSharedViews/GuiTestSupport.h"
#include "Source/Controller/Document/DocumentTestSupport.h"
#include "View/Presentation/PryxLookAndFeel.h"

#include <gtest/gtest.h>

namespace pryx::test::program_parameter_slider
{
using View::ParameterListener;
using View::ParamSlider;
using View::PryxSlider;
using View::SegmentedSlider;

class ProgramSliderTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        // The controllers may install their own; the test's is put back over it.
        previous = &juce::LookAndFeel::getDefaultLookAndFeel();
        lookAndFeel.SetDefaultColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        tracks = top->GetTrackController();
        auto track = model->GetProject()->insertTrack(1, juce::Uuid::null(), juce::Uuid());
        ASSERT_NE(track, nullptr);
        trackId = track->GetId();
        volume = tracks->GetTrackVolumeParameter(trackId);
        ASSERT_NE(volume, nullptr);
        window = gui_test::MakeTopLevel({ 10, 10, 240, 60 });
        gui_test::ShowOnDesktop(*window);
    }
    void TearDown() override
    {
        window.reset();
        volume.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(previous);
        DocumentTest::TearDown();
    }

    juce::Colour Colour(int id) const { return pz::View::Presentation::FindSpecifiedColour(lookAndFeel, id); }

    // Two presses close together, as the X11 peer delivers a double click.
    void DoubleClick(juce::Point<float> at)
    {
        auto* peer = window->getPeer();
        ASSERT_NE(peer, nullptr);
        const auto send = [&](juce::ModifierKeys mods) {
            time += 40;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, time);
        };
        for (int i = 0; i < 2; ++i)
        {
            send(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
            send(juce::ModifierKeys());
        }
        time += 1000;
    }

    View::Presentation::PryxLookAndFeel lookAndFeel;
    juce::LookAndFeel* previous = nullptr;
    TrackController* tracks = nullptr;
    juce::Uuid trackId;
    std::shared_ptr<IProcessorParameter> volume;
    std::unique_ptr<juce::Component> window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(ProgramSliderTest, FindsTrackAndProjectWideParametersByOwnerAndId)
{
    const auto master = tracks->GetMasterOutputVolumeParameter();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(ParameterListener::FindParameter(trackId, volume->getUPID()), volume);
    EXPECT_EQ(ParameterListener::FindParameter(juce::Uuid::null(), master->getUPID()), master);
    // Another display text is another parameter.
    auto renamed = volume->getUPID();
    renamed.displayText << " copy";
    EXPECT_EQ(ParameterListener::FindParameter(trackId, renamed), nullptr);
    EXPECT_EQ(ParameterListener::FindParameter(juce::Uuid(), volume->getUPID()), nullptr);

    ParameterListener listener(trackId, volume->getUPID());
    EXPECT_TRUE(listener.IsListeningTo(volume->getUPID()));
    listener.StopListening(trackId, volume->getUPID());
    EXPECT_FALSE(listener.IsListeningTo(volume->getUPID()));
}

TEST_F(ProgramSliderTest, PlaceholderShowsADimmedDashAndIgnoresDoubleClicks)
{
    ParamSlider slider(trackId);
    slider.SetPlaceholderTextColour(juce::Colour(0xFF9060C0));
    slider.setBounds(10, 10, 80, 24);
    window->addAndMakeVisible(slider);

    EXPECT_EQ(slider.GetDisplayText(), "-");
    EXPECT_FALSE(slider.ShowsArmedDot());
    EXPECT_EQ(slider.GetBoundParameter(), nullptr);
    DoubleClick({ 40.0f, 22.0f });
    EXPECT_EQ(volume->getAutomationMode(), IProcessorParameter::AutomationModeRead);

    // Bound and unbound again: back to the dash, listening to nothing.
    slider.SetParameter(volume->getUPID());
    EXPECT_EQ(slider.GetBoundParameter(), volume);
    slider.SetParameter(UPID::Placeholder());
    EXPECT_EQ(slider.GetDisplayText(), "-");
    EXPECT_FALSE(slider.IsListeningTo(volume->getUPID()));
    EXPECT_EQ(slider.GetTextColour(), juce::Colour(0xFF9060C0));
    // Drawn at two thirds of the placeholder colour.
    EXPECT_EQ(slider.GetDrawnTextColour(), juce::Colour(0x60, 0x40, 0x80));
}

TEST_F(ProgramSliderTest, ShowsTheParameterTextInTheColourOfItsType)
{
    struct Case
    {
        std::shared_ptr<IProcessorParameter> parameter;
        int32_t type;
        int colourId;
    };
    const Case cases[] = {
        { volume, 0, 3042 },
        { tracks->GetTrackPanParameter(trackId), 1, 3043 },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.parameter, nullptr);
        ASSERT_EQ(c.parameter->getUPID().type, c.type);
        ParamSlider slider(trackId);
        slider.SetParameter(c.parameter->getUPID());
        EXPECT_EQ(slider.GetScope(), ParamSlider::ScopeTrack);
        EXPECT_EQ(slider.GetDisplayText(), juce::String(c.parameter->valueToText(c.parameter->getValue())));
        EXPECT_EQ(slider.GetTextColour(), Colour(c.colourId));
    }
}

TEST_F(ProgramSliderTest, ChangesMadeElsewhereArriveWhenTheTrackDeliversThem)
{
    ParamSlider box(trackId);
    box.SetParameter(volume->getUPID());
    PryxSlider fader;
    fader.SetParameter(volume);
    const auto track = tracks->GetTrack(trackId);
    ASSERT_NE(track, nullptr);

    // As automation playback would: the sliders move only once the track delivers the change.
    volume->setNormalizedValue(0.25, IProcessorParameter::NotifyAsync);
    EXPECT_NE(fader.getValue(), 0.25);
    track->FlushParameterChanges();
    EXPECT_NEAR(box.getValue(), 0.25, 1e-5);
    EXPECT_NEAR(fader.getValue(), 0.25, 1e-5);
    EXPECT_EQ(box.GetDisplayText(), juce::String(volume->valueToText(volume->getValue())));
}

TEST_F(ProgramSliderTest, DoubleClickArmsAndDisarmsAndTheDotFollows)
{
    ParamSlider slider(trackId);
    slider.SetParameter(volume->getUPID());
    slider.setBounds(10, 10, 80, 24);
    window->addAndMakeVisible(slider);
    volume->setAutomationMode(0);
    const double before = volume->getValue();

    DoubleClick({ 40.0f, 22.0f });
    EXPECT_EQ(volume->getAutomationMode(), IProcessorParameter::AutomationModeWrite);
    EXPECT_TRUE(slider.ShowsArmedDot());
    DoubleClick({ 40.0f, 22.0f });
    EXPECT_EQ(volume->getAutomationMode(), IProcessorParameter::AutomationModeRead);
    EXPECT_FALSE(slider.ShowsArmedDot());
    // Arming never resets the value.
    EXPECT_DOUBLE_EQ(volume->getValue(), before);

    // Project-wide automation recording shows the dot whatever the parameter's own state.
    ASSERT_EQ(model->ToggleAutomationRecording(), pz::Result_Success);
    EXPECT_TRUE(slider.ShowsArmedDot());
    const auto image = slider.createComponentSnapshot(slider.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(5, 12), Colour(ParamSlider::ArmedDotColourId), 8));
    EXPECT_FALSE(gui_test::CountsAs(image.getPixelAt(5, 2), Colour(ParamSlider::ArmedDotColourId), 8));
    ASSERT_EQ(model->ToggleAutomationRecording(), pz::Result_Success);
}

TEST_F(ProgramSliderTest, DraggingUpChangesTheValueAndDraggingBypassesTheOwnersAutomation)
{
    Automation lane(volume);
    lane.AddNode(0, 0.25, 1.0, false);
    ASSERT_EQ(model->AddAutomation(0, trackId, lane), pz::Result_Success);
    const auto stored = model->GetAutomation(0, trackId, volume->getUPID());
    ASSERT_NE(stored, nullptr);
    ASSERT_FALSE(stored->IsBypassed());

    ParamSlider slider(trackId);
    slider.SetParameter(volume->getUPID());
    slider.setBounds(10, 10, 80, 24);
    window->addAndMakeVisible(slider);
    const double before = volume->getNormalizedValue();

    gui_test::Pointer pointer(*window);
    pointer.Move({ 40.0f, 22.0f });
    pointer.Down({ 40.0f, 22.0f });
    EXPECT_TRUE(stored->IsBypassed());
    pointer.Drag({ 40.0f, 2.0f });
    EXPECT_GT(volume->getNormalizedValue(), before);
    pointer.Up({ 40.0f, 2.0f });
    volume->finishEditing(false);
    EXPECT_FALSE(stored->IsBypassed());
}

TEST_F(ProgramSliderTest, SegmentClicksMarkTheDocumentChanged)
{
    ProcessorParameterInfo info("Strong", 0.0, 1.0, 1.0, 0.25, "", "lin", 0, 0);
    auto gain = std::make_shared<ProcessorParameterDouble>(UPID(1, 3, -1, 2, "strong", "Strong"), info);
    SegmentedSlider slider(gain);
    slider.setBounds(10, 10, 200, 7);
    window->addAndMakeVisible(slider);
    model->SetChangedFlag(false);

    gui_test::Pointer pointer(*window);
    pointer.Move({ 160.0f, 13.0f });
    pointer.Click({ 160.0f, 13.0f });
    EXPECT_NEAR(gain->getValue(), 0.75, 1e-6);
    EXPECT_TRUE(model->HasChanged());
}

TEST_F(ProgramSliderTest, WritesARowOfValueBoxesAndSliders)
{
    const auto pan = tracks->GetTrackPanParameter(trackId);
    volume->setAutomationMode(IProcessorParameter::AutomationModeWrite);
    juce::Component row;
    row.setSize(320, 40);
    ParamSlider placeholder(trackId), volumeBox(trackId), panBox(trackId);
    placeholder.SetPlaceholderTextColour(juce::Colours::white);
    volumeBox.SetParameter(volume->getUPID());
    panBox.SetParameter(pan->getUPID());
    PryxSlider fader;
    fader.SetParameter(volume);
    placeholder.setBounds(5, 8, 60, 24);
    volumeBox.setBounds(70, 8, 60, 24);
    panBox.setBounds(135, 8, 60, 24);
    fader.setBounds(200, 10, 115, 20);
    for (juce::Component* c : { static_cast<juce::Component*>(&placeholder), static_cast<juce::Component*>(&volumeBox),
                                static_cast<juce::Component*>(&panBox), static_cast<juce::Component*>(&fader) })
        row.addAndMakeVisible(c);

    const auto image = gui_test::Paint(320, 40, [&](juce::Graphics& g) {
        g.fillAll(juce::Colour(0xFF202020));
        row.paintEntireComponent(g, false);
    });
    EXPECT_TRUE(gui_test::WritePng(image.rescaled(960, 120), juce::File("/tmp/pryx-param-slider-row.png")));
    // Each box fills its bounds with the box colour.
    EXPECT_TRUE(gui_test::CountsAs(image.getPixelAt(100, 10),
                                   juce::Colour(0xFF202020).overlaidWith(Colour(ParamSlider::BackgroundColourId))));
    volume->setAutomationMode(IProcessorParameter::AutomationModeRead);
}
} // namespace pryx::test::program_parameter_slider
