#include "PryxShared/View/Components/FlowLayoutPanelEx.h"

#include "PryxShared/View/Components/ComponentProperties.h"

#include <limits>

namespace pz::View::Components
{
FlowLayoutPanelEx::FlowLayoutPanelEx()
{
    setAccessible(false);
}

void FlowLayoutPanelEx::SetItemMode(juce::Component& child, int mode)
{
    for (auto& entry : itemModes)
        if (entry.first == &child)
        {
            entry.second = mode;
            UpdateLayout();
            return;
        }
    itemModes.emplace_back(&child, mode);
    UpdateLayout();
}

int FlowLayoutPanelEx::ModeOf(const juce::Component* child) const
{
    for (const auto& entry : itemModes)
        if (entry.first == child)
            return entry.second;
    return 0;
}

int FlowLayoutPanelEx::GetContentHeight() const
{
    int height = (getNumChildComponents() + 1) * spacing;
    for (auto* child : getChildren())
        height += child->getHeight();
    return height;
}

juce::String FlowLayoutPanelEx::onInit()
{
    layoutSuspended = false;
    UpdateLayout();
    return {};
}

void FlowLayoutPanelEx::paint(juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*>(&getLookAndFeel()))
        methods->DrawFlowLayoutPanelBackground(g, *this);
}

void FlowLayoutPanelEx::childrenChanged()
{
    PryxComponentT::childrenChanged();
    UpdateLayout();
}

void FlowLayoutPanelEx::resized()
{
    PryxComponentT::resized();
    UpdateLayout();
}

void FlowLayoutPanelEx::childBoundsChanged(juce::Component* child)
{
    PryxComponentT::childBoundsChanged(child);
    UpdateLayout();
}

void FlowLayoutPanelEx::UpdateLayout()
{
    // Also the re-entrancy guard: moving the children calls back in here.
    if (layoutSuspended)
        return;
    const juce::ScopedValueSetter<bool> guard(layoutSuspended, true);
    itemModes.erase(std::remove_if(itemModes.begin(), itemModes.end(), [](const auto& e) { return e.first == nullptr; }),
                    itemModes.end());

    const bool across = orientation == 1;
    const auto lengthOf = [across](const juce::Component& c) { return across ? c.getWidth() : c.getHeight(); };
    const auto& children = getChildren();

    std::vector<juce::Component*> stretchy;
    int fixedSum = 0;
    for (auto* child : children)
    {
        if (ModeOf(child) == ModeStretch)
            stretchy.push_back(child);
        else
            fixedSum += lengthOf(*child);
    }

    if (!stretchy.empty())
    {
        const int panelLength = across ? getWidth() : getHeight();
        int free = juce::jmax(0, panelLength - (children.size() + 1) * spacing - fixedSum);
        std::vector<int> sizes(stretchy.size(), 0);
        std::vector<std::pair<int, int>> limits;
        for (auto* child : stretchy)
        {
            const auto l = GetSizeLimits(*child);
            const auto minimum = across ? l.minWidth : l.minHeight;
            const auto maximum = across ? l.maxWidth : l.maxHeight;
            limits.emplace_back(minimum.value_or(0), maximum.value_or(std::numeric_limits<int>::max()));
        }
        int previousFree = -1;
        while (free > 0 && free != previousFree)
        {
            previousFree = free;
            const int share = juce::jmax(free / static_cast<int>(stretchy.size()), 1);
            for (size_t i = 0; i < stretchy.size() && free > 0; ++i)
            {
                const int wanted = sizes[i] + share;
                const int newSize = wanted > limits[i].second ? limits[i].second : juce::jmax(wanted, limits[i].first);
                free -= newSize - sizes[i];
                sizes[i] = newSize;
            }
        }
        for (size_t i = 0; i < stretchy.size(); ++i)
        {
            auto* child = stretchy[i];
            if (across)
                child->setSize(sizes[i], child->getHeight());
            else
                child->setSize(child->getWidth(), sizes[i]);
        }
    }

    int offset = spacing;
    for (auto* child : children)
    {
        if (across)
            child->setBounds(offset, 0, child->getWidth(), getHeight());
        else
            child->setBounds(0, offset, getWidth(), child->getHeight());
        offset += lengthOf(*child) + spacing;
    }
    if (itemModes.empty())
        setSize(getWidth(), offset);
}
} // namespace pz::View::Components
