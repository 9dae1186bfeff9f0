#pragma once

// What a view offers to be docked. The view is owned by a shared pointer (the docking container
// shares ownership of it while it is docked) and is a juce::Component.
#include "PryxShared/View/Docking/DockingTypes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace pz::View::Docking
{
class IDockableComponent : public std::enable_shared_from_this<IDockableComponent>
{
public:
    virtual ~IDockableComponent() = default;

    // The app-view kind; one fixed id per kind, so saved layouts name the same views in every run.
    virtual juce::Uuid GetTypeId() const = 0;
    virtual juce::Uuid GetViewId() const = 0;
    virtual juce::String GetTitle() const = 0;
    // A 40 pixel title bar above (or, collapsed, beside) the view.
    virtual bool HasTitleBar() const = 0;
    // A 4 pixel splitter when the docked dimension is resizable by the size limits.
    virtual bool IsResizable() const = 0;
    virtual DockPosition GetDefaultDockPosition() const = 0;
    virtual bool CanDockAt(DockPosition position) const = 0;
    // Views with a higher order sit further out at the same edge.
    virtual int32_t GetDockOrder(DockPosition position) const = 0;
    virtual bool CanCollapse() const = 0;
    virtual bool CanClose() = 0;
};
} // namespace pz::View::Docking
