#pragma once

// The tree of editable theme colours: groups, palette colours and user-interface element colours.
// Items keep no colours; every read and write goes to the colour scheme. Message thread only.
#include "PryxShared/Utils/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pz::View::Presentation::Themes
{
class ColorScheme;
}

namespace pz::View::Presentation::Themes::ThemeEditor
{
enum class ThemeItemNotificationHint : int32_t
{
    ItemChanged = 0,
};

class GroupThemeItem;
class PaletteGroupThemeItem;
class UiElementGroupThemeItem;

class ThemeItem : public pz::Utils::Broadcaster<ThemeItemNotificationHint>
{
public:
    enum Kind : int32_t
    {
        Group = 0,
        PaletteColour = 1,
        ElementColour = 2,
    };

    enum Flags : uint64_t
    {
        BackgroundFlag = 0x1,   // first of a swappable pair
        ForegroundFlag = 0x2,   // second of a swappable pair
        LogoTextFlag = 0x4,
        LogoIconFlag = 0x8,
        ButtonFlag = 0x10,      // with BackgroundFlag: dropped while buttons have no background
        HiddenGroupFlag = 0x10000,
        InitiallySelectedFlag = 0x20000,
        InitiallyOpenFlag = 0x40000,
        ColumnBreakFlag = 0x80000,
    };

    struct Key
    {
        int32_t kind = Group;
        int32_t id = 0;
        bool operator==(const Key& other) const noexcept { return kind == other.kind && id == other.id; }
    };

    ThemeItem(int32_t kind, int32_t id, std::string name, std::string description, uint64_t flags);
    ~ThemeItem() override;

    // Empty for groups.
    virtual std::optional<juce::Colour> GetColour() const;
    // Back to the baseline; answers whether anything changed.
    virtual bool Reset();
    virtual bool IsModified() const;
    // No item kind draws its swatch from a drawable yet.
    virtual std::shared_ptr<juce::Drawable> GetSwatchDrawable() const { return {}; }

    // An empty colour means back to the baseline. Groups change nothing.
    bool SetColour(std::optional<juce::Colour> colour, bool notify);
    bool SetColourAndBroadcast(std::optional<juce::Colour> colour);
    void BroadcastChanged();

    // Colour items: Copy, Paste, Swap, Reset, Highlight; groups: Reset. The actions reach the open
    // editor (IThemeEditor::GetCurrent) when they need to apply.
    void addContextMenuItems(juce::PopupMenu& menu) const;
    // The menu above at the mouse, in the editor's look.
    void ShowContextMenu();
    // Flashes the colour white and black across the application (blocks for 200 ms), then puts
    // it back without marking the theme changed. Needs an open editor.
    void Highlight();
    // The 16 x 16 swatch of the tree: the item's colour, or up to four of its leaves.
    static void PaintSwatch(juce::Graphics& g, const ThemeItem& item, juce::Rectangle<float> area);

    int32_t GetKind() const noexcept { return kind; }
    int32_t GetId() const noexcept { return id; }
    Key GetKey() const noexcept { return { kind, id }; }
    const std::string& GetName() const noexcept { return name; }
    const std::string& GetDescription() const noexcept { return description; }
    uint64_t GetFlags() const noexcept { return flags; }
    bool HasFlags(uint64_t wanted) const noexcept { return (flags & wanted) == wanted; }
    GroupThemeItem* GetParent() const noexcept { return parent; }
    bool HasParent() const noexcept { return hasParent; }
    const std::vector<std::unique_ptr<ThemeItem>>& GetChildren() const noexcept { return children; }

    // BroadcastChanged on the item and then on every descendant, depth first.
    static void NotifyTree(ThemeItem& item);
    // The names from the root down, joined by "  →  ".
    static std::string GetPath(const ThemeItem& item);
    // Depth first, the item before its children; the first match, or null.
    static ThemeItem* FindItem(ThemeItem& item, Key key);
    static PaletteGroupThemeItem* FindPaletteGroup(ThemeItem& item);
    static UiElementGroupThemeItem* FindUiElementGroup(ThemeItem& item);
    // Append {"id", "argb"} for every palette (element) item of the tree, with its colour in the
    // given scheme, in tree order.
    static void ExportPalette(const ThemeItem& item, juce::Array<juce::var>& entries, ColorScheme& scheme);
    static void ExportOverrides(const ThemeItem& item, juce::Array<juce::var>& entries, ColorScheme& scheme);

protected:
    friend class GroupThemeItem;

    std::vector<std::unique_ptr<ThemeItem>> children;

private:
    const int32_t kind;
    const int32_t id;
    const std::string name;
    const std::string description;
    const uint64_t flags;
    GroupThemeItem* parent = nullptr;
    bool hasParent = false;
};

class GroupThemeItem : public ThemeItem
{
public:
    // Takes the children over and becomes their parent; the id comes from a process-wide counter.
    GroupThemeItem(std::string name, std::string description, uint64_t flags,
                   std::vector<std::unique_ptr<ThemeItem>> children);

    bool Reset() override;
    bool IsModified() const override;
};

class RootThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};

class PaletteGroupThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};

class UiElementGroupThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};

class PaletteThemeItem : public ThemeItem
{
public:
    PaletteThemeItem(int32_t paletteId, std::string name, std::string description, uint64_t flags)
        : ThemeItem(PaletteColour, paletteId, std::move(name), std::move(description), flags)
    {
    }

    std::optional<juce::Colour> GetColour() const override;
    bool IsModified() const override;
};

class UiElementThemeItem : public ThemeItem
{
public:
    UiElementThemeItem(int32_t elementId, std::string name, std::string description, uint64_t flags)
        : ThemeItem(ElementColour, elementId, std::move(name), std::move(description), flags)
    {
    }

    std::optional<juce::Colour> GetColour() const override;
    bool IsModified() const override;
};
} // namespace pz::View::Presentation::Themes::ThemeEditor
