#pragma once

// Windows under Xvfb driven with the events the X11 peer turns real input into.
#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace gui_test
{
// An image of the given size that `paint` draws into.
template <typename Painter>
juce::Image Paint(int width, int height, Painter&& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Whether a pixel shows the expected colour, within a tolerance per channel for antialiasing.
inline bool CountsAs(juce::Colour pixel, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return near(pixel.getRed(), expected.getRed()) && near(pixel.getGreen(), expected.getGreen())
           && near(pixel.getBlue(), expected.getBlue()) && near(pixel.getAlpha(), expected.getAlpha());
}

// Replaces the file with the image as a PNG, for looking at what a test drew.
inline bool WritePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

inline void Pump(int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        Pump(10);
    }
    return true;
}

// A top-level window away from the screen centre, where Xvfb parks the real pointer.
inline std::unique_ptr<juce::Component> MakeTopLevel(juce::Rectangle<int> bounds = { 10, 10, 200, 150 })
{
    auto window = std::make_unique<juce::Component>("top level");
    window->setBounds(bounds);
    window->setOpaque(true);
    return window;
}

inline void ShowOnDesktop(juce::Component& window)
{
    window.setVisible(true);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
}

// The path a pointer event takes from the X11 peer into the components.
class Pointer
{
public:
    explicit Pointer(juce::Component& topLevel) : window(topLevel) {}

    void Move(juce::Point<float> at) { Send(at, juce::ModifierKeys()); }
    void Down(juce::Point<float> at, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        Send(at, juce::ModifierKeys(button));
    }
    void Drag(juce::Point<float> at, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        Send(at, juce::ModifierKeys(button));
    }
    void Up(juce::Point<float> at) { Send(at, juce::ModifierKeys()); }
    void Click(juce::Point<float> at, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        Down(at, button);
        Up(at);
    }

private:
    void Send(juce::Point<float> at, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        time += 500; // far enough apart that no two clicks make a double click
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// GUI fixtures install the shared look and feel before components exist and remove it after.
class SharedLookAndFeelTest : public testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel); }
    void TearDown() override
    {
        Pump();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    pz::View::Presentation::PryxSharedLookAndFeel lookAndFeel;
};

// Paints with a test's own look and feel on the default colour scheme, installed for the test only.
template <typename LookAndFeelType>
class InstalledLookAndFeelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lookAndFeel.SetDefaultColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    LookAndFeelType lookAndFeel;
};
} // namespace gui_test
