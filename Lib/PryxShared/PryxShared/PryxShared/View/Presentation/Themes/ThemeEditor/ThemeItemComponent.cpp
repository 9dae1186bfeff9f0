#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItemComponent.h"

namespace pz::View::Presentation::Themes::ThemeEditor
{
ThemeItemComponent::ThemeItemComponent(ThemeItem* shownItem) : item(shownItem)
{
    if (item != nullptr)
        StartListening(item);
}

ThemeItemComponent::~ThemeItemComponent()
{
    if (item != nullptr)
        StopListening(item);
}

void ThemeItemComponent::SetItem(ThemeItem* newItem)
{
    const bool same = (item == nullptr && newItem == nullptr)
                      || (item != nullptr && newItem != nullptr && item->GetKey() == newItem->GetKey());
    if (same)
        return;
    if (item != nullptr)
        StopListening(item);
    item = newItem;
    if (item != nullptr)
        StartListening(item);
    OnItemChanged();
}

void ThemeItemComponent::onNotification(const pz::Utils::Notification<ThemeItemNotificationHint>&)
{
    OnItemChanged();
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
