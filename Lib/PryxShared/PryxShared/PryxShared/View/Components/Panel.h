#pragma once

// The collapsible panel: a header row (collapse button, title, optional header component) above one
// content component. It is expanded exactly while its content is visible, and its own height and
// size limits follow the content. Message thread only.
#include "PryxShared/View/Components/FlowLayoutPanelEx.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace pz::View::Components
{
class Button;
class Label;

class Panel : public PryxComponentT<juce::Component>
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

    enum HeaderWidthMode
    {
        HeaderKeepsWidth = 0,
        HeaderFillsRow = 1,
    };

    enum HeaderVisibilityMode
    {
        HeaderWhileExpanded = 0,
        HeaderWhileCollapsed = 1,
        HeaderAlways = 2,
    };

    enum ContentSizingMode
    {
        PanelFollowsContent = 0,
        ContentFillsPanel = 1,
    };

    static constexpr int HeaderHeight = 20;

    Panel();
    ~Panel() override;

    void SetIsCollapsible(bool collapsible);
    bool IsCollapsible() const noexcept { return collapseButton != nullptr; }
    void SetTitle(const std::string& title);
    std::string GetTitle() const;
    void SetContentComponent(juce::Component* content, int sizingMode);
    void SetHeaderComponent(juce::Component* header);
    juce::Component* GetContentComponent() const noexcept { return content.getComponent(); }
    juce::Component* GetHeaderComponent() const noexcept { return header.getComponent(); }
    int GetContentSizingMode() const noexcept { return contentSizingMode; }
    void SetContentSizingMode(int mode) noexcept { contentSizingMode = mode; }
    void SetHeaderWidthMode(int mode) noexcept { headerWidthMode = mode; }
    void SetHeaderVisibilityMode(int mode) noexcept { headerVisibilityMode = mode; }

    void Expand();
    void Collapse();
    void Toggle();
    bool IsExpanded() const;
    bool IsCollapsed() const { return !IsExpanded(); }
    bool HasHeader() const;
    void Refresh();
    void ApplyHeaderStyle(bool force);

    virtual int GetHeaderHeight() const;
    virtual int GetContentHeight() const;
    int GetCollapsedHeight() const { return GetHeaderHeight() + 10; }
    int GetExpandedHeight() const { return GetHeaderHeight() + GetContentHeight() + 15; }
    int GetDesiredHeight() const { return IsExpanded() ? GetExpandedHeight() : GetCollapsedHeight(); }
    int GetTitleAreaRight() const;

    void AddListener(ExpandCollapseListener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void RemoveListener(ExpandCollapseListener* listener) { listeners.removeFirstMatchingValue(listener); }

    Button* GetCollapseButton() const noexcept { return collapseButton.get(); }
    Label* GetTitleLabel() const noexcept { return titleLabel.get(); }

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;
    bool OnMouseUp(const juce::MouseEvent& e) override;
    // Accessibility clients see a group titled like the panel, expandable, with a toggle action.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    // The steps of onInit after a subclass has made its header and content.
    void FinishInit();
    bool IsLayoutSuspended() const noexcept { return layoutSuspended; }

private:
    void CallListeners(bool expanded);

    std::unique_ptr<Button> collapseButton;
    std::unique_ptr<Label> titleLabel;
    juce::Component::SafePointer<juce::Component> header;
    int headerWidthMode = HeaderKeepsWidth;
    int headerVisibilityMode = HeaderAlways;
    juce::Component::SafePointer<juce::Component> content;
    int contentSizingMode = PanelFollowsContent;
    bool layoutSuspended = true;
    juce::Array<ExpandCollapseListener*> listeners;
};
} // namespace pz::View::Components
