#include "PryxShared/View/Components/PryxTagCollectionView.h"

#include "PryxShared/View/Components/Dialog.h"
#include "PryxShared/View/Components/PryxTagEditor.h"
#include "PryxShared/View/Presentation/ImageCache.h"

#include <algorithm>
#include <cmath>

namespace pz::View::Components
{
namespace
{
constexpr char starSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                           R"(<path fill="#000000" d="M8 0.8l2.2 4.6 5 0.7-3.6 3.5 0.9 5-4.5-2.4-4.5 2.4 )"
                           R"(0.9-5-3.6-3.5 5-0.7z"/></svg>)";
constexpr int edge = 4;
constexpr int rowGapAfterSelected = 20;
int liveViews = 0;
} // namespace

PryxTagComponent::PryxTagComponent(const Tag& newTag, bool isSelectable)
    : label({}, 14), selected(!isSelectable), selectable(isSelectable)
{
    label.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    UpdateFromTag(newTag);
}

PryxTagComponent::~PryxTagComponent() = default;

bool PryxTagComponent::IsFavourites() const { return tag.id == Media::PryxTagCollection::FavouritesTagId; }

void PryxTagComponent::UpdateFromTag(const Tag& newTag)
{
    tag = newTag;
    if (IsFavourites())
        star = Presentation::ImageCache::GetImage(starSvg, sizeof(starSvg) - 1,
                                                  juce::Colour(Media::PryxTagCollection::FavouritesColour));
    UpdateLabelAndSize();
    SetSelected(selected); // colours follow the new tag colour
    repaint();
}

