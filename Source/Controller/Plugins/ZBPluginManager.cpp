#include "Controller/Plugins/ZBPluginManager.h"

#include "Config/IAppConfig.h"
#include "Controller/PluginCatalog.h"
#include "Model/IBuiltInPresetServices.h"
#include "PryxApplication.h"

#include "effects/framework/WebEffect.h"
#include "effects/metadata/EffectMetadataManager.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace pryx
{
namespace
{
struct CategoryRow
{
    const char* key;
    const char* displayName;
};

// Content category keys of the metadata and the names the browser shows, ordered by key.
constexpr std::array<CategoryRow, 26> ContentCategoryTable { {
    { "aux-channels", "Send Bus" },
    { "bass", "Bass" },
    { "brass", "Brass" },
    { "creators-kit", "Samples" },
    { "drum-kit", "Drums" },
    { "drum-machine", "Drums" },
    { "drum-pads", "Drums" },
    { "experimental", "Experimental" },
    { "guitar-bass", "Bass" },
    { "guitar-electric", "Guitar" },
    { "guitars", "Guitar" },
    { "looper", "Samples" },
    { "mastering", "Post-Production" },
    { "percussion", "Percussion" },
    { "piano", "Keyboards" },
    { "special-effects", "Experimental" },
    { "strings", "Strings" },
    { "synth-bass", "Synthesizers" },
    { "synth-keys", "Synthesizers" },
    { "synth-leads", "Synthesizers" },
    { "synth-pads", "Synthesizers" },
    { "synth-piano", "Synthesizers" },
    { "videoMix", "Post-Production" },
    { "voice", "Vocals" },
    { "voices", "Vocals" },
    { "wind", "Wind" },
} };

// The slug that is listed and available even outside every group.
constexpr const char* AlwaysListedEffect = "reverb";


// The fields every built-in effect and preset description shares.
void FillBuiltInFields(PryxPluginDescription& description, const char* format, const juce::String& slug)
{
    description.pluginFormatName = format;
    description.manufacturerName = "Trelmar";
    description.version = ZBPluginManager::BuiltInVersion;
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    description.slug = slug;
}

// Stamps the time and the identity number; name and fileOrIdentifier must be set.
void FinishBuiltIn(PryxPluginDescription& description)
{
    description.lastFileModTime = juce::Time::getCurrentTime();
    description.uniqueId = ComputeBuiltInUniqueId(description);
}

// Built-in preset services of the running program.
class ProgramBuiltInPresetServices final : public IBuiltInPresetServices
{
public:
    explicit ProgramBuiltInPresetServices(std::weak_ptr<ZBPluginManager> pluginManager) : manager(std::move(pluginManager)) {}

    pz::Result GetPresetEffects(const juce::String& presetSlug, std::vector<juce::PluginDescription>& effects) override
    {
        const auto pluginManager = manager.lock();
        if (pluginManager == nullptr)
            return pz::Result_NotFound;
        PryxPluginDescription preset;
        if (const auto result = pluginManager->MakePresetDescription(preset, presetSlug); result != pz::Result_Success)
            return result;
        ZBPluginManager::PresetEffects found;
        pluginManager->GetPresetEffects(found, preset);
        // An effect that could not be described would shorten the list, and a chain lacking it
        // would then pass for the preset.
        const auto installed = WebEffect::getEffectMetadataManager();
        if (installed == nullptr || !installed->hasMetadataForPreset(presetSlug.toStdString())
            || installed->getMetadataForPreset(presetSlug.toStdString()).effects.size() != found.descriptions.size())
            return pz::Result_NotFound;
        effects.assign(found.descriptions.begin(), found.descriptions.end());
        return pz::Result_Success;
    }

private:
    std::weak_ptr<ZBPluginManager> manager;
};
} // namespace

ZBPluginManager::Environment ZBPluginManager::ProgramEnvironment()
{
    Environment program;
    program.engineVersionChanged = [] {
        const auto* application = GetApplication();
        return application != nullptr && application->IsEngineVersionChanged();
    };
    program.includeHiddenEffects = [] {
        auto* config = GetAppConfig();
        return config != nullptr && config->GetIncludeHiddenTrelmarEffects();
    };
    if (auto* config = GetAppConfig())
        program.catalog = &config->GetPluginCatalog();
    program.makeMetadataManager = [] { return EffectMetadataManager::createWithOption(); };
    return program;
}

ZBPluginManager::ZBPluginManager() : ZBPluginManager(ProgramEnvironment()) {}

ZBPluginManager::ZBPluginManager(Environment env) : environment(std::move(env)) {}

ZBPluginManager::~ZBPluginManager() = default;

bool ZBPluginManager::IsEngineVersionChanged() const
{
    return environment.engineVersionChanged && environment.engineVersionChanged();
}

bool ZBPluginManager::IncludeHiddenEffects() const
{
    return environment.includeHiddenEffects && environment.includeHiddenEffects();
}

void ZBPluginManager::Initialise()
{
    // The sound-bank folder, its download coordinator and the removal of stale downloaded effects
    // belong to the sound-bank subsystem, which this build does not have.
    if (environment.makeMetadataManager)
        metadataManager = environment.makeMetadataManager();
    if (metadataManager != nullptr && IncludeHiddenEffects())
        metadataManager->setShowHidden(true);
    // Refused for a manager without effects or presets; the engine then keeps the one it has.
    WebEffect::setEffectMetadataManager(metadataManager);
    if (metadataManager == nullptr)
        return;
    for (const auto& row : ContentCategoryTable)
        for (const auto& preset : metadataManager->getRecommendedPresets(row.key))
            presetCategories[juce::String::fromUTF8(preset.c_str())].add(row.key);
}

//==============================================================================
std::vector<GroupMetadata> ZBPluginManager::GetEffectGroups()
{
    const std::scoped_lock lock(groupLock);
    if (groupCache.empty())
        if (const auto installed = WebEffect::getEffectMetadataManager())
            groupCache = installed->getEffectGroups();
    return groupCache;
}

juce::StringArray ZBPluginManager::GetEffectGroupNames(const juce::String& slug)
{
    const std::string key = slug.toStdString();
    juce::StringArray names;
    for (const auto& group : GetEffectGroups())
        if (std::find(group.slugs.begin(), group.slugs.end(), key) != group.slugs.end())
            names.add(juce::String::fromUTF8(group.name.c_str()));
    return names;
}

bool ZBPluginManager::IsGrouped(const juce::String& slug)
{
    return !GetEffectGroupNames(slug).isEmpty();
}

juce::StringArray ZBPluginManager::GetEffectSlugs()
{
    juce::StringArray slugs;
    if (metadataManager == nullptr)
        return slugs;
    for (const auto& slug : metadataManager->getEffectSlugs())
        if (const auto text = juce::String::fromUTF8(slug.c_str()); slug == AlwaysListedEffect || IsGrouped(text))
            slugs.add(text);
    return slugs;
}

juce::String ZBPluginManager::GetEffectCategory(const juce::String& slug)
{
    juce::String category("Fx");
    for (const auto& name : GetEffectGroupNames(slug))
        category << "|" << name;
    return category;
}

pz::Result ZBPluginManager::MakeEffectDescription(PryxPluginDescription& description, const juce::String& slug)
{
    if (metadataManager == nullptr)
        return pz::Result_NotFound;
    // Unknown slugs still get a description, without names; the engine reports the missing metadata.
    const auto meta = metadataManager->getMetadataForEffect(slug.toStdString());
    PryxPluginDescription made;
    FillBuiltInFields(made, EffectFormat, slug);
    made.hasSharedContainer = false;
    made.name = juce::String::fromUTF8(meta.name.c_str());
    made.descriptiveName = juce::String::fromUTF8(meta.description.c_str());
    made.category = GetEffectCategory(slug);
    made.fileOrIdentifier = GetEffectIdentifier(slug);
    FinishBuiltIn(made);
    description = std::move(made);
    return pz::Result_Success;
}

pz::Result ZBPluginManager::MakeHiddenEffectDescription(PryxPluginDescription& description, const juce::String& slug)
{
    if (IsGrouped(slug))
        return pz::Result_NotFound;
    return MakeEffectDescription(description, slug);
}

//==============================================================================
juce::StringArray ZBPluginManager::GetPresetSlugs() const
{
    juce::StringArray slugs;
    for (const auto& entry : presetCategories)
        slugs.add(entry.first);
    return slugs;
}

pz::Result ZBPluginManager::MakePresetDescription(PryxPluginDescription& description, const juce::String& slug)
{
    const std::string key = slug.toStdString();
    if (metadataManager == nullptr || !metadataManager->hasMetadataForPreset(key))
        return pz::Result_NotFound;
    const auto preset = metadataManager->getMetadataForPreset(key);

    std::vector<std::string> names;
    if (const auto filed = presetCategories.find(slug); filed != presetCategories.end())
        for (const auto& categoryKey : filed->second)
            names.push_back(GetCategoryDisplayName(categoryKey).toStdString());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    juce::StringArray categories;
    for (const auto& name : names)
        categories.add(juce::String::fromUTF8(name.c_str()));

    PryxPluginDescription made;
    FillBuiltInFields(made, PresetFormat, slug);
    made.hasSharedContainer = true;
    made.name = juce::String::fromUTF8(preset.name.c_str());
    made.descriptiveName = juce::String::fromUTF8(preset.description.c_str());
    made.category = categories.joinIntoString("|");
    made.fileOrIdentifier = GetPresetIdentifier(slug);
    FinishBuiltIn(made);
    description = std::move(made);
    return pz::Result_Success;
}

pz::Result ZBPluginManager::GetPresetEffects(PresetEffects& out, const PryxPluginDescription& preset)
{
    const auto installed = WebEffect::getEffectMetadataManager();
    const std::string key = preset.slug.toStdString();
    if (installed == nullptr || !installed->hasMetadataForPreset(key))
        return pz::Result_Success;
    for (const auto& effect : installed->getMetadataForPreset(key).effects)
    {
        PryxPluginDescription description;
        if (MakeBuiltInSourceEntry(description, juce::String::fromUTF8(effect.slug.c_str()), SourceKind_Effect) != pz::Result_Success)
            continue;
        out.descriptions.push_back(std::move(description));
        out.effects.push_back(effect);
    }
    return pz::Result_Success;
}

//==============================================================================
pz::Result ZBPluginManager::MakeBuiltInSourceEntry(PryxPluginDescription& description, const juce::String& slug, int32_t kind)
{
    if (kind < SourceKind_Effect || kind > SourceKind_InstrumentOrEffect)
        return pz::Result_Param;

    const char* format = kind == SourceKind_Preset ? PresetFormat : kind == SourceKind_TrackTemplate ? TemplateFormat : EffectFormat;
    if (environment.catalog != nullptr)
    {
        for (const auto& entry : environment.catalog->GetPlugins())
            if (entry.slug == slug && entry.pluginFormatName == format)
            {
                description = entry;
                return pz::Result_Success;
            }
    }

    if (kind == SourceKind_Instrument || kind == SourceKind_InstrumentOrEffect)
        if (const auto result = MakeInstrumentDescriptionForSlug(description, slug); result != pz::Result_NotFound)
            return result;
    if (kind == SourceKind_Instrument || kind == SourceKind_Preset || kind == SourceKind_TrackTemplate)
        return pz::Result_NotFound;

    const auto installed = WebEffect::getEffectMetadataManager();
    if (installed == nullptr || !installed->isEffectUngrouped(slug.toStdString()))
        return pz::Result_NotFound;
    return MakeEffectDescription(description, slug);
}

pz::Result ZBPluginManager::MakeInstrumentDescriptionForSlug(PryxPluginDescription&, const juce::String&)
{
    return pz::Result_NotFound;
}

bool ZBPluginManager::NeedsRefresh(const PryxPluginDescription& description) const
{
    const auto fileChanged = [&description] {
        // A path that is not absolute names no file: its time reads as 0.
        const auto& path = description.fileOrIdentifier;
        const int64_t fileTime =
            juce::File::isAbsolutePath(path) ? juce::File(path).getLastModificationTime().toMilliseconds() : 0;
        return description.lastFileModTime.toMilliseconds() != fileTime;
    };
    if (description.pluginFormatName == EffectFormat)
    {
        if (IsEngineVersionChanged())
            return true;
        return description.isInstrument && fileChanged();
    }
    if (description.pluginFormatName == PresetFormat)
        return IsEngineVersionChanged();
    if (description.pluginFormatName == TemplateFormat)
        return fileChanged();
    return false;
}

bool ZBPluginManager::IsAvailable(const PryxPluginDescription& description)
{
    const std::string key = description.slug.toStdString();
    if (description.pluginFormatName == EffectFormat)
    {
        // Sound banks are not part of this build: no built-in instrument is available.
        if (key.empty() || description.isInstrument)
            return false;
        if (!IncludeHiddenEffects() && key != AlwaysListedEffect && !IsGrouped(description.slug))
            return false;
        return metadataManager != nullptr && metadataManager->isEffectAvailable(key);
    }
    if (description.pluginFormatName == PresetFormat)
        return !key.empty() && metadataManager != nullptr && metadataManager->hasMetadataForPreset(key);
    // Track templates are not part of this build either.
    return false;
}

juce::String ZBPluginManager::GetEffectIdentifier(const juce::String& slug)
{
    return BuiltInIdentifier(EffectFormat, slug);
}

juce::String ZBPluginManager::GetPresetIdentifier(const juce::String& slug)
{
    return BuiltInIdentifier(PresetFormat, slug);
}

juce::String ZBPluginManager::GetCategoryDisplayName(const juce::String& key)
{
    for (const auto& row : ContentCategoryTable)
        if (key == row.key)
            return row.displayName;
    return key;
}

std::shared_ptr<IBuiltInPresetServices> MakeBuiltInPresetServices(std::weak_ptr<ZBPluginManager> manager)
{
    return std::make_shared<ProgramBuiltInPresetServices>(std::move(manager));
}
} // namespace pryx
