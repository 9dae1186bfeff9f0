#include "PryxShared/View/Docking/DockableComponentFrame.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Docking/DockableComponentFrameTitleBar.h"
#include "PryxShared/View/Docking/IDockableComponent.h"
#include "PryxShared/View/Docking/IDockingContainer.h"
#include "PryxShared/View/Docking/Splitter.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"

namespace pz::View::Docking
{
namespace
{
juce::Uuid& TitleBarViewTypeId()
{
    static juce::Uuid id = juce::Uuid::null();
    return id;
}

juce::Colour ThemeColour(const juce::Component& component, int32_t id)
{
    if (auto* lookAndFeel = dynamic_cast<Presentation::LookAndFeel*>(&component.getLookAndFeel()))
        return Presentation::FindThemeColour(*lookAndFeel, id);
    return {};
}

// A dimension can be resized unless both its limits are set and equal.
bool IsResizableDimension(std::optional<int> minimum, std::optional<int> maximum)
{
    return !(minimum && maximum && *minimum == *maximum);
}
} // namespace

DockableComponentFrame::DockableComponentFrame(IDockingContainer* c, juce::Component* view, DockPosition p)
    : container(c), content(view), position(p)
{
}

DockableComponentFrame::~DockableComponentFrame()
{
    // The view belongs to its dock entry; only let go of it.
    if (content != nullptr && content->getParentComponent() == this)
        removeChildComponent(content);
}

void DockableComponentFrame::SetTitleBarViewTypeId(const juce::Uuid& typeId)
{
    TitleBarViewTypeId() = typeId;
}

juce::String DockableComponentFrame::onInit()
{
    auto* dockable = dynamic_cast<IDockableComponent*>(content);
    if (dockable != nullptr && dockable->HasTitleBar())
    {
        titleBar.reset();
        titleBar = std::make_unique<DockableComponentFrameTitleBar>(container, content);
        titleBar->SetTitle(dockable->GetTitle().toUpperCase());
        addAndMakeVisible(*titleBar);
    }

    const bool expanded = dockable == nullptr || container == nullptr || container->IsExpanded(content);
    content->setVisible(expanded);
    addChildComponent(content);

    if (position != DockPosition::Fill && dockable != nullptr && dockable->IsResizable())
    {
        const auto limits = GetSizeLimits(*content);
        std::optional<juce::ResizableEdgeComponent::Edge> edge;
        switch (position)
        {
        case DockPosition::Left:
            if (IsResizableDimension(limits.minWidth, limits.maxWidth))
                edge = juce::ResizableEdgeComponent::rightEdge;
            break;
        case DockPosition::Right:
            if (IsResizableDimension(limits.minWidth, limits.maxWidth))
                edge = juce::ResizableEdgeComponent::leftEdge;
            break;
        case DockPosition::Top:
            if (IsResizableDimension(limits.minHeight, limits.maxHeight))
                edge = juce::ResizableEdgeComponent::bottomEdge;
            break;
        case DockPosition::Bottom:
            if (IsResizableDimension(limits.minHeight, limits.maxHeight))
                edge = juce::ResizableEdgeComponent::topEdge;
            break;
        default:
            break;
        }
        if (edge)
        {
            splitter.reset();
            splitter = std::make_unique<Splitter>(this, *edge);
            addChildComponent(*splitter);
            splitter->setVisible(expanded);
        }
    }
    return {};
}

void DockableComponentFrame::SetContentShown(bool shown)
{
    if (titleBar != nullptr)
        titleBar->UpdateButton();
    if (content != nullptr)
        content->setVisible(shown);
    if (splitter != nullptr)
        splitter->setVisible(shown);
    // No layout here: the view keeps its size until the container has sized the frame for it.
}

void DockableComponentFrame::Expand()
{
    SetContentShown(true);
}

void DockableComponentFrame::Collapse()
{
    SetContentShown(false);
}

void DockableComponentFrame::resized()
{
    auto r = getLocalBounds();
    const bool shown = content != nullptr && content->isVisible();
    const bool hasSplitter = splitter != nullptr && shown;
    auto clipT = [](int room) { return std::min(kTitleBarThickness, std::max(room, 0)); };
    auto clipS = [](int room) { return std::min(kSplitterThickness, std::max(room, 0)); };
    const int width = getWidth();
    const int height = getHeight();

    switch (position)
    {
    case DockPosition::Left:
        if (hasSplitter)
        {
            const int s = clipS(width);
            splitter->setBounds(width - s, 0, s, height);
            r.setWidth(r.getWidth() - s);
        }
        if (titleBar != nullptr)
        {
            if (shown)
                titleBar->setBounds(r.removeFromTop(clipT(height)));
            else
                titleBar->setBounds(r.removeFromLeft(clipT(r.getWidth())));
        }
        break;
    case DockPosition::Right:
        if (hasSplitter)
        {
            const int s = clipS(width);
            splitter->setBounds(0, 0, s, height);
            r.removeFromLeft(s);
        }
        if (titleBar != nullptr)
        {
            if (shown)
                titleBar->setBounds(r.removeFromTop(clipT(height)));
            else
                titleBar->setBounds(r.removeFromRight(clipT(r.getWidth())));
        }
        break;
    case DockPosition::Top:
        if (titleBar != nullptr)
            titleBar->setBounds(r.removeFromTop(clipT(height)));
        if (hasSplitter)
            splitter->setBounds(r.removeFromBottom(clipS(r.getHeight())));
        break;
    case DockPosition::Bottom:
    {
        int s = 0;
        if (hasSplitter)
        {
            s = clipS(height);
            splitter->setBounds(0, 0, width, s);
        }
        r.removeFromTop(s);
        if (titleBar != nullptr)
            titleBar->setBounds(r.removeFromTop(clipT(height - s)));
        break;
    }
    case DockPosition::Fill:
        if (titleBar != nullptr)
            titleBar->setBounds(r.removeFromTop(clipT(height)));
        break;
    case DockPosition::None:
        break;
    }

    if (shown && r.getWidth() > 0 && r.getHeight() > 0)
        content->setBounds(r);
}

void DockableComponentFrame::childBoundsChanged(juce::Component* child)
{
    // Only the view's size matters to the layout; the bar and splitter follow the frame.
    if (child != content)
        return;
    if (auto* containerComponent = dynamic_cast<juce::Component*>(container))
        containerComponent->resized();
}

void DockableComponentFrame::paint(juce::Graphics& g)
{
    g.fillAll(ThemeColour(*this, 2013));
}

void DockableComponentFrame::OnPaintOverChildren(juce::Graphics& g)
{
    if (auto* dockable = dynamic_cast<IDockableComponent*>(content);
        dockable != nullptr && !TitleBarViewTypeId().isNull() && dockable->GetTypeId() == TitleBarViewTypeId())
        return;
    juce::Rectangle<int> line;
    const auto bounds = getLocalBounds();
    switch (position)
    {
    case DockPosition::Left: line = bounds.withLeft(bounds.getRight() - 1); break;
    case DockPosition::Right: line = bounds.withWidth(std::min(1, bounds.getWidth())); break;
    case DockPosition::Top: line = bounds.withTop(bounds.getBottom() - 1); break;
    case DockPosition::Bottom: line = bounds.withHeight(std::min(1, bounds.getHeight())); break;
    default: return;
    }
    g.setColour(ThemeColour(*this, 3));
    g.fillRect(line.getIntersection(bounds));
}
} // namespace pz::View::Docking
