#include "PryxShared/View/Docking/DockingContainer.h"

#include "PryxShared/View/Components/ComponentProperties.h"
#include "PryxShared/View/Docking/DockableComponentFrameTitleBar.h"
#include "PryxShared/View/Docking/DockingController.h"
#include "PryxShared/View/Docking/Splitter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pz::View::Docking
{
namespace
{
IDockableComponent* AsDockable(const juce::Component* view)
{
    return dynamic_cast<IDockableComponent*>(const_cast<juce::Component*>(view));
}

int ClampToLimits(int value, std::optional<int> minimum, std::optional<int> maximum)
{
    const auto high = maximum.value_or(std::numeric_limits<int32_t>::max());
    if (value > high)
        return high;
    return std::max(value, minimum.value_or(0));
}
} // namespace

IDockingContainer* FindParentDockingContainer(const juce::Component* component)
{
    for (auto* parent = component != nullptr ? component->getParentComponent() : nullptr; parent != nullptr;
         parent = parent->getParentComponent())
        if (auto* container = dynamic_cast<IDockingContainer*>(parent))
            return container;
    return nullptr;
}

DockingContainer::DockingContainer() = default;

DockingContainer::~DockingContainer()
{
    masterReference.clear();
    // Frames first, while the views they show are still alive.
    entries.clear();
}

bool DockingContainer::IsEmpty() const
{
    return getNumChildComponents() == 0;
}

bool DockingContainer::Contains(const juce::Component* view) const
{
    return FindParentDockingContainer(view) == static_cast<const IDockingContainer*>(this);
}

const DockEntry* DockingContainer::findDockInfo(const juce::Component* view) const
{
    auto found = std::find_if(entries.begin(), entries.end(),
                              [view](const DockEntry& entry) { return entry.component.get() == view; });
    return found != entries.end() ? &*found : nullptr;
}

DockEntry* DockingContainer::findDockInfo(const juce::Component* view)
{
    return const_cast<DockEntry*>(std::as_const(*this).findDockInfo(view));
}

const DockEntry& DockingContainer::getDockInfo(const juce::Component* view) const
{
    if (const auto* entry = findDockInfo(view))
        return *entry;
    throw std::runtime_error("DockingContainer::findDockInfo(): Unable to find specified component.");
}

DockEntry& DockingContainer::getDockInfo(const juce::Component* view)
{
    return const_cast<DockEntry&>(std::as_const(*this).getDockInfo(view));
}

bool DockingContainer::IsComponentVisible(const juce::Component* view) const
{
    return getDockInfo(view).frame->isVisible();
}

DockPosition DockingContainer::GetDockPosition(const juce::Component* view) const
{
    return getDockInfo(view).position;
}

DockState DockingContainer::GetDockState(const juce::Component* view) const
{
    return getDockInfo(view).state;
}

bool DockingContainer::IsResizing(const juce::Component* view) const
{
    const auto* entry = findDockInfo(view);
    if (entry == nullptr || entry->frame->GetSplitter() == nullptr)
        return false;
    return entry->frame->GetSplitter()->IsBeingDragged();
}

DockEntry DockingContainer::MakeEntry(juce::Component& view, DockPosition position, DockState state, int32_t width,
                                      int32_t height)
{
    auto* dockable = AsDockable(&view);
    DockEntry entry;
    entry.typeId = dockable != nullptr ? dockable->GetTypeId() : juce::Uuid::null();
    entry.position = position;
    entry.state = state;
    entry.width = width;
    entry.height = height;
    if (dockable != nullptr)
        entry.component = std::shared_ptr<juce::Component>(dockable->shared_from_this(), &view);
    else
        throw std::bad_weak_ptr();
    entry.frame = std::make_unique<DockableComponentFrame>(this, &view, position);
    return entry;
}

DockEntry& DockingContainer::InsertEntry(DockEntry entry, std::optional<int> index)
{
    if (auto* dockable = AsDockable(entry.component.get()); dockable != nullptr && !dockable->CanDockAt(entry.position))
        entry.position = dockable->GetDefaultDockPosition();
    if (!index || entry.position == DockPosition::Fill || *index < 0 || *index >= static_cast<int>(entries.size()))
        return entries.emplace_back(std::move(entry));
    return *entries.insert(entries.begin() + *index, std::move(entry));
}

void DockingContainer::AddDockableComponent(juce::Component* view, DockPosition position)
{
    auto* dockable = AsDockable(view);
    if (dockable == nullptr || position == DockPosition::None)
        return;
    // Before anything moves: a view no shared pointer owns cannot be docked.
    auto keepAlive = dockable->shared_from_this();

    auto scope = BeginNotificationScope(DockingNotificationHint::LayoutChanging, DockingNotificationHint::LayoutChanged);
    if (auto* previous = FindParentDockingContainer(view); previous != nullptr && previous != this)
        previous->RemoveDockableComponent(view);

    const auto order = dockable->GetDockOrder(position);
    if (findDockInfo(view) != nullptr)
        RemoveDockableComponent(view);

    std::optional<int> index;
    if (position != DockPosition::Fill)
    {
        index = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& entry = entries[i];
            if (entry.position == DockPosition::Fill)
                continue;
            if (auto* other = AsDockable(entry.component.get()); other != nullptr && other->GetDockOrder(entry.position) > order)
                index = static_cast<int>(i) + 1;
        }
    }

    auto& entry = InsertEntry(MakeEntry(*view, position, DockState::Expanded, view->getWidth(), view->getHeight()), index);
    entry.frame->setVisible(true);
    addAndMakeVisible(*entry.frame);
    RunLayout();
}

