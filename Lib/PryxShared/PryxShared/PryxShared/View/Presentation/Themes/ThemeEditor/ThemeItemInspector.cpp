#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemInspector.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
constexpr int kMargin = 10;
}

ThemeItemInspector::ThemeItemInspector() = default;

ThemeItemInspector::~ThemeItemInspector() = default;

void ThemeItemInspector::SetItem(ThemeItem* newItem)
{
    ThemeItemComponent::SetItem(newItem);
    groups.clear();
    if (newItem != nullptr && newItem->GetKind() == ThemeItem::Group)
    {
        groups.push_back(std::make_unique<ThemeItemColorGroup>(*newItem));
        addAndMakeVisible(*groups.back());
    }
    resized();
    if (const int height = GetMinimumHeight(); height != getHeight())
        setSize(getWidth(), height);
}

int ThemeItemInspector::GetMinimumHeight() const
{
    int height = 0;
    for (const auto& group : groups)
        height += group->GetPreferredHeight();
    return height;
}

void ThemeItemInspector::resized()
{
    int y = kMargin;
    for (const auto& group : groups)
    {
        const int height = std::max(0, group->GetPreferredHeight());
        group->setBounds(kMargin, y, std::max(0, getWidth() - 2 * kMargin), height);
        y += height;
    }
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
