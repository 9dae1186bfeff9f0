#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColorGroup.h"

#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColor.h"

#include <numeric>

namespace pz::View::Presentation::Themes::ThemeEditor
{
ThemeItemColorGroup::ThemeItemColorGroup(ThemeItem& group)
    : ThemeItemComponent(&group), hasTitle(!group.GetName().empty())
{
    columns.emplace_back();
    for (const auto& child : group.GetChildren())
    {
        if (child->HasFlags(ThemeItem::HiddenGroupFlag))
            continue;
        if (child->HasFlags(ThemeItem::ColumnBreakFlag) && !columns.back().empty())
            columns.emplace_back();
        std::unique_ptr<ThemeItemComponent> cell;
        if (child->GetKind() == ThemeItem::Group)
            cell = std::make_unique<ThemeItemColorGroup>(*child);
        else
            cell = std::make_unique<ThemeItemColor>(*child);
        addAndMakeVisible(*cell);
        columns.back().push_back(std::move(cell));
    }

    columnCount = static_cast<int>(columns.size());
    columnSpan = 0;
    for (const auto& column : columns)
        columnSpan += SpanOf(column);
    columnSpan = std::max(1, columnSpan);
    for (const auto& column : columns)
        rowCount = std::max(rowCount, static_cast<int>(column.size()));

    const auto rows = LayoutRowHeights();
    preferredWidth = std::max(300, columnSpan < 2 ? columnSpan * 110 + 10 : columnSpan * 130 - 10);
    preferredHeight = (hasTitle ? TitleHeight : 0) + (rowCount < 2 ? 10 : rowCount * 10)
                      + std::accumulate(rows.begin(), rows.end(), 0);
}

ThemeItemColorGroup::~ThemeItemColorGroup() = default;

int ThemeItemColorGroup::SpanOf(const Column& column)
{
    return column.empty() ? 1 : std::max(1, column.front()->GetColumnSpan());
}

std::vector<int> ThemeItemColorGroup::LayoutRowHeights() const
{
    std::vector<int> rows(static_cast<size_t>(rowCount), MinimumRowHeight);
    for (const auto& column : columns)
        for (size_t r = 0; r < column.size(); ++r)
            if (const auto* nested = dynamic_cast<const ThemeItemColorGroup*>(column[r].get()))
                rows[r] = std::max(rows[r], nested->GetPreferredHeight());
    return rows;
}

std::vector<int> ThemeItemColorGroup::GetRowHeights() const
{
    std::vector<int> rows(static_cast<size_t>(rowCount), MinimumRowHeight);
    for (const auto& column : columns)
        for (size_t r = 0; r < column.size(); ++r)
        {
            const auto cellRows = column[r]->GetRowHeights();
            rows[r] = std::max(rows[r], cellRows.empty() ? MinimumRowHeight : cellRows.front());
        }
    return rows;
}

std::vector<ThemeItemComponent*> ThemeItemColorGroup::GetColumn(int index) const
{
    std::vector<ThemeItemComponent*> cells;
    if (index >= 0 && index < static_cast<int>(columns.size()))
        for (const auto& cell : columns[static_cast<size_t>(index)])
            cells.push_back(cell.get());
    return cells;
}

void ThemeItemColorGroup::paint(juce::Graphics& g)
{
    if (!hasTitle)
        return;
    g.setColour(juce::Colour(0xff949494u));
    g.drawText(juce::String::fromUTF8(GetItem()->GetName().c_str()), 0, 0, getWidth(), TitleHeight,
               juce::Justification::centredLeft, true);
}

void ThemeItemColorGroup::AlignColumnsWithSiblings()
{
    const auto* parentGroup = dynamic_cast<const ThemeItemColorGroup*>(getParentComponent());
    int siblingSpan = 0;
    if (parentGroup != nullptr)
        for (auto* sibling : parentGroup->getChildren())
            if (const auto* group = dynamic_cast<const ThemeItemColorGroup*>(sibling))
                siblingSpan = std::max(siblingSpan, group->columnSpan);

    if ((parentGroup != nullptr && parentGroup->columnSpan != 0) || columnSpan > 3)
    {
        if (columnSpan < siblingSpan)
        {
            columns.resize(static_cast<size_t>(columns.size() + static_cast<size_t>(siblingSpan - columnSpan)));
            columnCount = siblingSpan;
            columnSpan = siblingSpan;
        }
    }
    else
    {
        // A small top-level grid keeps the column width of a four-column one.
        columns.resize(std::max<size_t>(columns.size(), 4));
        columnCount = 4;
        columnSpan = 4;
    }
}

void ThemeItemColorGroup::resized()
{
    AlignColumnsWithSiblings();

    juce::Grid grid;
    grid.columnGap = juce::Grid::Px(Gap);
    grid.rowGap = juce::Grid::Px(Gap);

    int line = 1;
    int lastLine = 1;
    for (const auto& column : columns)
    {
        const int span = SpanOf(column);
        if (!column.empty())
            lastLine = line + span;
        for (size_t r = 0; r < column.size(); ++r)
        {
            auto& cell = *column[r];
            const int row = static_cast<int>(r) + 1;
            juce::GridItem item(cell);
            item = item.withArea(row, line, row + 1, line + span);
            if (dynamic_cast<ThemeItemColorGroup*>(&cell) == nullptr)
                item = item.withHeight(static_cast<float>(ThemeItemColor::CellHeight))
                           .withAlignSelf(juce::GridItem::AlignSelf::start);
            grid.items.add(item);
        }
        line += span;
    }

    // A wide nested grid can push cells past the declared count; never let the grid guess.
    const int templateColumns = std::max(columnSpan, lastLine - 1);
    for (int i = 0; i < templateColumns; ++i)
        grid.templateColumns.add(juce::Grid::TrackInfo(juce::Grid::Fr(1)));
    for (const int height : LayoutRowHeights())
        grid.templateRows.add(juce::Grid::TrackInfo(juce::Grid::Px(height)));

    const int top = hasTitle ? TitleHeight : 0;
    grid.performLayout({ 0, top, getWidth(), std::max(0, getHeight() - top) });
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