void DockingContainer::ClearEntries()
{
    removeAllChildren();
    entries.clear();
}

void DockingContainer::RemoveDockableComponent(juce::Component* view)
{
    auto scope = BeginNotificationScope(DockingNotificationHint::LayoutChanging, DockingNotificationHint::LayoutChanged);
    auto found = std::find_if(entries.begin(), entries.end(),
                              [view](const DockEntry& entry) { return entry.component.get() == view; });
    if (found != entries.end())
    {
        // Keep the view until its frame has let it go, even when this entry was its last owner.
        auto keepAlive = found->component;
        entries.erase(found);
    }
    RunLayout();
}

void DockingContainer::RemoveAll()
{
    auto scope = BeginNotificationScope(DockingNotificationHint::LayoutChanging, DockingNotificationHint::LayoutChanged);
    ClearEntries();
    RunLayout();
}

void DockingContainer::SetExpanded(juce::Component* view, bool expand)
{
    auto& entry = getDockInfo(view);
    auto* dockable = AsDockable(view);
    if (dockable == nullptr || !dockable->CanCollapse())
        return;
    entry.state = expand ? DockState::Expanded : DockState::Collapsed;
    if (expand)
        entry.frame->Expand();
    else
        entry.frame->Collapse();
    RunLayout();
    // The frame may keep its size (a bar as wide as the view), so lay its parts out in any case.
    entry.frame->resized();
}

void DockingContainer::Expand(juce::Component* view)
{
    SetExpanded(view, true);
}

void DockingContainer::Collapse(juce::Component* view)
{
    SetExpanded(view, false);
}

void DockingContainer::ToggleExpanded(juce::Component* view)
{
    SetExpanded(view, getDockInfo(view).state != DockState::Expanded);
}

void DockingContainer::Float(juce::Component* view)
{
    if (view == nullptr)
        return;
    const auto screenBounds = view->getScreenBounds();
    DockingController::DockOrigin origin;
    if (const auto* entry = findDockInfo(view))
        origin = { this, entry->position };
    // The floating window takes its own share of the view before this container lets it go.
    std::shared_ptr<IDockableComponent> keepAlive;
    if (auto* dockable = AsDockable(view))
        keepAlive = dockable->weak_from_this().lock();
    RemoveDockableComponent(view);
    DockingController::CreateFloatingWindow(view, screenBounds, origin);
}

