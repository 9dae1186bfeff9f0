// The catalogue of editable theme items. It also decides what a theme file may carry: palette
// entries and overrides only for its items, written in its order.
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

namespace pz::View::Presentation::Themes
{
namespace
{
using namespace ThemeEditor;
using Items = std::vector<std::unique_ptr<ThemeItem>>;

constexpr uint64_t kBackground = ThemeItem::BackgroundFlag;
constexpr uint64_t kForeground = ThemeItem::ForegroundFlag;
constexpr uint64_t kBreak = ThemeItem::ColumnBreakFlag;

std::unique_ptr<ThemeItem> Element(int32_t id, const char* name, uint64_t flags)
{
    return std::make_unique<UiElementThemeItem>(id, name, "", flags);
}

std::unique_ptr<ThemeItem> PaletteColour(int32_t id, const char* name, uint64_t flags)
{
    return std::make_unique<PaletteThemeItem>(id, name, "", flags);
}

template <typename Group = GroupThemeItem>
std::unique_ptr<ThemeItem> MakeGroup(const char* name, const char* description, uint64_t flags, Items children)
{
    return std::make_unique<Group>(name, description, flags, std::move(children));
}

Items List(std::initializer_list<ThemeItem*> items)
{
    Items list;
    for (auto* item : items)
        list.emplace_back(item);
    return list;
}

// A background/foreground pair of elements in a named group; the group is made after its items.
std::unique_ptr<ThemeItem> ElementPair(const char* name, uint64_t flags, int32_t background, int32_t foreground,
                                       uint64_t pairFlags = 0)
{
    auto first = Element(background, "Background", pairFlags | kBackground);
    auto second = Element(foreground, "Foreground", pairFlags | kForeground);
    return MakeGroup(name, "", flags, List({ first.release(), second.release() }));
}

std::unique_ptr<ThemeItem> PalettePair(const char* name, const char* description, uint64_t flags, int32_t background)
{
    auto first = PaletteColour(background, "Background", kBackground);
    auto second = PaletteColour(background + 1, "Foreground", kForeground);
    return MakeGroup(name, description, flags, List({ first.release(), second.release() }));
}

// Statement order fixes the group ids (0 to 30).
std::unique_ptr<ThemeItem> BuildCatalogue()
{
    Items dataItems;
    const std::pair<int32_t, const char*> data[] = {
        { 4025, "Color 1" }, { 4029, "Color 5" }, { 4033, "Color 9" },  { 4026, "Color 2" },
        { 4030, "Color 6" }, { 4034, "Color 10" }, { 4027, "Color 3" }, { 4031, "Color 7" },
        { 4035, "Color 11" }, { 4028, "Color 4" }, { 4032, "Color 8" }, { 4036, "Color 12" },
    };
    for (size_t i = 0; i < std::size(data); ++i)
        dataItems.push_back(Element(data[i].first, data[i].second, kForeground | (i > 0 && i % 3 == 0 ? kBreak : 0)));
    auto dataGroup = MakeGroup("Data", "", ThemeItem::HiddenGroupFlag, std::move(dataItems));

    auto whiteKeys = Element(4039, "White Keys", kBackground);
    auto blackKeys = Element(4040, "Black Keys", kForeground);
    auto noteGridLines = Element(4041, "Grid", kBreak | kForeground);
    auto noteGrid = MakeGroup("Note Grid", "", 0, List({ whiteKeys.release(), blackKeys.release(), noteGridLines.release() }));
    auto pianoRoll = MakeGroup("Piano Roll View", "", 0, List({ noteGrid.release() }));

    auto consoleControls = ElementPair("Controls", kBreak, 4023, 4024);
    auto trackStrips = ElementPair("Track Strips", 0, 4021, 4022);
    auto console = MakeGroup("Console View", "", 0, List({ trackStrips.release(), consoleControls.release() }));

    auto clipBackground = Element(4043, "Background", kBackground);
    auto clipBorder = Element(4042, "Border", kForeground);
    auto clips = MakeGroup("Clips", "", kBreak, List({ clipBackground.release(), clipBorder.release() }));
    auto clipsViewBackground = Element(4037, "Background", kBackground);
    auto clipsViewGrid = Element(4038, "Grid", kForeground);
    auto clipsView = MakeGroup("Clips View", "", 0, List({ clipsViewBackground.release(), clipsViewGrid.release() }));
    auto clipGroups = MakeGroup("", "", 0, List({ clipsView.release(), clips.release() }));

    auto trackControls = ElementPair("Track Controls", kBreak, 4019, 4020);
    auto trackHeaders = ElementPair("Track Headers", 0, 4017, 4018);
    auto trackGroups = MakeGroup("", "", 0, List({ trackHeaders.release(), trackControls.release() }));
    auto trackView = MakeGroup("Track View", "", 0, List({ trackGroups.release(), clipGroups.release() }));

    auto transportButtons = ElementPair("Buttons", kBreak, 4015, 4016);
    auto transportDisplay = ElementPair("Display", 0, 4013, 4014);
    auto transport = MakeGroup("Transport Module", "", 0, List({ transportDisplay.release(), transportButtons.release() }));

    auto buttons = ElementPair("Buttons", kBreak, 4011, 4012, ThemeItem::ButtonFlag);
    auto displays = ElementPair("Displays", kBreak, 4009, 4010);
    auto panels = ElementPair("Panels", kBreak, 4007, 4008);
    auto modules = ElementPair("Modules", 0, 4005, 4006);
    auto controlBarGroups = MakeGroup("", "", 0, List({ modules.release(), panels.release(), displays.release(), buttons.release() }));

    auto barBackground = Element(4002, "Background", kBackground);
    auto logoIcon = Element(4003, "Logo Icon", kBreak | ThemeItem::LogoIconFlag | kForeground);
    auto logoText = Element(4004, "Logo Text", kBreak | ThemeItem::LogoTextFlag | kForeground);
    auto logoGroup = MakeGroup("", "", 0, List({ barBackground.release(), logoIcon.release(), logoText.release() }));
    auto controlBar = MakeGroup("Control Bar", "", ThemeItem::InitiallySelectedFlag,
                                List({ logoGroup.release(), controlBarGroups.release(), transport.release() }));

    auto interface = MakeGroup<UiElementGroupThemeItem>(
        "Interface",
        "Pallix's user interface elements.\n\nFine tune your theme by customizing specific areas of the app's user interface.",
        0, List({ controlBar.release(), trackView.release(), console.release(), pianoRoll.release(), dataGroup.release() }));

    auto accent = PalettePair("Accent", "A splash of color used to highlight important information throughout the app.", kBreak, 10008);
    auto surface4 = PalettePair("Surface 4", "Tertiary frame elements, such as panel displays. Also used for view content (e.g., project data).", kBreak, 10006);
    auto surface3 = PalettePair("Surface 3", "Secondary frame elements, such as toolbar controls and panels.", kBreak, 10004);
    auto surface2 = PalettePair("Surface 2", "Primary frame elements such as borders, menus, and toolbars.", kBreak, 10002);
    auto surface1 = PalettePair("Surface 1", "App title bar, main menu, and background.", 0, 10000);
    auto palette = MakeGroup<PaletteGroupThemeItem>(
        "Palette", "Pallix's core color palette.\n\nChange palette colors to quickly create new color schemes.",
        ThemeItem::InitiallyOpenFlag,
        List({ surface1.release(), surface2.release(), surface3.release(), surface4.release(), accent.release() }));

    return MakeGroup<RootThemeItem>(
        "Theme",
        "Your Pallix, your style.\n\nCustomize the app's appearance by changing colors, fonts and images with live preview.\n\n"
        "\xe2\x86\x90 \xe2\x86\x93  Select a theme item to begin.",
        ThemeItem::InitiallyOpenFlag, List({ palette.release(), interface.release() }));
}
} // namespace

ThemeEditor::ThemeItem& ColorScheme::GetRootItem()
{
    static const std::unique_ptr<ThemeEditor::ThemeItem> root = BuildCatalogue();
    return *root;
}

ThemeEditor::ThemeItem* ColorScheme::FindThemeItem(int32_t kind, int32_t id)
{
    return ThemeEditor::ThemeItem::FindItem(GetRootItem(), { kind, id });
}

ThemeEditor::UiElementGroupThemeItem* ColorScheme::FindUiElementGroup()
{
    return ThemeEditor::ThemeItem::FindUiElementGroup(GetRootItem());
}

ThemeEditor::PaletteGroupThemeItem* ColorScheme::FindPaletteGroup()
{
    return ThemeEditor::ThemeItem::FindPaletteGroup(GetRootItem());
}
} // namespace pz::View::Presentation::Themes
