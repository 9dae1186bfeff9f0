#pragma once

// The operations on docked views that frames, title bars, menus and the program use. Every
// operation takes the docked view; those that need its dock entry throw std::runtime_error
// "DockingContainer::findDockInfo(): Unable to find specified component." when it has none.
#include "PryxShared/View/Docking/DockingTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pz::View::Docking
{
class IDockingContainer
{
public:
    virtual ~IDockingContainer() = default;

    // No child components at all.
    virtual bool IsEmpty() const = 0;
    // Whether the view's nearest docking container ancestor is this one.
    virtual bool Contains(const juce::Component* view) const = 0;
    virtual bool IsComponentVisible(const juce::Component* view) const = 0;
    virtual DockPosition GetDockPosition(const juce::Component* view) const = 0;
    virtual DockState GetDockState(const juce::Component* view) const = 0;
    // A button held on the view's splitter; never throws.
    virtual bool IsResizing(const juce::Component* view) const = 0;
    virtual bool CanDockLeft(const juce::Component* view) const = 0;
    virtual bool CanDockTop(const juce::Component* view) const = 0;
    virtual bool CanDockRight(const juce::Component* view) const = 0;
    virtual bool CanDockBottom(const juce::Component* view) const = 0;
    virtual bool CanFloat(const juce::Component* view) const = 0;

    void DockLeft(juce::Component* view) { AddDockableComponent(view, DockPosition::Left); }
    void DockTop(juce::Component* view) { AddDockableComponent(view, DockPosition::Top); }
    void DockRight(juce::Component* view) { AddDockableComponent(view, DockPosition::Right); }
    void DockBottom(juce::Component* view) { AddDockableComponent(view, DockPosition::Bottom); }
    void DockFill(juce::Component* view) { AddDockableComponent(view, DockPosition::Fill); }
    // Docks the view here (moving it from wherever it is docked); a view that is not dockable or
    // the position None changes nothing.
    virtual void AddDockableComponent(juce::Component* view, DockPosition position) = 0;

    bool IsDockedLeft(const juce::Component* view) const { return IsDockedAt(view, DockPosition::Left); }
    bool IsDockedTop(const juce::Component* view) const { return IsDockedAt(view, DockPosition::Top); }
    bool IsDockedRight(const juce::Component* view) const { return IsDockedAt(view, DockPosition::Right); }
    bool IsDockedBottom(const juce::Component* view) const { return IsDockedAt(view, DockPosition::Bottom); }
    bool IsDockedAt(const juce::Component* view, DockPosition position) const
    {
        return GetDockPosition(view) == position;
    }
    bool IsExpanded(const juce::Component* view) const { return GetDockState(view) == DockState::Expanded; }
    bool IsCollapsed(const juce::Component* view) const { return GetDockState(view) == DockState::Collapsed; }

    virtual void Expand(juce::Component* view) = 0;
    virtual void Collapse(juce::Component* view) = 0;
    virtual void ToggleExpanded(juce::Component* view) = 0;
    // Undocks the view into a floating window at its current screen position.
    virtual void Float(juce::Component* view) = 0;
    // A view without an entry is ignored; showing or hiding a collapsed view expands it first.
    virtual void SetComponentVisible(juce::Component* view, bool visible) = 0;
    virtual void RemoveDockableComponent(juce::Component* view) = 0;
    virtual void RemoveAll() = 0;
};

// The nearest ancestor of the component that is a docking container; nullptr when there is none.
IDockingContainer* FindParentDockingContainer(const juce::Component* component);
} // namespace pz::View::Docking
