#pragma once

// The panels' drawing interfaces, which the shared look and feel implements, and the collapsible
// panel's content, title and expand/collapse listeners.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pz::View::Components
{
// The collapsible panel: a title label above a content component that is shown or hidden. The
// header drawing and layout come with the views that use it; accessibility clients see it through
// PanelAccessibilityHandler.
class Panel : public juce::Component
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawPanelBackground(juce::Graphics& g, Panel& panel) = 0;
    };

    class ExpandCollapseListener
    {
    public:
        virtual ~ExpandCollapseListener() = default;
        virtual void PanelExpanded(Panel& panel) = 0;
        virtual void PanelCollapsed(Panel& panel) = 0;
    };

    void paint(juce::Graphics& g) override
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
            methods->DrawPanelBackground(g, *this);
    }

    // Neither is owned: the content may go away while the panel lives.
    void SetContent(juce::Component* newContent) { content = newContent; }
    juce::Component* GetContent() const { return content.getComponent(); }
    void SetTitleLabel(juce::Label* label) { titleLabel = label; }
    juce::Label* GetTitleLabel() const { return titleLabel.getComponent(); }

    // Lays the panel out again after the content was shown or hidden.
    virtual void Relayout() { resized(); }

    // Adding a listener twice registers it once.
    void AddExpandCollapseListener(ExpandCollapseListener* listener)
    {
        if (listener != nullptr && !HasExpandCollapseListener(listener))
            expandCollapseListeners.push_back(listener);
    }
    void RemoveExpandCollapseListener(ExpandCollapseListener* listener)
    {
        expandCollapseListeners.erase(
            std::remove(expandCollapseListeners.begin(), expandCollapseListeners.end(), listener),
            expandCollapseListeners.end());
    }
    bool HasExpandCollapseListener(ExpandCollapseListener* listener) const
    {
        return std::find(expandCollapseListeners.begin(), expandCollapseListeners.end(), listener)
               != expandCollapseListeners.end();
    }
    // In registration order. A listener removed by an earlier one is skipped; one added during the
    // calls waits for the next change.
    void NotifyExpandCollapse(bool expanded)
    {
        const auto snapshot = expandCollapseListeners;
        for (auto* listener : snapshot)
            if (HasExpandCollapseListener(listener))
                expanded ? listener->PanelExpanded(*this) : listener->PanelCollapsed(*this);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Component::SafePointer<juce::Component> content;
    juce::Component::SafePointer<juce::Label> titleLabel;
    std::vector<ExpandCollapseListener*> expandCollapseListeners;
};

class FlowLayoutPanelEx : public juce::Component
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void DrawFlowLayoutPanelBackground(juce::Graphics& g, FlowLayoutPanelEx& panel) = 0;
    };

    void paint(juce::Graphics& g) override
    {
        if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
            methods->DrawFlowLayoutPanelBackground(g, *this);
    }
};
} // namespace pz::View::Components
