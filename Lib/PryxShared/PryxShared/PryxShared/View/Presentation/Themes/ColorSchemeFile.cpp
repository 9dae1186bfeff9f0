// Theme files: JSON with the options, the editable palette and element colours, and a digest.
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include "PryxShared/Platform/FileReplace.h"
#include "PryxShared/View/Presentation/Themes/ThemeEditor/ThemeItem.h"
#include "PryxShared/View/Presentation/Themes/ThemeFileServices.h"

#include <juce_cryptography/juce_cryptography.h>

namespace pz::View::Presentation::Themes
{
namespace
{
const juce::Identifier kVersion("version");
const juce::Identifier kOptions("options");
const juce::Identifier kPalette("palette");
const juce::Identifier kOverrides("overrides");
const juce::Identifier kDigest("623678D2");
const juce::Identifier kShowButtonBackgrounds("showButtonBackgrounds");
const juce::Identifier kShowFaderTrackFill("showFaderTrackFill");
const juce::Identifier kId("id");
const juce::Identifier kArgb("argb");

constexpr int kWrittenVersion = 3;
// Far above any real theme; the text is not parsed beyond it.
constexpr juce::int64 kMaxThemeFileBytes = 1024 * 1024;

juce::File FileOf(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Over the JSON text of the root without the digest member, as JUCE writes it.
juce::String DigestOf(const juce::DynamicObject& root)
{
    auto copy = const_cast<juce::DynamicObject&>(root).clone();
    copy->removeProperty(kDigest);
    const auto text = GetThemeDigestSalt() + juce::JSON::toString(juce::var(copy.get()));
    return juce::SHA256(text.toUTF8()).toHexString();
}

juce::String WithCrLf(const juce::String& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() + 1024);
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n' && previous != '\r')
            out << '\r';
        out << juce::String::charToString(c);
        previous = c;
    }
    return out;
}

bool IsInteger(const juce::var& value)
{
    return value.isInt() || value.isInt64();
}
} // namespace

int32_t ColorScheme::ReadThemeFile(const juce::String& path)
{
    if (path.isEmpty())
        return ThemeFileNotAFile;
    const auto file = FileOf(path);
    if (!file.exists() || file.isDirectory())
        return ThemeFileNotAFile;
    if (file.getSize() > kMaxThemeFileBytes)
        return ThemeFileInvalid;

    const auto parsed = juce::JSON::parse(file.loadFileAsString());
    auto* root = parsed.getDynamicObject();
    if (root == nullptr || parsed.isArray())
        return ThemeFileInvalid;

    if (!root->hasProperty(kVersion) || !IsInteger(root->getProperty(kVersion)))
        return ThemeFileInvalid;
    const auto version = static_cast<juce::int64>(root->getProperty(kVersion));
    if (version != 2 && version != 3)
        return ThemeFileUnsupportedVersion;

    if (!root->hasProperty(kDigest))
        return ThemeFileInvalid;
    const auto stored = root->getProperty(kDigest).toString();
    if (stored.isEmpty() || DigestOf(*root) != stored)
        return ThemeFileInvalid;

    current.path = file.getFullPathName();
    if (const auto* options = root->getProperty(kOptions).getDynamicObject())
    {
        if (options->hasProperty(kShowButtonBackgrounds))
            current.settings.SetShowButtonBackgrounds(static_cast<bool>(options->getProperty(kShowButtonBackgrounds)));
        if (options->hasProperty(kShowFaderTrackFill))
            current.settings.SetShowFaderTrackFill(static_cast<bool>(options->getProperty(kShowFaderTrackFill)));
    }
    ReadThemeEntries(root->getProperty(kPalette), true, nullptr);
    std::map<int32_t, juce::Colour> elements;
    ReadThemeEntries(root->getProperty(kOverrides), false, &elements);

    Rebuild();
    current.overrides.clear();
    for (const auto& [id, colour] : elements)
        SetElementColour(id, colour, false);
    baseline = current;
    return ThemeFileAccepted;
}

void ColorScheme::ReadThemeEntries(const juce::var& entries, bool palette, std::map<int32_t, juce::Colour>* elements)
{
    const auto* array = entries.getArray();
    if (array == nullptr)
        return;
    const int32_t kind = palette ? ThemeEditor::ThemeItem::PaletteColour : ThemeEditor::ThemeItem::ElementColour;
    for (const auto& entry : *array)
    {
        const auto* object = entry.getDynamicObject();
        if (object == nullptr)
            continue;
        const auto& idValue = object->getProperty(kId);
        const auto& argbValue = object->getProperty(kArgb);
        if (!IsInteger(idValue) || !argbValue.isString())
            continue;
        const auto id = static_cast<juce::int64>(idValue);
        if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
            continue;
        if (FindThemeItem(kind, static_cast<int32_t>(id)) == nullptr)
            continue;
        const juce::Colour colour(static_cast<juce::uint32>(argbValue.toString().getHexValue32()));
        if (palette)
            current.palette[static_cast<int32_t>(id)] = colour;
        else
            elements->emplace(static_cast<int32_t>(id), colour);
    }
}

juce::var ColorScheme::BuildPaletteEntries()
{
    juce::Array<juce::var> entries;
    ThemeEditor::ThemeItem::ExportPalette(GetRootItem(), entries, *this);
    return entries;
}

juce::var ColorScheme::BuildOverrideEntries()
{
    juce::Array<juce::var> entries;
    ThemeEditor::ThemeItem::ExportOverrides(GetRootItem(), entries, *this);
    return entries;
}

bool ColorScheme::SaveToFile(const juce::String& path)
{
    if (path.isEmpty())
        return false;
    const auto file = FileOf(path);
    if (IsInBuiltInFolder(file))
    {
        ShowThemeMessage("Pallix Theme Editor", "Themes cannot be saved in this folder.");
        return false;
    }

    juce::DynamicObject::Ptr options(new juce::DynamicObject());
    options->setProperty(kShowButtonBackgrounds, current.settings.GetShowButtonBackgrounds());
    options->setProperty(kShowFaderTrackFill, current.settings.GetShowFaderTrackFill());
    juce::DynamicObject::Ptr root(new juce::DynamicObject());
    root->setProperty(kVersion, kWrittenVersion);
    root->setProperty(kOptions, juce::var(options.get()));
    root->setProperty(kPalette, BuildPaletteEntries());
    root->setProperty(kOverrides, BuildOverrideEntries());
    root->setProperty(kDigest, DigestOf(*root));

    const auto text = WithCrLf(juce::JSON::toString(juce::var(root.get())));
    if (!pz::Platform::FileReplace::ReplaceFileText(file, text))
        return false;
    current.path = file.getFullPathName();
    Broadcast(ThemeNotificationHint::Saved);
    return true;
}
} // namespace pz::View::Presentation::Themes
