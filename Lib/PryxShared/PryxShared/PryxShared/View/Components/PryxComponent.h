#pragma once

// The template every program view is built from: a framework component that initialises itself
// once it first sits in a native window, names itself after its class, routes mouse events through
// bool hooks (an event no hook takes goes to the nearest ancestor) and draws the debug overlay over
// its children. Message thread only.
#include "PryxShared/View/Components/IPryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace pz::View
{
namespace ComponentDetail
{
// The demangled run-time type name ("pz::View::Components::FlowLayoutPanel").
juce::String GetTypeName(const std::type_info& type);
void PaintDebugOverlay(juce::Graphics& g, const juce::Component& component, const juce::String& className);
bool IsDebugOverlayShown();
void ForwardToAncestor(juce::Component& component, const juce::MouseEvent& e,
                       void (juce::MouseListener::*callback)(const juce::MouseEvent&));
void ForwardWheelToAncestor(juce::Component& component, const juce::MouseEvent& e,
                            const juce::MouseWheelDetails& wheel);
void ForwardMagnifyToAncestor(juce::Component& component, const juce::MouseEvent& e, float scaleFactor);
} // namespace ComponentDetail

// Whether mouse events the hooks leave go straight to the nearest ancestor. Framework widgets with
// their own mouse handling (labels, viewports, buttons, lists) get those events first instead.
template <typename Base>
inline constexpr bool kForwardsUntakenMouse = std::is_same_v<Base, juce::Component>;

template <typename Base>
class PryxComponentT : public Base, public IPryxComponent
{
public:
    using Base::Base;
    ~PryxComponentT() override = default;

    // Asked by a dialog before its close button closes it; false keeps it open.
    virtual bool CanClose() { return true; }

    // Runs onInit and, when it succeeds, lays the component out now that the hierarchy exists.
    virtual juce::String Initialise()
    {
        auto error = onInit();
        if (error.isEmpty())
            this->resized();
        return error;
    }

    virtual void OnPaintOverChildren(juce::Graphics& g) {}

    // Mouse hooks: true takes the event.
    virtual bool OnMouseMove(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseEnter(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseExit(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseDown(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseDrag(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseUp(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseDoubleClick(const juce::MouseEvent& e) { return false; }
    virtual bool OnMouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) { return false; }
    virtual bool OnMouseMagnify(const juce::MouseEvent& e, float scaleFactor) { return false; }

    juce::String GetClassName() const { return ComponentDetail::GetTypeName(typeid(*this)); }
    bool IsInitialised() const noexcept { return initialised; }

    void parentHierarchyChanged() override
    {
        EnsureInitialised();
        Base::parentHierarchyChanged();
    }

    void paintOverChildren(juce::Graphics& g) final
    {
        Base::paintOverChildren(g);
        OnPaintOverChildren(g);
        if (ComponentDetail::IsDebugOverlayShown())
            ComponentDetail::PaintDebugOverlay(g, *this, GetClassName());
    }

    void mouseMove(const juce::MouseEvent& e) final
    {
        if (!OnMouseMove(e))
            Untaken(e, &juce::MouseListener::mouseMove, [&] { Base::mouseMove(e); });
    }
    void mouseEnter(const juce::MouseEvent& e) final
    {
        // Every component gets its own enter and exit; passing them up would double them.
        if (!OnMouseEnter(e))
            Base::mouseEnter(e);
    }
    void mouseExit(const juce::MouseEvent& e) final
    {
        if (!OnMouseExit(e))
            Base::mouseExit(e);
    }
    void mouseDown(const juce::MouseEvent& e) final
    {
        swallowingPress = false;
        if (OnMouseDown(e))
        {
            // A taken right-button press (a context menu) owns the rest of that press.
            swallowingPress = e.mods.isRightButtonDown();
            return;
        }
        Untaken(e, &juce::MouseListener::mouseDown, [&] { Base::mouseDown(e); });
    }
    void mouseDrag(const juce::MouseEvent& e) final
    {
        if (swallowingPress || OnMouseDrag(e))
            return;
        Untaken(e, &juce::MouseListener::mouseDrag, [&] { Base::mouseDrag(e); });
    }
    void mouseUp(const juce::MouseEvent& e) final
    {
        if (std::exchange(swallowingPress, false) || OnMouseUp(e))
            return;
        Untaken(e, &juce::MouseListener::mouseUp, [&] { Base::mouseUp(e); });
    }
    void mouseDoubleClick(const juce::MouseEvent& e) final
    {
        if (!OnMouseDoubleClick(e))
            Untaken(e, &juce::MouseListener::mouseDoubleClick, [&] { Base::mouseDoubleClick(e); });
    }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) final
    {
        if (OnMouseWheelMove(e, wheel))
            return;
        if constexpr (kForwardsUntakenMouse<Base>)
            ComponentDetail::ForwardWheelToAncestor(*this, e, wheel);
        else
            Base::mouseWheelMove(e, wheel);
    }
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) final
    {
        if (OnMouseMagnify(e, scaleFactor))
            return;
        if constexpr (kForwardsUntakenMouse<Base>)
            ComponentDetail::ForwardMagnifyToAncestor(*this, e, scaleFactor);
        else
            Base::mouseMagnify(e, scaleFactor);
    }

private:
    template <typename BaseCall>
    void Untaken(const juce::MouseEvent& e, void (juce::MouseListener::*callback)(const juce::MouseEvent&),
                 BaseCall&& baseCall)
    {
        if constexpr (kForwardsUntakenMouse<Base>)
            ComponentDetail::ForwardToAncestor(*this, e, callback);
        else
            baseCall();
    }

    void EnsureInitialised()
    {
        // Visible is not enough: the component (or an ancestor) must be on the desktop.
        if (initialised || this->getPeer() == nullptr)
            return;
        if (this->getName().isEmpty())
            this->setName(GetClassName());
        if (auto error = Initialise(); error.isNotEmpty())
            throw std::runtime_error(error.toStdString());
        initialised = true;
    }

    bool initialised = false;
    bool swallowingPress = false;
};

extern template class PryxComponentT<juce::Component>;
extern template class PryxComponentT<juce::DocumentWindow>;
extern template class PryxComponentT<juce::TableListBox>;
extern template class PryxComponentT<juce::Label>;
extern template class PryxComponentT<juce::TabbedComponent>;
// After its own initialisation the toolbar item lets the button move its shortcut key listener.
extern template class PryxComponentT<juce::ToolbarItemComponent>;
extern template class PryxComponentT<juce::PopupMenu::CustomComponent>;
} // namespace pz::View
