#pragma once

// A value box bound to a parameter by owner and id rather than by pointer: it draws the
// parameter's value text, dragging up or down changes the value, and a double click arms or
// disarms the parameter for automation recording. It finds its parameter again on every paint
// and double click, so one that disappears shows "-". Message thread only.
#include "View/Widgets/PryxSlider.h"

namespace pryx::View
{
class ParamSlider : public PryxSlider
{
public:
    // Where the parameter lives: the owner track's graph, or a clip (MIDI controller lanes).
    enum Scope : int
    {
        ScopeTrack = 0,
        ScopeTrackChain = 1,
        ScopeClip = 2,
    };

    static constexpr int BackgroundColourId = 2025;
    static constexpr int ArmedDotColourId = 3026;

    explicit ParamSlider(const juce::Uuid& ownerId);
    ~ParamSlider() override;

    virtual std::shared_ptr<IProcessorParameter> GetParameter() const;

    // The placeholder id unbinds; otherwise the scope follows the id's kind.
    void SetParameter(const UPID& upid);
    void SetParameter(int scope, const UPID& upid);
    using PryxSlider::SetParameter;

    const UPID& GetParameterId() const noexcept { return parameterId; }
    int GetScope() const noexcept { return scope; }
    const juce::Uuid& GetParameterOwnerId() const noexcept { return owner; }

    // Shown, dimmed, while no parameter is bound.
    void SetPlaceholderTextColour(juce::Colour colour);
    juce::Colour GetTextColour() const noexcept { return textColour; }
    // The placeholder's colour is dimmed to two thirds.
    juce::Colour GetDrawnTextColour() const;
    // The text and whether the armed dot shows, as painted now.
    juce::String GetDisplayText() const;
    bool ShowsArmedDot() const;

    static int ScopeForKind(int32_t kind);
    // The look-and-feel colour id of the text for a parameter id.
    static int TextColourIdFor(const UPID& upid);

    void paint(juce::Graphics& g) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void onParameterValueChanged(const UPID& upid, double value) override;
    void onParameterAutomationModeChanged(const UPID& upid, int mode) override;

private:
    void Unbind();

    juce::Uuid owner;
    UPID parameterId = UPID::Placeholder();
    int scope = ScopeTrack;
    juce::Colour textColour { 0x00000000 };
    juce::Colour placeholderTextColour { 0x00000000 };
    // Made up front, so another thread only copies it when it posts a repaint.
    juce::Component::SafePointer<ParamSlider> self { this };
};
} // namespace pryx::View
