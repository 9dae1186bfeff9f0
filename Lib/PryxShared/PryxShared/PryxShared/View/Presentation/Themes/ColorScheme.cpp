#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include "PryxShared/Platform/Folders.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"

#include <filesystem>

namespace pz::View::Presentation::Themes
{
//==============================================================================
// Settings

void ColorScheme::Settings::SetShowButtonBackgrounds(bool show)
{
    if (show == showButtonBackgrounds)
        return;
    showButtonBackgrounds = show;
    BroadcastBlocking(SettingsNotificationHint::SettingsChanged);
}

void ColorScheme::Settings::SetShowFaderTrackFill(bool show)
{
    if (show == showFaderTrackFill)
        return;
    showFaderTrackFill = show;
    BroadcastBlocking(SettingsNotificationHint::SettingsChanged);
}

void ColorScheme::Settings::CopyFlagsFrom(const Settings& other) noexcept
{
    showButtonBackgrounds = other.showButtonBackgrounds;
    showFaderTrackFill = other.showFaderTrackFill;
}

ColorScheme::SettingsListener::SettingsListener(ColorScheme& o) : owner(o)
{
    StartListening(&owner.current.settings);
}

ColorScheme::SettingsListener::~SettingsListener()
{
    StopListening(&owner.current.settings);
}

void ColorScheme::SettingsListener::onNotification(const pz::Utils::Notification<SettingsNotificationHint>&)
{
    owner.Broadcast(ThemeNotificationHint::Modified);
}

//==============================================================================
// Data

ColorScheme::SchemeData::SchemeData(const SchemeData& other)
    : path(other.path), palette(other.palette), elements(other.elements), overrides(other.overrides)
{
    settings.CopyFlagsFrom(other.settings);
}

ColorScheme::SchemeData& ColorScheme::SchemeData::operator=(const SchemeData& other)
{
    if (this == &other)
        return *this;
    path = other.path;
    settings.CopyFlagsFrom(other.settings);
    palette = other.palette;
    elements = other.elements;
    overrides = other.overrides;
    return *this;
}

//==============================================================================
// Scheme

ColorScheme::ColorScheme() : settingsListener(std::make_unique<SettingsListener>(*this))
{
    current.palette = GetDefaultPalette();
    Rebuild();
    baseline = current;
}

ColorScheme::~ColorScheme()
{
    settingsListener.reset();
}

ColorScheme& ColorScheme::operator=(const ColorScheme& other)
{
    if (this != &other)
    {
        current = other.current;
        baseline = other.baseline;
    }
    return *this;
}

ColorScheme& ColorScheme::GetInstance()
{
    static ColorScheme instance;
    return instance;
}

juce::Colour ColorScheme::GetPaletteColour(int32_t id) const
{
    if (id == NoColourId)
        return {};
    const auto found = current.palette.find(id);
    return found != current.palette.end() ? found->second : juce::Colour();
}

juce::Colour ColorScheme::GetElementColour(int32_t id)
{
    if (id == NoColourId)
        return {};
    if (const auto found = current.overrides.find(id); found != current.overrides.end())
        return found->second.colour;
    if (auto entry = current.elements.find(id); entry != current.elements.end())
        return Evaluate(entry->second);
    return {};
}

juce::Colour ColorScheme::Resolve(ColorRef ref)
{
    const auto id = static_cast<int32_t>(ref.id);
    return ref.kind == ColorRef::ElementId ? GetElementColour(id) : GetPaletteColour(id);
}

juce::Colour ColorScheme::Evaluate(ColorValue& value)
{
    if (!value.expression)
        return value.colour;
    // Moved out first: the entry is final once evaluated, and a reference back to it (never in
    // the default theme) then reads the source colour instead of recursing.
    const ColorExpression expression = std::move(*value.expression);
    value.expression.reset();
    value.colour = {};
    juce::Colour colour = Resolve(expression.source);
    for (const auto& step : expression.steps)
    {
        ColorOperand operand;
        if (step.hasOperand)
            operand = { Resolve(step.operand), true };
        colour = ApplyColourOp(colour, step.op, operand, step.amount);
    }
    value.colour = colour;
    return colour;
}

bool ColorScheme::SetElementColour(int32_t id, std::optional<juce::Colour> colour, bool notify)
{
    bool remove = !colour.has_value();
    if (colour)
        if (auto entry = current.elements.find(id); entry != current.elements.end())
            remove = Evaluate(entry->second) == *colour;

    if (remove)
    {
        if (current.overrides.erase(id) == 0)
            return false;
    }
    else if (auto found = current.overrides.find(id); found == current.overrides.end())
    {
        const auto* item = FindThemeItem(ThemeEditor::ThemeItem::ElementColour, id);
        current.overrides.emplace(id, Override { *colour, item != nullptr ? item->GetFlags() : 0 });
    }
    else if (found->second.colour == *colour)
    {
        return false;
    }
    else
    {
        found->second.colour = *colour;
    }

    if (notify)
        Broadcast(ThemeNotificationHint::Modified);
    return true;
}

bool ColorScheme::SetPaletteColour(int32_t id, std::optional<juce::Colour> colour, bool notify)
{
    juce::Colour value;
    if (colour)
        value = *colour;
    else if (const auto found = baseline.palette.find(id); found != baseline.palette.end())
        value = found->second;

    if (const auto found = current.palette.find(id); found != current.palette.end() && found->second == value)
        return false;
    current.palette[id] = value;
    if (notify)
        Broadcast(ThemeNotificationHint::Modified);
    return true;
}

bool ColorScheme::HasElementOverride(int32_t id) const
{
    return current.overrides.count(id) != 0;
}

bool ColorScheme::IsPaletteColourModified(int32_t id) const
{
    const auto found = baseline.palette.find(id);
    const juce::Colour before = found != baseline.palette.end() ? found->second : juce::Colour();
    return before != GetPaletteColour(id);
}

void ColorScheme::Rebuild()
{
    const bool buttonBackgrounds = current.settings.GetShowButtonBackgrounds();
    current.elements = BuildDefaultTable(current.palette, buttonBackgrounds, current.settings.GetShowFaderTrackFill());
    for (auto& [id, value] : current.elements)
        Evaluate(value);

    // An override of a button background means nothing while buttons have no background.
    constexpr uint64_t kButtonBackground = ThemeEditor::ThemeItem::ButtonFlag | ThemeEditor::ThemeItem::BackgroundFlag;
    for (auto it = current.overrides.begin(); it != current.overrides.end();)
    {
        const auto entry = current.elements.find(it->first);
        const bool drop = (!buttonBackgrounds && (it->second.itemFlags & kButtonBackground) == kButtonBackground)
                          || entry == current.elements.end() || entry->second.colour == it->second.colour;
        if (drop)
        {
            it = current.overrides.erase(it);
            continue;
        }
        entry->second = ColorValue { std::nullopt, it->second.colour };
        ++it;
    }
}

void ColorScheme::ResetToDefaults(bool notify)
{
    current.path.clear();
    current.palette = GetDefaultPalette();
    current.overrides.clear();
    Rebuild();
    baseline = current;
    if (notify)
        Broadcast(ThemeNotificationHint::Reset);
}

bool ColorScheme::LoadFromFile(const juce::String& path)
{
    ColorScheme loaded;
    if (loaded.ReadThemeFile(path) != ThemeFileAccepted)
        return false;
    current = loaded.current;
    baseline = loaded.baseline;
    Broadcast(ThemeNotificationHint::Loaded);
    return true;
}

bool ColorScheme::Save()
{
    return SaveToFile(current.path);
}

bool ColorScheme::Reload()
{
    const juce::String path = current.path;
    return LoadFromFile(path);
}

void ColorScheme::Revert()
{
    if (!Reload())
        ResetToDefaults(true);
}

std::string ColorScheme::GetName() const
{
    const auto& path = current.path;
    const int nameStart = path.lastIndexOfChar('/') + 1;
    const int dot = path.lastIndexOfChar('.');
    const auto name = path.substring(nameStart, dot >= nameStart ? dot : path.length());
    return name.isEmpty() ? std::string("[Untitled Theme]") : name.toStdString();
}

bool ColorScheme::IsInBuiltInFolder(const juce::File& file)
{
    if (file == juce::File())
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const auto folder = fs::weakly_canonical(
        fs::path(pz::Platform::Folders::GetMachineDataFolder().getParentDirectory().getFullPathName().toStdString()), error);
    if (error)
        return false;
    const auto candidate = fs::weakly_canonical(fs::path(file.getFullPathName().toStdString()), error);
    if (error)
        return false;
    // By component: "/usr/share/QuarlonX" is not inside "/usr/share/Quarlon".
    auto a = folder.begin();
    auto b = candidate.begin();
    for (; a != folder.end(); ++a, ++b)
    {
        if (a->empty()) // a trailing separator
            break;
        if (b == candidate.end() || *a != *b)
            return false;
    }
    return true;
}

juce::File ColorScheme::GetBuiltInThemesFolder()
{
    return pz::Platform::Folders::GetMachineDataFolder().getParentDirectory().getChildFile("Pallix/Themes");
}

juce::String ToArgbText(juce::Colour colour)
{
    return juce::String::toHexString(static_cast<int>(colour.getARGB()));
}
} // namespace pz::View::Presentation::Themes