void PryxTagComponent::UpdateLabelAndSize()
{
    label.setText(tag.label, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    auto font = label.getFont();
    font.setHeight(font.getHeight() + 2.0f);
    const auto textWidth = std::max(std::ceil(font.getStringWidthFloat("AAAA")),
                                    std::ceil(font.getStringWidthFloat(tag.label)));
    setSize(static_cast<int>(textWidth) + 4, juce::roundToInt(font.getHeight()) + 4);
}

void PryxTagComponent::SetSelected(bool shouldBeSelected)
{
    if (selectable)
        selected = shouldBeSelected;
    const juce::Colour colour(tag.color);
    if (selected)
        label.SetTextColour(colour.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white);
    else
        label.SetTextColour(colour.withAlpha(static_cast<juce::uint8>(0xbf)));
    if (star != nullptr)
        Presentation::SetCurrentColour(*star, selected ? juce::Colour(0x80000000u)
                                                       : juce::Colour(Media::PryxTagCollection::FavouritesColour));
    repaint();
}

juce::String PryxTagComponent::onInit()
{
    if (IsFavourites())
    {
        if (star == nullptr)
            UpdateFromTag(tag);
        resized();
    }
    else
        UpdateLabelAndSize();
    return {};
}

void PryxTagComponent::paint(juce::Graphics& g)
{
    const juce::Colour colour(tag.color);
    g.setColour(colour.withAlpha(selected ? 1.0f : 0.25f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 2.0f);
    if (star != nullptr)
    {
        const auto h = getHeight();
        star->drawWithin(g, juce::Rectangle<int>((getWidth() - h) / 2, 2, h, h - 4).toFloat(),
                         juce::RectanglePlacement::centred, 1.0f);
    }
}

void PryxTagComponent::resized()
{
    label.setBounds(IsFavourites() ? juce::Rectangle<int>() : getLocalBounds());
}

bool IsFavouriteTag(const PryxTagComponent& chip)
{
    return chip.GetTag().id == Media::PryxTagCollection::FavouritesTagId;
}

bool CompareTagNames(const PryxTagComponent& a, const PryxTagComponent& b)
{
    return Media::CompareTagLabels(a.GetTag().label, b.GetTag().label);
}

PryxTagCollectionComponent::PryxTagCollectionComponent(std::shared_ptr<Media::PryxTagCollection> tagCollection,
                                                       void* ownerPointer, bool showAllTag, bool showFavouritesTag,
                                                       bool selectableChips, bool withAddButton, bool removeAllowed,
                                                       bool editAllowed, bool selectedGoFirst)
    : collection(std::move(tagCollection)),
      chipsSelectable(selectableChips),
      showAddButton(withAddButton),
      allowRemove(removeAllowed),
      allowEdit(editAllowed),
      selectedFirst(selectedGoFirst),
      owner(ownerPointer)
{
    jassert(collection != nullptr);
    StartListening(collection.get());
    const auto addSpecialChip = [this](const Media::PryxTagCollection::Tag& tag) {
        auto chip = std::make_unique<PryxTagComponent>(tag, true);
        chip->SetSelected(false);
        chip->addMouseListener(this, false);
        addChildComponent(*chip);
        return chip;
    };
    if (showAllTag)
        allChip = addSpecialChip(collection->GetAllTag());
    if (showFavouritesTag)
        favouritesChip = addSpecialChip(collection->GetFavoritesTag());
    if (showAddButton)
    {
        addButton.addListener(this);
        addAndMakeVisible(addButton);
    }
    RebuildChips();
    UpdateLayout();
}

PryxTagCollectionComponent::~PryxTagCollectionComponent()
{
    if (collection != nullptr)
        StopListening(collection.get());
}

std::unique_ptr<PryxTagComponent> PryxTagCollectionComponent::MakeChip(const Media::PryxTagCollection::Tag& tag)
{
    auto chip = std::make_unique<PryxTagComponent>(tag, chipsSelectable);
    maxChipHeight = std::max(maxChipHeight, chip->getHeight());
    maxChipWidth = std::max(maxChipWidth, chip->getWidth());
    addAndMakeVisible(*chip);
    chip->addMouseListener(this, false);
    return chip;
}

void PryxTagCollectionComponent::RebuildChips()
{
    chips.clear();
    maxChipHeight = 0;
    maxChipWidth = 0;
    for (const auto& tag : collection->GetTags())
        chips.push_back(MakeChip(tag));
    if (!chips.empty())
    {
        maxChipHeight += 4;
        maxChipWidth += 4;
    }
}

PryxTagComponent* PryxTagCollectionComponent::FindChip(const juce::Uuid& id) const
{
    for (const auto& chip : chips)
        if (chip->GetTag().id == id)
            return chip.get();
    if (favouritesChip != nullptr && favouritesChip->GetTag().id == id)
        return favouritesChip.get();
    return nullptr;
}

void PryxTagCollectionComponent::UpdateLayout()
{
    const int width = getWidth();
    if (width <= 0)
        return;

    std::vector<PryxTagComponent*> selectedGroup;
    std::vector<PryxTagComponent*> otherGroup;
    const auto sortIntoGroups = [&](PryxTagComponent& chip) {
        chip.setVisible(chip.IsShown());
        if (!chip.IsShown())
            return;
        (selectedFirst && chip.IsSelected() ? selectedGroup : otherGroup).push_back(&chip);
    };
    if (favouritesChip != nullptr)
        sortIntoGroups(*favouritesChip);
    for (auto& chip : chips)
        sortIntoGroups(*chip);

    int x = edge;
    int y = edge;
    int lastBottom = 0;
    const auto flow = [&](const std::vector<PryxTagComponent*>& group) {
        for (auto* chip : group)
        {
            // A chip wider than the row still gets a row of its own rather than being skipped.
            if (x + edge + chip->getWidth() > width)
            {
                x = edge;
                y = y + edge + chip->getHeight();
            }
            chip->setTopLeftPosition(x, y);
            x = chip->getRight() + edge;
            lastBottom = chip->getBottom();
        }
    };

    flow(selectedGroup);
    if (allChip != nullptr)
    {
        allChip->setVisible(true);
        allChip->setTopLeftPosition(edge, selectedGroup.empty() ? edge : lastBottom + rowGapAfterSelected);
        lastBottom = allChip->getBottom();
        x = edge;
        y = lastBottom + edge;
    }
    else if (!selectedGroup.empty())
    {
        x = edge;
        y = lastBottom + rowGapAfterSelected;
    }
    flow(otherGroup);

    if (showAddButton)
    {
        addButton.setBounds(edge, lastBottom + edge, width - 2 * edge, 20);
        lastBottom = addButton.getBottom();
    }
    setSize(width, lastBottom + edge);
}

juce::String PryxTagCollectionComponent::onInit()
{
    UpdateLayout();
    return {};
}

void PryxTagCollectionComponent::resized() { UpdateLayout(); }

void PryxTagCollectionComponent::onNotification(
    const pz::Utils::Notification<Media::ETagCollectionNotificationHint>& notification)
{
    using Hint = Media::ETagCollectionNotificationHint;
    if (notification.hint != Hint::TagAdded && notification.hint != Hint::TagRemoved
        && notification.hint != Hint::TagChanged)
        return;
    const auto id = std::any_cast<juce::Uuid>(notification.data);
    switch (notification.hint)
    {
        case Hint::TagAdded:
            if (FindChip(id) == nullptr)
                if (const auto tag = collection->FindTagById(id))
                {
                    chips.push_back(MakeChip(*tag));
                    std::sort(chips.begin(), chips.end(),
                              [](const auto& a, const auto& b) { return CompareTagNames(*a, *b); });
                }
            break;
        case Hint::TagRemoved:
            chips.erase(std::remove_if(chips.begin(), chips.end(),
                                       [&](const auto& chip) { return chip->GetTag().id == id; }),
                        chips.end());
            break;
        case Hint::TagChanged:
            if (auto* chip = FindChip(id))
                if (const auto tag = collection->FindTagById(id))
                    chip->UpdateFromTag(*tag);
            break;
    }
    UpdateLayout();
}

bool PryxTagCollectionComponent::OnMouseDown(const juce::MouseEvent& e)
{
    auto* chip = dynamic_cast<PryxTagComponent*>(e.eventComponent);
    if (chip == nullptr || !e.mods.isPopupMenu() || (!allowRemove && !allowEdit))
        return false;
    if (chip == allChip.get() || chip == favouritesChip.get() || chip->GetTag().builtIn)
        return true;
    ShowChipMenu(*chip, e.getScreenPosition());
    return true;
}

void PryxTagCollectionComponent::ShowChipMenu(PryxTagComponent& chip, juce::Point<int> screenPosition)
{
    juce::PopupMenu menu;
    menu.addSectionHeader(chip.GetTag().label);
    if (allowRemove)
        menu.addItem(1, "Remove");
    if (allowRemove && allowEdit)
        menu.addSeparator();
    if (allowEdit)
        menu.addItem(2, "Edit");
    const auto id = chip.GetTag().id;
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetScreenArea({ screenPosition.x, screenPosition.y, 1, 1 }),
        [safeThis = SafePointer<PryxTagCollectionComponent>(this), id](int result) {
            if (safeThis == nullptr)
                return;
            if (result == 1)
            {
                auto options = juce::MessageBoxOptions()
                                   .withIconType(juce::MessageBoxIconType::WarningIcon)
                                   .withTitle("Confirm Tag Removal")
                                   .withMessage("This tag will be removed from all objects which may be currently "
                                                "using it. Are you sure you wish to proceed?")
                                   .withButton("OK")
                                   .withButton("Cancel");
                juce::AlertWindow::showAsync(options, [safeThis, id](int button) {
                    // The first button ("OK") answers 1.
                    if (button == 1 && safeThis != nullptr)
                        safeThis->collection->RemoveTag(id);
                });
            }
            else if (result == 2)
                Dialog::ShowAsync(safeThis.getComponent(), "Edit Tag",
                                  std::make_shared<PryxTagEditor>(safeThis->collection, id, safeThis.getComponent(),
                                                                  nullptr),
                                  Dialog::Completion());
        });
}

bool PryxTagCollectionComponent::OnMouseUp(const juce::MouseEvent& e)
{
    auto* chip = dynamic_cast<PryxTagComponent*>(e.eventComponent);
    if (chip == nullptr || !chipsSelectable || !e.mods.isLeftButtonDown())
        return false;
    if (chip == allChip.get())
    {
        if (allChip->IsSelected())
            return true;
        allChip->SetSelected(true);
        if (favouritesChip != nullptr)
            favouritesChip->SetSelected(false);
        for (auto& tagChip : chips)
            tagChip->SetSelected(false);
        if (onSelectionChanged)
            onSelectionChanged({}, true);
    }
    else
    {
        chip->SetSelected(!chip->IsSelected());
        if (chip->IsSelected() && allChip != nullptr)
            allChip->SetSelected(false);
        NotifySelection();
    }
    UpdateLayout();
    return true;
}

void PryxTagCollectionComponent::NotifySelection()
{
    std::set<juce::Uuid> ids;
    for (const auto& chip : chips)
        if (chip->IsSelected())
            ids.insert(chip->GetTag().id);
    if (favouritesChip != nullptr && favouritesChip->IsSelected())
        ids.insert(favouritesChip->GetTag().id);
    if (ids.empty() && allChip != nullptr && allChip->IsSelectable())
        allChip->SetSelected(true);
    if (onSelectionChanged)
        onSelectionChanged(ids, allChip != nullptr ? allChip->IsSelected() : ids.size() == chips.size());
}

void PryxTagCollectionComponent::buttonClicked(juce::Button* button)
{
    if (button != &addButton)
        return;
    auto editor = std::make_shared<PryxTagEditor>(
        collection, juce::Uuid::null(), this,
        [safeThis = SafePointer<PryxTagCollectionComponent>(this)](const juce::Uuid& id) {
            if (safeThis != nullptr)
                safeThis->SelectAddedTag(id);
        });
    Dialog::ShowAsync(this, "Add Tag", editor, Dialog::Completion());
}

void PryxTagCollectionComponent::SelectAddedTag(const juce::Uuid& id)
{
    auto* chip = FindChip(id);
    if (chip == nullptr)
        return;
    chip->SetSelected(true);
    if (allChip != nullptr)
        allChip->SetSelected(false);
    if (onSelectionChanged)
        onSelectionChanged({ id }, true);
    UpdateLayout();
}

void PryxTagCollectionComponent::SetVisibleTagNames(const std::set<juce::String>& names)
{
    for (auto& chip : chips)
        chip->SetShown(names.count(chip->GetTag().label) > 0);
    if (favouritesChip != nullptr)
        favouritesChip->SetShown(names.count(favouritesChip->GetTag().label) > 0);
    UpdateLayout();
}

void PryxTagCollectionComponent::SetSelectedTagIds(const std::set<juce::Uuid>& ids)
{
    for (auto& chip : chips)
        chip->SetSelected(ids.count(chip->GetTag().id) > 0);
    if (favouritesChip != nullptr)
        favouritesChip->SetSelected(ids.count(favouritesChip->GetTag().id) > 0);
}

PryxTagCollectionComponent* GetTagCollectionComponent(const juce::Component::SafePointer<juce::Component>& reference)
{
    return dynamic_cast<PryxTagCollectionComponent*>(reference.getComponent());
}

PryxTagCollectionView::PryxTagCollectionView(std::shared_ptr<Media::PryxTagCollection> collection,
                                             void* ownerPointer, unsigned flags, unsigned presentationFlags)
    : component(std::move(collection), ownerPointer, (flags & ShowAllTag) != 0, (flags & ShowFavouritesTag) != 0,
                (flags & Selectable) != 0, (flags & ShowAddButton) != 0, (flags & AllowRemove) != 0,
                (flags & AllowEdit) != 0, (presentationFlags & SelectedFirst) != 0),
      owner(ownerPointer)
{
    ++liveViews;
    setViewedComponent(&component, false);
    setScrollBarsShown(false, false, true, true);
}

PryxTagCollectionView::~PryxTagCollectionView()
{
    setViewedComponent(nullptr, false);
    if (--liveViews == 0)
        SharedCollection().reset();
}

std::shared_ptr<Media::PryxTagCollection>& PryxTagCollectionView::SharedCollection()
{
    static std::shared_ptr<Media::PryxTagCollection> shared;
    return shared;
}

int PryxTagCollectionView::GetLiveViewCount() { return liveViews; }

std::vector<juce::Uuid> PryxTagCollectionView::GetSelectedTagIds() const
{
    std::vector<juce::Uuid> ids;
    for (const auto& chip : component.GetChips())
        if (chip->IsSelected())
            ids.push_back(chip->GetTag().id);
    if (auto* favourites = component.GetFavouritesChip(); favourites != nullptr && favourites->IsSelected())
        ids.push_back(favourites->GetTag().id);
    return ids;
}

void PryxTagCollectionView::resized()
{
    juce::Viewport::resized();
    component.setSize(std::max(getWidth(), component.GetMinimumWidth()), component.getHeight());
}
} // namespace pz::View::Components
