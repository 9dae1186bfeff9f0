#pragma once

// The common base of the theme editor's item views: holds the item it shows (not owned; the
// colour scheme's tree outlives every view), listens to it, and answers its grid sizes.
// Message thread only.
#include "PryxShared/View/Components/PryxComponent.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include <vector>

namespace pz::View::Presentation::Themes::ThemeEditor
{
class ThemeItemComponent : public pz::View::PryxComponentT<juce::Component>,
                           public pz::Utils::UIListener<ThemeItemNotificationHint>
{
public:
    explicit ThemeItemComponent(ThemeItem* item = nullptr);
    ~ThemeItemComponent() override;

    // Items with the same kind and id count as the same item, whatever their address.
    virtual void SetItem(ThemeItem* newItem);
    virtual int GetMinimumHeight() const = 0;
    virtual int GetMinimumWidth() const { return getWidth(); }
    virtual int GetPreferredHeight() const { return GetMinimumHeight(); }
    virtual int GetPreferredWidth() const { return GetMinimumWidth(); }
    virtual int GetColumnSpan() const { return 1; }
    virtual std::vector<int> GetRowHeights() const { return { GetMinimumHeight() }; }
    virtual void OnItemChanged() {}

    ThemeItem* GetItem() const noexcept { return item; }

protected:
    void onNotification(const pz::Utils::Notification<ThemeItemNotificationHint>& notification) override;

private:
    ThemeItem* item = nullptr;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
