#pragma once

// Per-state images and texts of a control, read by the shared look and feel while drawing it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace pz::View::Components
{
class PZControl
{
public:
    using Image = std::shared_ptr<juce::Drawable>;

    PZControl() = default;
    virtual ~PZControl() = default;

    virtual int32_t GetControlKind() const { return 0; }
    // The state word (interaction bits and variant); 1 when the control reports none.
    virtual int32_t GetControlState() const { return 1; }
    virtual juce::Rectangle<float> GetControlBounds() const { return {}; }
    virtual juce::Colour GetReferenceColour() const { return {}; }
    virtual std::optional<juce::String> FindStateOptionalText() const;
    virtual std::optional<juce::String> GetFirstText() const { return FindStateOptionalText(); }
    virtual juce::String FindStateText() const;
    virtual Image GetIcon() const { return {}; }
    virtual bool IsHighlighted() const { return false; }

    // Never fails: falls back to defaultImage, which may be empty.
    const Image& FindStateImage() const;

    int32_t baseColourId = 0;
    int32_t reserved = 0;
    Image defaultImage;
    std::map<int32_t, Image> stateImages;
    std::map<int32_t, juce::String> stateOptionalTexts;
    std::map<int32_t, juce::String> stateTexts;
    int32_t textStyle = 4;
    int32_t justification = juce::Justification::centred;
    int64_t extra = 0;
};
} // namespace pz::View::Components
