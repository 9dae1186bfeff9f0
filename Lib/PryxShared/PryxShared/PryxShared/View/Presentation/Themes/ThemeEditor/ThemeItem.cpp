#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include "PryxShared/View/Presentation/ImageCache.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/IThemeEditor.h"

#include <atomic>
#include <functional>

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

void ThemeItem::addContextMenuItems(juce::PopupMenu& menu) const
{
    // The tree owns its items for the program's life, so the actions may keep pointers.
    auto* self = const_cast<ThemeItem*>(this);
    const auto resetEntry = [&menu, self] {
        menu.addItem("Reset", self->IsModified(), false, [self] {
            if (auto* editor = IThemeEditor::GetCurrent())
                editor->ResetItem(*self);
        });
    };
    if (kind == Group)
    {
        resetEntry();
        return;
    }

    menu.addItem("Copy", [self] {
        if (const auto colour = self->GetColour())
            juce::SystemClipboard::copyTextToClipboard(juce::String::toHexString(static_cast<int>(colour->getARGB())));
    });
    menu.addItem("Paste", [self] {
        const auto argb = static_cast<juce::uint32>(juce::SystemClipboard::getTextFromClipboard().getHexValue32());
        if (self->SetColour(juce::Colour(argb), true))
        {
            self->BroadcastChanged();
            if (auto* editor = IThemeEditor::GetCurrent())
                editor->ApplyChanges();
        }
    });

    const auto* pair = parent;
    const bool canSwap = pair != nullptr && pair->children.size() == 2 && pair->children[0]->HasFlags(BackgroundFlag)
                         && pair->children[1]->HasFlags(ForegroundFlag);
    menu.addItem("Swap", canSwap, false, [pair] {
        auto& first = *pair->children[0];
        auto& second = *pair->children[1];
        const auto a = first.GetColour();
        const auto b = second.GetColour();
        if (first.SetColour(b, true))
            first.BroadcastChanged();
        if (second.SetColour(a, true))
            second.BroadcastChanged();
        if (auto* editor = IThemeEditor::GetCurrent())
            editor->ApplyChanges();
    });
    menu.addSeparator();
    resetEntry();
    menu.addSeparator();
    menu.addItem("Highlight", [self] { self->Highlight(); });
}

void ThemeItem::ShowContextMenu()
{
    juce::PopupMenu menu;
    if (auto* editor = IThemeEditor::GetCurrent())
        menu.setLookAndFeel(&editor->GetEditorLookAndFeel());
    addContextMenuItems(menu);
    const auto at = juce::Desktop::getMousePosition();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ at.x, at.y, 1, 1 }));
}

void ThemeItem::Highlight()
{
    auto* editor = IThemeEditor::GetCurrent();
    if (editor == nullptr)
        return;
    const auto remembered = GetColour();
    for (const auto flash : { 0xffffffffu, 0xff000000u, 0xffffffffu, 0xff000000u })
    {
        SetColour(juce::Colour(flash), false);
        editor->ApplyChanges();
        juce::Thread::sleep(50);
    }
    // Setting black over the flash's black would be no change and leave the flash's override.
    if (remembered && remembered->getARGB() == 0xff000000u)
    {
        SetColour(std::nullopt, false);
        editor->GetColorScheme().Rebuild();
    }
    SetColour(remembered, false);
    editor->ApplyChanges();
    BroadcastChanged();
}

void ThemeItem::PaintSwatch(juce::Graphics& g, const ThemeItem& item, juce::Rectangle<float> area)
{
    if (auto drawable = item.GetSwatchDrawable())
    {
        SetCurrentColour(*drawable, juce::Colour(item.IsModified() ? 0xffffffffu : 0xff797979u));
        drawable->drawWithin(g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
        return;
    }

    std::vector<const ThemeItem*> leaves;
    std::function<void(const ThemeItem&)> collect = [&](const ThemeItem& node) {
        for (const auto& child : node.children)
        {
            if (leaves.size() >= 4)
                return;
            if (child->GetKind() == Group)
                collect(*child);
            else
                leaves.push_back(child.get());
        }
    };
    collect(item);
    bool anyModified = false;
    for (const auto* leaf : leaves)
        anyModified = anyModified || leaf->IsModified();

    const auto colourOf = [](const ThemeItem& node) { return node.GetColour().value_or(juce::Colour(0x00000000u)); };
    juce::Graphics::ScopedSaveState state(g);
    juce::Path shape;
    shape.addRoundedRectangle(area, 3.0f);
    g.reduceClipRegion(shape);

    const float midX = area.getX() + area.getWidth() * 0.5f;
    const float midY = area.getY() + area.getHeight() * 0.5f;
    const auto left = area.withRight(midX + 0.25f);
    const auto right = area.withLeft(midX - 0.25f);
    if (leaves.empty())
    {
        g.setColour(colourOf(item));
        g.fillRect(area);
    }
    else if (leaves.size() == 1)
    {
        g.setColour(colourOf(*leaves[0]));
        g.fillRect(area);
    }
    else if (leaves.size() == 2)
    {
        g.setColour(colourOf(*leaves[0]));
        g.fillRect(left);
        g.setColour(colourOf(*leaves[1]));
        g.fillRect(right);
    }
    else
    {
        for (size_t i = 0; i < leaves.size(); ++i)
        {
            const auto column = i % 2 == 0 ? left : right;
            const auto cell = i / 2 == 0 ? column.withBottom(midY + 0.25f) : column.withTop(midY - 0.25f);
            g.setColour(colourOf(*leaves[i]));
            g.fillRect(cell);
        }
    }
    g.setColour(juce::Colour(anyModified ? 0xffffffffu : 0xff797979u));
    g.drawRoundedRectangle(area, 3.0f, 1.0f);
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
