#pragma once

// The right side of the overrides panel: the colour grid of the group selected in the tree.
// Any other item, or none, leaves it empty. Message thread only.
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemColorGroup.h"

#include <memory>
#include <vector>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItemInspector : public ThemeItemComponent
{
public:
    ThemeItemInspector();
    ~ThemeItemInspector() override;

    void SetItem(ThemeItem* newItem) override;
    int GetMinimumHeight() const override;
    const std::vector<std::unique_ptr<ThemeItemColorGroup>>& GetGroups() const noexcept { return groups; }

    void resized() override;

private:
    std::vector<std::unique_ptr<ThemeItemColorGroup>> groups;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
