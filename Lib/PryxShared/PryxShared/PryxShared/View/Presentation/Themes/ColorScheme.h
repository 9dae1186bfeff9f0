#pragma once

// The process-wide holder of the current theme: palette, element colours derived from it by the
// default theme, the user's overrides, two appearance options and the theme file's path.
// Message thread only.
#include "PryxShared/Utils/Broadcaster.h"
#include "PryxShared/View/Presentation/Themes/DefaultTheme.h"

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

namespace pz::View::Presentation::Themes
{
namespace ThemeEditor
{
class ThemeItem;
class PaletteGroupThemeItem;
class UiElementGroupThemeItem;
} // namespace ThemeEditor

enum class ThemeNotificationHint : int32_t
{
    Reset = 0,
    Loaded = 1,
    Modified = 2,
    Saved = 3,
};

// Reader results of a theme file.
enum ThemeFileResult : int32_t
{
    ThemeFileAccepted = 0,
    ThemeFileNotAFile = 1,
    ThemeFileInvalid = 2,
    ThemeFileUnsupportedVersion = 3,
};

class ColorScheme : public pz::Utils::Broadcaster<ThemeNotificationHint>
{
public:
    // The id that means no colour at all.
    static constexpr int32_t NoColourId = 100;

    enum class SettingsNotificationHint : int32_t
    {
        SettingsChanged = 0,
    };

    class Settings : public pz::Utils::Broadcaster<SettingsNotificationHint>
    {
    public:
        void SetShowButtonBackgrounds(bool show);
        void SetShowFaderTrackFill(bool show);
        bool GetShowButtonBackgrounds() const noexcept { return showButtonBackgrounds; }
        bool GetShowFaderTrackFill() const noexcept { return showFaderTrackFill; }
        // Takes the flags over silently: a copy is not a change.
        void CopyFlagsFrom(const Settings& other) noexcept;

    private:
        bool showButtonBackgrounds = false;
        bool showFaderTrackFill = true;
    };

    // Turns an option change into a theme change of the owner.
    class SettingsListener : public pz::Utils::UIListener<SettingsNotificationHint>
    {
    public:
        explicit SettingsListener(ColorScheme& owner);
        ~SettingsListener() override;

    protected:
        void onNotification(const pz::Utils::Notification<SettingsNotificationHint>& notification) override;

    private:
        ColorScheme& owner;
    };

    struct Override
    {
        juce::Colour colour;
        uint64_t itemFlags = 0;
    };

    struct SchemeData
    {
        SchemeData() = default;
        SchemeData(const SchemeData& other);
        SchemeData& operator=(const SchemeData& other);

        juce::String path;
        Settings settings;
        Palette palette;
        ElementTable elements;
        std::unordered_map<int32_t, Override> overrides;
    };

    ColorScheme();
    ~ColorScheme() override;
    // Copies the theme (current and baseline), not the listeners; broadcasts nothing.
    ColorScheme& operator=(const ColorScheme& other);

    static ColorScheme& GetInstance();

    juce::Colour GetElementColour(int32_t id);
    juce::Colour GetPaletteColour(int32_t id) const;
    bool SetElementColour(int32_t id, std::optional<juce::Colour> colour, bool notify);
    bool SetPaletteColour(int32_t id, std::optional<juce::Colour> colour, bool notify);
    bool HasElementOverride(int32_t id) const;
    bool IsPaletteColourModified(int32_t id) const;

    void Rebuild();
    void ResetToDefaults(bool notify);

    bool LoadFromFile(const juce::String& path);
    bool SaveToFile(const juce::String& path);
    bool Save();
    bool Reload();
    void Revert();

    // Reads a file into this scheme, which must be freshly constructed; LoadFromFile is the way to
    // load into a scheme in use. Answers a ThemeFileResult.
    int32_t ReadThemeFile(const juce::String& path);

    std::string GetName() const;
    bool HasFile() const { return current.path.isNotEmpty(); }
    bool IsBuiltInTheme() const { return IsInBuiltInFolder(juce::File(current.path)); }
    static bool IsInBuiltInFolder(const juce::File& file);
    // The folder of the built-in themes.
    static juce::File GetBuiltInThemesFolder();

    static ThemeEditor::ThemeItem& GetRootItem();
    static ThemeEditor::ThemeItem* FindThemeItem(int32_t kind, int32_t id);
    static ThemeEditor::UiElementGroupThemeItem* FindUiElementGroup();
    static ThemeEditor::PaletteGroupThemeItem* FindPaletteGroup();

    const Palette& GetPalette() const noexcept { return current.palette; }
    const ElementTable& GetElementTable() const noexcept { return current.elements; }
    const SchemeData& GetData() const noexcept { return current; }
    Settings& GetSettings() noexcept { return current.settings; }

    // The two arrays of a theme file, one entry per catalogue item in catalogue order.
    juce::var BuildPaletteEntries();
    juce::var BuildOverrideEntries();

private:
    ColorScheme(const ColorScheme&) = delete;

    juce::Colour Evaluate(ColorValue& value);
    juce::Colour Resolve(ColorRef ref);
    void ReadThemeEntries(const juce::var& entries, bool palette, std::map<int32_t, juce::Colour>* elements);

    SchemeData current;
    SchemeData baseline;
    std::unique_ptr<SettingsListener> settingsListener;
};

// The ARGB text of theme files: lower-case hex without leading zeros ("0" for transparent black).
juce::String ToArgbText(juce::Colour colour);
} // namespace pz::View::Presentation::Themes
