#include "PryxShared/View/Components/PryxComponent.h"

#include "PryxShared/View/Components/DebugOverlay.h"
#include "PryxShared/View/Utils/ComponentVisibleArea.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace pz::View
{
namespace
{
bool debugOverlayShown = false;
}

bool DebugOverlay::IsShown()
{
    return debugOverlayShown;
}

void DebugOverlay::SetShown(bool shown)
{
    if (std::exchange(debugOverlayShown, shown) == shown)
        return;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        desktop.getComponent(i)->repaint();
}

namespace ComponentDetail
{
juce::String GetTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return juce::String::fromUTF8(status == 0 && name ? name.get() : type.name());
}

bool IsDebugOverlayShown()
{
    return DebugOverlay::IsShown();
}

void PaintDebugOverlay(juce::Graphics& g, const juce::Component& component, const juce::String& className)
{
    const auto width = component.getWidth();
    const auto height = component.getHeight();
    const auto translucent = juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x33));

    g.setColour(translucent);
    g.drawRect(0, 0, width, height, 1);
    g.drawLine(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    g.drawLine(0.0f, static_cast<float>(height), static_cast<float>(width), 0.0f);

    const auto labelWidth = static_cast<int>(std::ceil(g.getCurrentFont().getStringWidthFloat(className))) + 4;
    g.fillRect((width - labelWidth) / 2, (height - 18) / 2, labelWidth, 18);

    // The name is centred in what the user sees of the component, not in the label box.
    g.setColour(juce::Colours::white);
    g.drawText(className, GetComponentVisibleArea(component), juce::Justification::centred, true);
}

void ForwardToAncestor(juce::Component& component, const juce::MouseEvent& e,
                       void (juce::MouseListener::*callback)(const juce::MouseEvent&))
{
    if (auto* parent = component.getParentComponent())
        (parent->*callback)(e.getEventRelativeTo(parent));
}

void ForwardWheelToAncestor(juce::Component& component, const juce::MouseEvent& e,
                            const juce::MouseWheelDetails& wheel)
{
    if (auto* parent = component.getParentComponent())
        parent->mouseWheelMove(e.getEventRelativeTo(parent), wheel);
}

void ForwardMagnifyToAncestor(juce::Component& component, const juce::MouseEvent& e, float scaleFactor)
{
    if (auto* parent = component.getParentComponent())
        parent->mouseMagnify(e.getEventRelativeTo(parent), scaleFactor);
}
} // namespace ComponentDetail

template class PryxComponentT<juce::Component>;
template class PryxComponentT<juce::DocumentWindow>;
template class PryxComponentT<juce::TableListBox>;
template class PryxComponentT<juce::Label>;
template class PryxComponentT<juce::TabbedComponent>;
template class PryxComponentT<juce::ToolbarItemComponent>;
template class PryxComponentT<juce::PopupMenu::CustomComponent>;
} // namespace pz::View
