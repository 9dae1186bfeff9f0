#pragma once

// A docked view whose real content is not built yet: it carries its kind's type id and docking
// answers so layouts, commands and menus already treat it as the real view, and it says plainly
// that its content is not available.
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Docking/AppView.h"

#include <initializer_list>

namespace pryx::View
{
// A page whose content is not built yet (an inspector, the loop browser).
class NotAvailableView final : public juce::Component
{
public:
    explicit NotAvailableView(const juce::String& viewName) { setName(viewName); }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::grey);
        g.setFont(13.0f);
        g.drawText(getName() + " - not available", getLocalBounds().reduced(6), juce::Justification::centredTop, true);
    }
};

struct DockAnswers
{
    juce::String title;
    bool hasTitleBar = false;
    bool resizable = false;
    pz::View::Docking::DockPosition defaultPosition = pz::View::Docking::DockPosition::Fill;
    std::initializer_list<pz::View::Docking::DockPosition> allowed;
    int32_t order = 1;
    bool collapsible = false;
};

template <typename Tag>
class StandInView : public pz::View::PryxComponentT<juce::Component>, public pz::View::Docking::AppView<Tag>
{
public:
    StandInView(const juce::String& viewName, const DockAnswers& dockAnswers) : answers(dockAnswers)
    {
        for (auto p : dockAnswers.allowed)
            allowedMask |= 1u << static_cast<unsigned>(p);
        setName(viewName);
        setOpaque(true);
    }

    juce::String GetTitle() const override { return answers.title; }
    bool HasTitleBar() const override { return answers.hasTitleBar; }
    bool IsResizable() const override { return answers.resizable; }
    pz::View::Docking::DockPosition GetDefaultDockPosition() const override { return answers.defaultPosition; }
    bool CanDockAt(pz::View::Docking::DockPosition p) const override
    {
        return (allowedMask & (1u << static_cast<unsigned>(p))) != 0;
    }
    int32_t GetDockOrder(pz::View::Docking::DockPosition) const override { return answers.order; }
    bool CanCollapse() const override { return answers.collapsible; }
    bool CanClose() override { return false; }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId).darker(0.2f));
        g.setColour(juce::Colours::grey);
        g.drawRect(getLocalBounds());
        g.setFont(13.0f);
        g.drawText(getName() + " - not available", getLocalBounds().reduced(6), juce::Justification::centred, true);
    }

private:
    DockAnswers answers;
    unsigned allowedMask = 0;
};
} // namespace pryx::View
