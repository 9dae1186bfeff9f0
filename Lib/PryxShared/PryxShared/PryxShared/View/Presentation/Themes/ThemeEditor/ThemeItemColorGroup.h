#pragma once

// The grid of one group item: its colour cells and nested groups in columns (an item flagged as
// a column break starts a new one), with the group's name as a title row when it has one.
// Sibling grids line up column for column; small top-level grids take four columns.
// Message thread only.
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemComponent.h"

#include <memory>
#include <vector>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItemColorGroup : public ThemeItemComponent
{
public:
    static constexpr int TitleHeight = 20;
    static constexpr int Gap = 10;
    static constexpr int MinimumRowHeight = 80;

    explicit ThemeItemColorGroup(ThemeItem& group);
    ~ThemeItemColorGroup() override;

    int GetMinimumHeight() const override { return hasTitle ? 30 : 10; }
    int GetMinimumWidth() const override { return preferredWidth; }
    int GetPreferredWidth() const override { return preferredWidth; }
    int GetPreferredHeight() const override { return preferredHeight; }
    int GetColumnSpan() const override { return columnSpan; }
    std::vector<int> GetRowHeights() const override;

    bool HasTitle() const noexcept { return hasTitle; }
    int GetRowCount() const noexcept { return rowCount; }
    int GetColumnCount() const noexcept { return columnCount; }
    // The cells of one column, top to bottom.
    std::vector<ThemeItemComponent*> GetColumn(int index) const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    using Column = std::vector<std::unique_ptr<ThemeItemComponent>>;

    static int SpanOf(const Column& column);
    // Colour cells keep their 80 pixels; nested groups raise their row to their preferred height.
    std::vector<int> LayoutRowHeights() const;
    void AlignColumnsWithSiblings();

    bool hasTitle = false;
    std::vector<Column> columns;
    int rowCount = 0;
    int columnCount = 0;
    int columnSpan = 1;
    int preferredHeight = 0;
    int preferredWidth = 0;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
