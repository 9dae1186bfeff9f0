#include "PryxShared/View/Components/FormLayoutView.h"

#include "PryxShared/View/Presentation/PryxSharedLookAndFeel.h"

#include <algorithm>

namespace pz::View::Components
{
namespace
{
constexpr int defaultHeaderComponentWidth = 36;
constexpr int defaultHeaderComponentHeight = 22;
} // namespace

FormLayoutView::Section::Section(const juce::String& title, int sectionKind) : titleLabel(title, 0), kind(sectionKind)
{
    if (title.isNotEmpty())
    {
        titleLabel.setFont(juce::Font(11.0f, juce::Font::bold));
        titleLabel.setAlpha(0.8f);
        addAndMakeVisible(titleLabel);
    }
}

void FormLayoutView::Section::AddRow(juce::Component& component, int height)
{
    if (height < 1)
        height = component.getHeight();
    const int rowHeight = std::max(height, MinRowHeight);
    component.setSize(0, rowHeight);
    rows.push_back({ &component, rowHeight });
    addAndMakeVisible(component);
}

void FormLayoutView::Section::SetHeaderComponent(juce::Component* component)
{
    headerComponent = component;
    if (component != nullptr)
        addAndMakeVisible(component);
}

bool FormLayoutView::Section::HasHeader() const
{
    return titleLabel.isVisible() || (headerComponent != nullptr && headerComponent->isVisible());
}

int FormLayoutView::Section::GetHeight() const
{
    int height = kind == Separator ? SeparatorHeight : (HasHeader() ? HeaderHeight : 0);
    bool first = true;
    for (const auto& row : rows)
    {
        if (row.component == nullptr || !row.component->isVisible())
            continue;
        height += (first ? 0 : RowGap) + row.height;
        first = false;
    }
    return height;
}

void FormLayoutView::Section::resized()
{
    const int w = getWidth();
    int remaining = getHeight();
    int headerHeight = 0;
    if (kind == Separator)
        headerHeight = std::min(remaining, SeparatorHeight);
    else if (HasHeader())
        headerHeight = std::min(remaining, HeaderHeight);
    remaining -= headerHeight;

    int titleWidth = w;
    if (kind != Separator && headerComponent != nullptr && headerComponent->isVisible())
    {
        const int g = headerComponent->getWidth() > 0 ? headerComponent->getWidth() : defaultHeaderComponentWidth;
        const int m = headerComponent->getHeight() > 0 ? headerComponent->getHeight() : defaultHeaderComponentHeight;
        const int slot = std::min(w, g);
        headerComponent->setBounds(w - slot + (slot - g) / 2, (headerHeight - m) / 2, g, m);
        titleWidth -= slot;
    }
    if (titleLabel.isVisible())
        titleLabel.setBounds(0, 0, titleWidth, headerHeight);

    int y = headerHeight;
    bool first = true;
    for (const auto& row : rows)
    {
        if (row.component == nullptr || !row.component->isVisible())
            continue;
        if (!first)
        {
            const int gap = std::min(remaining, RowGap);
            y += gap;
            remaining -= gap;
        }
        first = false;
        const int height = std::min(remaining, row.height);
        row.component->setBounds(0, y, w, height);
        y += height;
        remaining -= height;
    }
}

void FormLayoutView::Section::paint(juce::Graphics& g)
{
    if (kind != Separator)
        return;
    const auto area = juce::Rectangle<int>(0, 0, getWidth(), getHeight() / 2).toFloat();
    if (auto* shared = dynamic_cast<Presentation::PryxSharedLookAndFeel*>(&getLookAndFeel()))
        shared->DrawBottomSeparator(g, area);
    else
    {
        g.setColour(findColour(juce::Label::textColourId).withAlpha(0.3f));
        g.fillRect(area.withTop(area.getBottom() - 1.0f));
    }
}

FormLayoutView::FormLayoutView()
{
    viewport.setViewedComponent(&content, false);
    addAndMakeVisible(viewport);
}

FormLayoutView::~FormLayoutView()
{
    sections.clear();
    viewport.setViewedComponent(nullptr, false);
}

void FormLayoutView::AddSeparator()
{
    sections.push_back(std::make_shared<Section>(juce::String(), Section::Separator));
    content.addAndMakeVisible(*sections.back());
}

FormLayoutView::Section& FormLayoutView::AddSection(const juce::String& title)
{
    if (!sections.empty())
        AddSeparator();
    sections.push_back(std::make_shared<Section>(title, Section::Titled));
    content.addAndMakeVisible(*sections.back());
    return *sections.back();
}

int FormLayoutView::GetContentHeight() const
{
    int height = 0;
    for (const auto& section : sections)
        if (section->isVisible())
            height += section->GetHeight();
    return height;
}

void FormLayoutView::resized()
{
    viewport.setBounds(getLocalBounds());
    // Size the content first so the viewport knows whether a scroll bar takes part of the width.
    content.setSize(viewport.getMaximumVisibleWidth(), GetContentHeight());
    const int width = viewport.getMaximumVisibleWidth();
    int y = 0;
    for (const auto& section : sections)
    {
        if (!section->isVisible())
            continue;
        const int height = section->GetHeight();
        section->setBounds(0, y, width, height);
        y += height;
    }
    content.setBounds(0, 0, width, y);
}
} // namespace pz::View::Components
