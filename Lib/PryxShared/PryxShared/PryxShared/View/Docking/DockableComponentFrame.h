#pragma once

// The frame that shows one docked view: it places the view, an optional title bar and an optional
// splitter by the dock position, paints the background and the divider towards the free area, and
// passes the view's size changes on to the container. The frame never owns the view.
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/DockingTypes.h"

#include <memory>

namespace pz::View::Docking
{
class DockableComponentFrameTitleBar;
class IDockingContainer;
class Splitter;

class DockableComponentFrame : public PryxComponentT<juce::Component>
{
public:
    // No children until onInit.
    DockableComponentFrame(IDockingContainer* container, juce::Component* content, DockPosition position);
    ~DockableComponentFrame() override;

    // Update the title bar's button and show or hide the view and the splitter.
    void Expand();
    void Collapse();

    DockPosition GetPosition() const noexcept { return position; }
    juce::Component* GetContent() const noexcept { return content; }
    DockableComponentFrameTitleBar* GetTitleBar() const noexcept { return titleBar.get(); }
    Splitter* GetSplitter() const noexcept { return splitter.get(); }

    void paint(juce::Graphics& g) override;
    void OnPaintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    juce::String onInit() override;

    // The type id of the application's own title bar view, whose frame draws no divider.
    static void SetTitleBarViewTypeId(const juce::Uuid& typeId);

private:
    void SetContentShown(bool shown);

    IDockingContainer* container;
    std::unique_ptr<DockableComponentFrameTitleBar> titleBar;
    juce::Component* content;
    std::unique_ptr<Splitter> splitter;
    DockPosition position;
};
} // namespace pz::View::Docking
