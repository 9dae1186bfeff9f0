#pragma once

// Base of the strips docked along the top of the main window (title bar, main toolbar): a program
// component of fixed height that docks by its app-view type id.
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/IDockableComponent.h"
#include "View/AppViewTypeIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
inline constexpr int appToolbarHeight = 25;

template <typename TypeId>
class PryxAppToolbarBase : public pz::View::PryxComponentT<juce::Component>, public pz::View::Docking::IDockableComponent
{
public:
    juce::Uuid GetTypeId() const override { return TypeId::TypeId(); }
    juce::Uuid GetViewId() const override { return viewId; }
    bool HasTitleBar() const override { return false; }
    bool IsResizable() const override { return false; }
    pz::View::Docking::DockPosition GetDefaultDockPosition() const override { return pz::View::Docking::DockPosition::Top; }
    bool CanDockAt(pz::View::Docking::DockPosition position) const override
    {
        return position == pz::View::Docking::DockPosition::Top;
    }
    bool CanCollapse() const override { return false; }
    bool CanClose() override { return false; }

protected:
    juce::String onInit() override
    {
        setSize(getWidth(), appToolbarHeight);
        return {};
    }

    void resized() override
    {
        // Any layout pass (the container's, a stored layout's) lands on the fixed height.
        if (getHeight() != appToolbarHeight)
            setSize(getWidth(), appToolbarHeight);
    }

private:
    juce::Uuid viewId;
};
} // namespace pryx::View