void DockingContainer::SetComponentVisible(juce::Component* view, bool visible)
{
    auto scope = BeginNotificationScope(DockingNotificationHint::LayoutChanging, DockingNotificationHint::LayoutChanged);
    if (auto* entry = findDockInfo(view))
    {
        if (entry->state == DockState::Collapsed)
        {
            if (auto* dockable = AsDockable(view); dockable != nullptr && dockable->CanCollapse())
                Expand(view);
            else
                entry->state = DockState::Expanded;
        }
        entry->frame->setVisible(visible);
    }
    RunLayout();
}

void DockingContainer::SetMargin(int32_t newMargin)
{
    margin = newMargin;
    RunLayout();
}

juce::String DockingContainer::onInit()
{
    initialisedForLayout = true;
    return {};
}

void DockingContainer::resized()
{
    lastLayoutPasses = 0;
    if (!initialisedForLayout)
        return;
    if (inLayout)
    {
        relayoutRequested = true;
        return;
    }
    // Laying a frame out changes its view's bounds, which asks for another pass; a few settle it.
    do
    {
        relayoutRequested = false;
        const auto wasInLayout = std::exchange(inLayout, true);
        LayoutPass();
        inLayout = wasInLayout;
        ++lastLayoutPasses;
    } while (relayoutRequested && lastLayoutPasses < kMaxLayoutPasses);
}

void DockingContainer::childBoundsChanged(juce::Component*)
{
    if (inLayout || inChildBoundsChanged)
        return;
    const auto wasInChildBoundsChanged = std::exchange(inChildBoundsChanged, true);
    RunLayout();
    inChildBoundsChanged = wasInChildBoundsChanged;
}

void DockingContainer::LayoutPass()
{
    auto free = juce::Rectangle<int>(margin, 0, getWidth() - 2 * margin, getHeight() - margin);
    if (free.getWidth() <= 0 || free.getHeight() <= 0)
        return;

    DockableComponentFrame* fill = nullptr;
    for (auto& entry : entries)
    {
        auto& frame = *entry.frame;
        if (!frame.isVisible())
            continue;
        const auto* view = entry.component.get();
        const auto* dockable = AsDockable(view);
        const int titleBar = dockable != nullptr && dockable->HasTitleBar() ? kTitleBarThickness : 0;
        const int splitter = dockable != nullptr && dockable->IsResizable() ? kSplitterThickness : 0;
        const auto limits = GetSizeLimits(*view);
        const int width = ClampToLimits(view->getWidth(), limits.minWidth, limits.maxWidth);
        const int height = ClampToLimits(view->getHeight(), limits.minHeight, limits.maxHeight);
        const bool expanded = entry.state == DockState::Expanded;

        switch (entry.position)
        {
        case DockPosition::Left:
        case DockPosition::Right:
        {
            // The title bar sits above the view, so only a collapsed frame is as wide as the bar.
            const int w = std::min(expanded ? width + splitter : titleBar, free.getWidth());
            if (entry.position == DockPosition::Left)
            {
                frame.setBounds(free.getX(), free.getY(), w, free.getHeight());
                free.removeFromLeft(w);
            }
            else
            {
                frame.setBounds(free.getRight() - w, free.getY(), w, free.getHeight());
                free.removeFromRight(w);
            }
            break;
        }
        case DockPosition::Top:
        case DockPosition::Bottom:
        {
            const int h = std::min(expanded ? height + splitter + titleBar : titleBar, free.getHeight());
            if (entry.position == DockPosition::Top)
            {
                frame.setBounds(free.getX(), free.getY(), free.getWidth(), h);
                free.removeFromTop(h);
            }
            else
            {
                frame.setBounds(free.getX(), free.getBottom() - h, free.getWidth(), h);
                free.removeFromBottom(h);
            }
            break;
        }
        case DockPosition::Fill:
            fill = &frame;
            break;
        case DockPosition::None:
            break;
        }
    }
    if (fill != nullptr)
        fill->setBounds(free);
}
} // namespace pz::View::Docking
