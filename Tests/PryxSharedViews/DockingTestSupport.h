#pragma once

// Dockable test views and a window holding a docking container, for the docking tests.
#include "GuiTestSupport.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Docking/DockingContainer.h"
#include "PryxShared/View/Docking/IDockableComponent.h"

#include <memory>
#include <set>

namespace docking_test
{
using pz::View::Docking::DockPosition;

struct ViewOptions
{
    juce::String title = "view";
    bool titleBar = true;
    bool resizable = true;
    bool canCollapse = true;
    bool canClose = true;
    std::set<DockPosition> accepted { DockPosition::Left, DockPosition::Top, DockPosition::Right,
                                      DockPosition::Bottom, DockPosition::Fill };
    DockPosition defaultPosition = DockPosition::Fill;
    int order = 0;
    juce::Colour colour { 0xff305070 };
};

class TestView : public pz::View::PryxComponentT<juce::Component>, public pz::View::Docking::IDockableComponent
{
public:
    explicit TestView(ViewOptions o = {}) : options(std::move(o)) {}

    juce::Uuid GetTypeId() const override { return typeId; }
    juce::Uuid GetViewId() const override { return viewId; }
    juce::String GetTitle() const override { return options.title; }
    bool HasTitleBar() const override { return options.titleBar; }
    bool IsResizable() const override { return options.resizable; }
    DockPosition GetDefaultDockPosition() const override { return options.defaultPosition; }
    bool CanDockAt(DockPosition p) const override { return options.accepted.count(p) > 0; }
    int32_t GetDockOrder(DockPosition) const override { return options.order; }
    bool CanCollapse() const override { return options.canCollapse; }
    bool CanClose() override { return options.canClose; }

    void paint(juce::Graphics& g) override { g.fillAll(options.colour); }

    ViewOptions options;
    juce::Uuid typeId;
    juce::Uuid viewId;
};

inline std::shared_ptr<TestView> MakeView(ViewOptions options = {}, int width = 100, int height = 80)
{
    auto view = std::make_shared<TestView>(std::move(options));
    view->setSize(width, height);
    return view;
}

// A container filling a window on the (virtual) desktop, so that it has run onInit.
class ContainerWindow
{
public:
    explicit ContainerWindow(juce::Rectangle<int> bounds = { 40, 40, 400, 300 })
        : window(gui_test::MakeTopLevel(bounds))
    {
        container.setBounds(window->getLocalBounds());
        window->addAndMakeVisible(container);
        gui_test::ShowOnDesktop(*window);
    }

    ~ContainerWindow() { window->removeChildComponent(&container); }

    pz::View::Docking::DockingContainer container;
    std::unique_ptr<juce::Component> window;
};

inline const pz::View::Docking::DockEntry* EntryOf(const pz::View::Docking::DockingContainer& container,
                                                   const juce::Component& view)
{
    for (const auto& entry : container.GetEntries())
        if (entry.component.get() == &view)
            return &entry;
    return nullptr;
}

inline juce::Rectangle<int> FrameBounds(const pz::View::Docking::DockingContainer& container,
                                        const juce::Component& view)
{
    const auto* entry = EntryOf(container, view);
    return entry != nullptr ? entry->frame->getBounds() : juce::Rectangle<int>();
}
} // namespace docking_test
