#pragma once

// Tags of a collection as coloured chips that wrap like text: one chip per tag, optional "All" and
// favourites chips, and a "+" button that opens the "Add Tag" dialog. Chips can be selected as a
// filter; the owner hears of the selection through a callback. Message thread only.
#include "PryxShared/Media/PryxTagCollection.h"
#include "PryxShared/View/Components/Label.h"
#include "PryxShared/View/Components/PryxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace pz::View::Components
{
enum PryxTagCollectionViewFlags : unsigned
{
    Selectable = 0x02,
    ShowAddButton = 0x04,
    AllowRemove = 0x08,
    AllowEdit = 0x10,
    ShowAllTag = 0x20,
    ShowFavouritesTag = 0x40,
};

class PryxTagComponent : public PryxComponentT<juce::Component>
{
public:
    using Tag = Media::PryxTagCollection::Tag;

    PryxTagComponent(const Tag& tag, bool selectable);
    ~PryxTagComponent() override;

    void UpdateFromTag(const Tag& tag);
    // Only a selectable chip changes; one that is not always shows as selected.
    void SetSelected(bool shouldBeSelected);
    bool IsSelected() const noexcept { return selected; }
    bool IsSelectable() const noexcept { return selectable; }
    void SetShown(bool shouldBeShown) noexcept { shown = shouldBeShown; }
    bool IsShown() const noexcept { return shown; }
    const Tag& GetTag() const noexcept { return tag; }
    Label& GetLabel() noexcept { return label; }

    juce::String onInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The chip's clicks belong to the collection component listening to it.
    bool OnMouseDown(const juce::MouseEvent&) override { return true; }
    bool OnMouseUp(const juce::MouseEvent&) override { return true; }

private:
    void UpdateLabelAndSize();
    bool IsFavourites() const;

    Tag tag;
    Label label;
    bool selected = false;
    bool selectable = false;
    bool shown = true;
    std::unique_ptr<juce::Drawable> star;
};

// The favourites tag is known by its id whatever its label.
bool IsFavouriteTag(const PryxTagComponent& chip);
// Chip order: labels with ASCII letters lowered, byte by byte, a prefix first.
bool CompareTagNames(const PryxTagComponent& a, const PryxTagComponent& b);

class PryxTagCollectionComponent : public PryxComponentT<juce::Component>,
                                   public pz::Utils::UIListener<Media::ETagCollectionNotificationHint>,
                                   public juce::Button::Listener
{
public:
    using SelectionCallback = std::function<void(const std::set<juce::Uuid>& selectedIds, bool allSelected)>;

    PryxTagCollectionComponent(std::shared_ptr<Media::PryxTagCollection> collection, void* owner, bool showAllTag,
                               bool showFavouritesTag, bool chipsSelectable, bool showAddButton, bool allowRemove,
                               bool allowEdit, bool selectedFirst);
    ~PryxTagCollectionComponent() override;

    void SetSelectionChangedCallback(SelectionCallback callback) { onSelectionChanged = std::move(callback); }
    void SetVisibleTagNames(const std::set<juce::String>& names);
    void SetSelectedTagIds(const std::set<juce::Uuid>& ids);
    int GetMinimumWidth() const noexcept { return maxChipWidth; }
    void UpdateLayout();
    void RebuildChips();
    void NotifySelection();

    PryxTagComponent* GetAllChip() const noexcept { return allChip.get(); }
    PryxTagComponent* GetFavouritesChip() const noexcept { return favouritesChip.get(); }
    const std::vector<std::unique_ptr<PryxTagComponent>>& GetChips() const noexcept { return chips; }
    PryxTagComponent* FindChip(const juce::Uuid& id) const;
    juce::TextButton& GetAddButton() noexcept { return addButton; }
    void* GetOwner() const noexcept { return owner; }

    juce::String onInit() override;
    void resized() override;
    bool OnMouseDown(const juce::MouseEvent& e) override;
    bool OnMouseUp(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;

    // The "Add Tag" dialog's completion: selects the new chip instead of "All".
    void SelectAddedTag(const juce::Uuid& id);

protected:
    void onNotification(const pz::Utils::Notification<Media::ETagCollectionNotificationHint>& notification) override;

private:
    std::unique_ptr<PryxTagComponent> MakeChip(const Media::PryxTagCollection::Tag& tag);
    void ShowChipMenu(PryxTagComponent& chip, juce::Point<int> screenPosition);

    std::shared_ptr<Media::PryxTagCollection> collection;
    std::unique_ptr<PryxTagComponent> allChip;
    std::unique_ptr<PryxTagComponent> favouritesChip;
    std::vector<std::unique_ptr<PryxTagComponent>> chips;
    juce::TextButton addButton { "+", "Add Tag" };
    int maxChipHeight = 0;
    int maxChipWidth = 0;
    bool chipsSelectable = false;
    bool showAddButton = false;
    bool allowRemove = false;
    bool allowEdit = false;
    bool selectedFirst = false;
    SelectionCallback onSelectionChanged;
    void* owner = nullptr;
};

// The collection component lets go of the callers' collection: the component behind a weak
// reference, when it still exists and is one.
PryxTagCollectionComponent* GetTagCollectionComponent(const juce::Component::SafePointer<juce::Component>& reference);

class PryxTagCollectionView : public juce::Viewport
{
public:
    enum PresentationFlags : unsigned
    {
        SelectedFirst = 0x02,
    };

    PryxTagCollectionView(std::shared_ptr<Media::PryxTagCollection> collection, void* owner, unsigned flags,
                          unsigned presentationFlags);
    ~PryxTagCollectionView() override;

    // Tag chips in display order, then the favourites chip when it is selected.
    std::vector<juce::Uuid> GetSelectedTagIds() const;
    void SetVisibleTagNames(const std::set<juce::String>& names) { component.SetVisibleTagNames(names); }
    void SetSelectionChangedCallback(PryxTagCollectionComponent::SelectionCallback callback)
    {
        component.SetSelectionChangedCallback(std::move(callback));
    }
    PryxTagCollectionComponent& GetComponent() noexcept { return component; }

    void resized() override;

    // The collection the tag views of other parts of the program open with; released when the
    // last view goes.
    static std::shared_ptr<Media::PryxTagCollection>& SharedCollection();
    static int GetLiveViewCount();

private:
    PryxTagCollectionComponent component;
    void* owner = nullptr;
};
} // namespace pz::View::Components
