#include "View/Widgets/ParamSlider.h"

#include "Controller/ClipController.h"
#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "Controller/TrackController.h"

#include "PryxShared/View/Presentation/ResolveColour.h"

namespace pryx::View
{
namespace
{
constexpr float DotSize = 7.0f;
constexpr float DotX = 2.0f;
constexpr int TextInset = 5;
constexpr float CornerSize = 2.0f;
constexpr float FontHeight = 13.0f;
constexpr float PlaceholderDimming = 2.0f / 3.0f;

juce::Colour LookAndFeelColour(const juce::Component& component, int id)
{
    return pz::View::Presentation::FindSpecifiedColour(component.getLookAndFeel(), id);
}

juce::Colour Dimmed(juce::Colour colour)
{
    const auto scale = [](juce::uint8 channel) { return static_cast<juce::uint8>(channel * PlaceholderDimming); };
    return juce::Colour(scale(colour.getRed()), scale(colour.getGreen()), scale(colour.getBlue()), colour.getAlpha());
}
} // namespace

ParamSlider::ParamSlider(const juce::Uuid& ownerId) : owner(ownerId)
{
    // Drags write the owner track's automation.
    SetOwnerId(ownerId);
    setSliderStyle(juce::Slider::RotaryVerticalDrag);
    setPopupDisplayEnabled(false, false, this, 2000);
    // Dragging up or down changes the value: the cursor says so while over the box.
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

ParamSlider::~ParamSlider()
{
    Unbind();
}

int ParamSlider::ScopeForKind(int32_t kind)
{
    if (kind == 3 || kind == 4)
        return ScopeClip;
    if (kind == 6 || kind == 11)
        return ScopeTrackChain;
    return ScopeTrack;
}

int ParamSlider::TextColourIdFor(const UPID& upid)
{
    if (upid.kind == 6 || upid.kind == 11)
        return 3045;
    if (upid.kind == 3 || upid.kind == 4)
        return 3002;
    switch (upid.type)
    {
        case 0:
        case 6:
        case 7:
            return 3042;
        case 1:
            return 3043;
        case 2:
            return 3024;
        case 3:
            return 3025;
        case 5:
            return 3026;
        default:
            return 3002;
    }
}

std::shared_ptr<IProcessorParameter> ParamSlider::GetParameter() const
{
    if (parameterId.IsEmpty())
        return nullptr;
    if (scope == ScopeTrack || scope == ScopeTrackChain)
    {
        auto* tracks = GetTrackController();
        return tracks != nullptr ? tracks->GetParameter(owner, parameterId) : nullptr;
    }
    if (scope == ScopeClip)
    {
        auto* clips = GetClipController();
        return clips != nullptr ? clips->GetClipControllerParameter(owner, parameterId) : nullptr;
    }
    return nullptr;
}

void ParamSlider::Unbind()
{
    // Whatever this slider registered with, even when its owner has dropped the parameter since.
    PryxSlider::SetParameter(nullptr);
    StopListeningToAll();
}

void ParamSlider::SetParameter(const UPID& upid)
{
    if (upid.IsEmpty())
    {
        Unbind();
        scope = ScopeTrack;
        parameterId = upid;
        textColour = placeholderTextColour;
        repaint();
        return;
    }
    SetParameter(ScopeForKind(upid.kind), upid);
}

void ParamSlider::SetParameter(int newScope, const UPID& upid)
{
    Unbind();
    scope = newScope;
    parameterId = upid;
    if (auto parameter = GetParameter())
        PryxSlider::SetParameter(std::move(parameter), false);
    textColour = LookAndFeelColour(*this, TextColourIdFor(upid));
    repaint();
}

void ParamSlider::SetPlaceholderTextColour(juce::Colour colour)
{
    placeholderTextColour = colour;
    if (parameterId.IsEmpty())
        textColour = colour;
    repaint();
}

juce::String ParamSlider::GetDisplayText() const
{
    const auto parameter = GetParameter();
    return parameter != nullptr ? juce::String(parameter->valueToText(parameter->getValue())) : juce::String("-");
}

juce::Colour ParamSlider::GetDrawnTextColour() const
{
    return parameterId.IsEmpty() ? Dimmed(placeholderTextColour) : textColour;
}

bool ParamSlider::ShowsArmedDot() const
{
    const auto parameter = GetParameter();
    if (parameter == nullptr)
        return false;
    auto* model = GetModelController();
    return (model != nullptr && model->IsAutomationRecording(false))
           || parameter->getAutomationMode() == IProcessorParameter::AutomationModeWrite;
}

void ParamSlider::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.setColour(LookAndFeelColour(*this, BackgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), CornerSize);

    if (ShowsArmedDot())
    {
        g.setColour(LookAndFeelColour(*this, ArmedDotColourId));
        g.fillEllipse(DotX, static_cast<float>(getHeight()) / 2.0f - DotSize / 2.0f, DotSize, DotSize);
    }

    g.setColour(GetDrawnTextColour());
    g.setFont(juce::Font(FontHeight));
    g.drawFittedText(GetDisplayText(), bounds.reduced(TextInset), juce::Justification::centredRight, 1);
}

void ParamSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    // Arms or disarms; unlike other sliders, a double click never resets the value.
    if (auto parameter = GetParameter())
        parameter->setAutomationMode(parameter->getAutomationMode() == IProcessorParameter::AutomationModeWrite
                                         ? IProcessorParameter::AutomationModeRead
                                         : IProcessorParameter::AutomationModeWrite);
}

void ParamSlider::onParameterValueChanged(const UPID& upid, double value)
{
    PryxSlider::onParameterValueChanged(upid, value);
    repaint();
}

void ParamSlider::onParameterAutomationModeChanged(const UPID& upid, int)
{
    if (upid != parameterId)
        return;
    // The mode arrives on the thread that set it (automation, scripts): painting is posted.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        juce::MessageManager::callAsync([safe = self] {
            if (auto* slider = safe.getComponent())
                slider->repaint();
        });
}
} // namespace pryx::View
