#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <atomic>

namespace pz::View::Presentation::Themes::ThemeEditor
{
namespace
{
std::atomic<int32_t> nextGroupId { 0 };

void Export(const ThemeItem& item, int32_t kind, juce::Array<juce::var>& entries, ColorScheme& scheme)
{
    if (item.GetKind() == kind)
    {
        const auto colour = kind == ThemeItem::PaletteColour ? scheme.GetPaletteColour(item.GetId())
                                                             : scheme.GetElementColour(item.GetId());
        juce::DynamicObject::Ptr entry(new juce::DynamicObject());
        entry->setProperty("id", item.GetId());
        entry->setProperty("argb", ToArgbText(colour));
        entries.add(juce::var(entry.get()));
    }
    for (const auto& child : item.GetChildren())
        Export(*child, kind, entries, scheme);
}

template <typename T>
T* FindOfType(ThemeItem& item)
{
    if (auto* found = dynamic_cast<T*>(&item))
        return found;
    for (const auto& child : item.GetChildren())
        if (auto* found = FindOfType<T>(*child))
            return found;
    return nullptr;
}
} // namespace

ThemeItem::ThemeItem(int32_t k, int32_t i, std::string n, std::string d, uint64_t f)
    : kind(k), id(i), name(std::move(n)), description(std::move(d)), flags(f)
{
}

ThemeItem::~ThemeItem() = default;

std::optional<juce::Colour> ThemeItem::GetColour() const
{
    return std::nullopt;
}

bool ThemeItem::Reset()
{
    const bool changed = SetColour(std::nullopt, true);
    if (changed)
        BroadcastChanged();
    return changed;
}

bool ThemeItem::IsModified() const
{
    return false;
}

bool ThemeItem::SetColour(std::optional<juce::Colour> colour, bool notify)
{
    auto& scheme = ColorScheme::GetInstance();
    switch (kind)
    {
        case PaletteColour: return scheme.SetPaletteColour(id, colour, notify);
        case ElementColour: return scheme.SetElementColour(id, colour, notify);
        default: return false;
    }
}

bool ThemeItem::SetColourAndBroadcast(std::optional<juce::Colour> colour)
{
    const bool changed = SetColour(colour, true);
    if (changed)
        BroadcastChanged();
    return changed;
}

void ThemeItem::BroadcastChanged()
{
    Broadcast(ThemeItemNotificationHint::ItemChanged);
}

void ThemeItem::NotifyTree(ThemeItem& item)
{
    item.BroadcastChanged();
    for (const auto& child : item.children)
        NotifyTree(*child);
}

std::string ThemeItem::GetPath(const ThemeItem& item)
{
    std::string path = item.name;
    for (const ThemeItem* above = item.parent; above != nullptr; above = above->parent)
        path = above->name + "  \xe2\x86\x92  " + path;
    return path;
}

ThemeItem* ThemeItem::FindItem(ThemeItem& item, Key key)
{
    if (item.GetKey() == key)
        return &item;
    for (const auto& child : item.children)
        if (auto* found = FindItem(*child, key))
            return found;
    return nullptr;
}

PaletteGroupThemeItem* ThemeItem::FindPaletteGroup(ThemeItem& item)
{
    return FindOfType<PaletteGroupThemeItem>(item);
}

UiElementGroupThemeItem* ThemeItem::FindUiElementGroup(ThemeItem& item)
{
    return FindOfType<UiElementGroupThemeItem>(item);
}

void ThemeItem::ExportPalette(const ThemeItem& item, juce::Array<juce::var>& entries, ColorScheme& scheme)
{
    Export(item, PaletteColour, entries, scheme);
}

void ThemeItem::ExportOverrides(const ThemeItem& item, juce::Array<juce::var>& entries, ColorScheme& scheme)
{
    Export(item, ElementColour, entries, scheme);
}

GroupThemeItem::GroupThemeItem(std::string n, std::string d, uint64_t f, std::vector<std::unique_ptr<ThemeItem>> items)
    : ThemeItem(Group, nextGroupId.fetch_add(1), std::move(n), std::move(d), f)
{
    children = std::move(items);
    for (auto& child : children)
    {
        child->parent = this;
        child->hasParent = true;
    }
}

bool GroupThemeItem::Reset()
{
    bool changed = false;
    for (auto& child : children)
        changed = child->Reset() || changed;
    return changed;
}

bool GroupThemeItem::IsModified() const
{
    for (const auto& child : children)
        if (child->IsModified())
            return true;
    return false;
}

std::optional<juce::Colour> PaletteThemeItem::GetColour() const
{
    return ColorScheme::GetInstance().GetPaletteColour(GetId());
}

bool PaletteThemeItem::IsModified() const
{
    return ColorScheme::GetInstance().IsPaletteColourModified(GetId());
}

std::optional<juce::Colour> UiElementThemeItem::GetColour() const
{
    return ColorScheme::GetInstance().GetElementColour(GetId());
}

bool UiElementThemeItem::IsModified() const
{
    return ColorScheme::GetInstance().HasElementOverride(GetId());
}
} // namespace pz::View::Presentation::Themes::ThemeEditor
