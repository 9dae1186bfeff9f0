// Plug-ins that did not load and media files that are not where the project says.
#include "Controller/ModelController.h"

#include "Controller/Document/PluginLoadState.h"
#include "Controller/Document/ProgressInfo.h"
#include "Controller/PryxController.h"
#include "Controller/TrackController.h"
#include "Controller/UserPrompts.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Engine/Source/ProcessorChainRack.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"
#include "Model/PryxDocument.h"
#include "Notifications/AppNotificationController.h"

#include <algorithm>
#include <functional>
#include <set>

namespace pryx
{
namespace
{
constexpr const char* MissingPluginsNoticeId = "C15769D1-0962-41B8-8F1D-77471A274A35";
constexpr auto PluginLoadedHint = static_cast<ETrackChangeHint>(32);

// The file name a stored media path ends in; either separator may come from a saved project.
juce::String LastComponent(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
}

// Every track of the project, the master bus included, each once.
std::vector<std::shared_ptr<IPryxTrack>> EveryTrack(const Project& project)
{
    auto tracks = project.GetAllTracks();
    if (auto master = project.GetTrack(project.GetMasterBusId()))
        if (std::find(tracks.begin(), tracks.end(), master) == tracks.end())
            tracks.push_back(master);
    return tracks;
}

// Visits the hosted plug-ins of a chain, depth first through racks.
void VisitPlugins(const std::shared_ptr<ProcessorChain>& chain, const std::function<void(PluginProcessor&)>& visit)
{
    if (chain == nullptr)
        return;
    for (const auto& processor : chain->GetProcessors())
    {
        if (auto* rack = dynamic_cast<ProcessorChainRack*>(processor.get()))
        {
            for (const auto& inner : rack->GetChains())
                VisitPlugins(inner, visit);
        }
        else if (auto* plugin = dynamic_cast<PluginProcessor*>(processor.get()))
            visit(*plugin);
    }
}

void VisitTrackPlugins(const IPryxTrack& track, const std::function<void(PluginProcessor&)>& visit)
{
    if (auto mixer = track.GetProcessor())
        VisitPlugins(mixer->GetChain(), visit);
}
} // namespace

// ---- plug-ins ------------------------------------------------------------------------------------

ModelController::PluginLoadState& ModelController::GetPluginLoadState()
{
    if (pluginLoadState == nullptr)
        pluginLoadState = std::make_shared<PluginLoadState>();
    return *pluginLoadState;
}

ModelController::PluginDescriptionSet& ModelController::GetSkippedPlugins()
{
    return GetPluginLoadState().skipped;
}

bool ModelController::ShouldLoadPlugin(const juce::PluginDescription& description)
{
    auto& state = GetPluginLoadState();
    if (state.stopAsking || state.confirmed.count(description) != 0)
        return true;
    if (state.skipped.count(description) != 0)
        return false;
    const auto answer = GetUserPrompts().AskYesNoCancel(
        "Plugin Loading [SAFE MODE DIAGNOSTICS] ",
        "Do you wish to continue loading this plugin?\n\n" + description.name + " (" + description.pluginFormatName + ")"
            + "\n\nYES - Continue, NO - Skip, CANCEL - Continue loading and don't prompt");
    switch (answer)
    {
        case IUserPrompts::Answer::Yes:
            state.confirmed.insert(description);
            return true;
        case IUserPrompts::Answer::No:
            state.skipped.insert(description);
            return false;
        case IUserPrompts::Answer::Cancel:
            state.confirmed.insert(description);
            state.stopAsking = true;
            return true;
    }
    return true;
}

void ModelController::ClearPluginLoadState()
{
    auto& state = GetPluginLoadState();
    state.skipped.clear();
    state.confirmed.clear();
    state.stopAsking = false;
}

void ModelController::NoteUnloadedPlugins()
{
    const Project* project = GetProject();
    if (project == nullptr)
        return;
    for (const auto& track : EveryTrack(*project))
        VisitTrackPlugins(*track, [this](PluginProcessor& plugin) {
            if (!plugin.HasInstance())
                GetSkippedPlugins().insert(plugin.GetDescription());
        });
}

void ModelController::ReportMissingPlugins()
{
    // A hosted plug-in that could not be made keeps its description and no instance.
    NoteUnloadedPlugins();
    const auto& skipped = GetSkippedPlugins();
    if (skipped.empty())
        return;
    juce::String text = "The following plugins couldn't be loaded.\n\n";
    for (const auto& description : skipped)
        text << description.name << " (" << description.pluginFormatName << ")\n";
    text << "\nPlease reinstall, rescan or remove these plugins.";
    owner.Notify(EControllerHint_UserMessage, ProgressInfo { this, text.toStdString(), false });
}

int ModelController::LoadMissingPlugins()
{
    ClearPluginLoadState();
    const Project* project = GetProject();
    auto* engine = GetEngineController();
    int loaded = 0;
    std::set<juce::String> loadedNames;
    if (project != nullptr && engine != nullptr)
    {
        for (const auto& track : EveryTrack(*project))
        {
            std::vector<juce::Uuid> reloaded;
            VisitTrackPlugins(*track, [&](PluginProcessor& plugin) {
                if (plugin.HasInstance())
                    return;
                const std::lock_guard<std::recursive_mutex> lock(engine->GetEngineMutex());
                if (!plugin.LoadPlugin(plugin.GetDescription(), false))
                    return;
                if (plugin.GetSavedState().getSize() > 0)
                    plugin.SetStateData(plugin.GetSavedState());
                plugin.SetAudioSetup(engine->GetAudioSetup());
                plugin.Initialize();
                loadedNames.insert(plugin.GetDescription().name);
                reloaded.push_back(plugin.GetUuid());
                ++loaded;
            });
            // Told after the engine lock is released.
            if (auto* tracks = owner.GetTrackController())
                for (const auto& processorId : reloaded)
                    tracks->NotifyTrack(track->GetId(), PluginLoadedHint, processorId);
        }
    }

    if (loaded > 0)
    {
        if (auto* notices = owner.GetAppNotificationController())
        {
            juce::String message = juce::String(loaded) + " missing plugin(s) in project successfully loaded\n\n";
            for (const auto& name : loadedNames)
                message << name << "\n";
            auto notice = notices->CreateNotification();
            notice->SetId(juce::Uuid(MissingPluginsNoticeId));
            notice->SetTitle("Missing Plugins Loaded");
            notice->SetMessage(message);
            notices->PostNotification(notice, true, false);
        }
    }
    ReportMissingPlugins();
    return loaded;
}

// ---- media -----------------------------------------------------------------------------------

bool ModelController::LocateMissingMediaFile(juce::String& path)
{
    const juce::String missingName = LastComponent(path);
    if (missingName.isEmpty() || missingName == "." || missingName == "..")
        return false;

    if (lastLocatedMediaFile.isNotEmpty() && juce::File::isAbsolutePath(lastLocatedMediaFile))
    {
        const juce::File candidate = juce::File(lastLocatedMediaFile).getSiblingFile(missingName);
        if (candidate.existsAsFile())
        {
            path = candidate.getFullPathName();
            return true;
        }
    }

    const PryxDocument* source = stagedDocument != nullptr ? stagedDocument.get() : document.get();
    const Project* project = source != nullptr ? source->GetProject() : nullptr;
    const juce::String projectFileName =
        project != nullptr ? LastComponent(juce::String::fromUTF8(project->GetAttributes().GetPath().c_str())) : juce::String();
    const juce::String title = projectFileName + "  -  Locate Missing Media File '" + missingName + "'";
    const juce::File start = juce::File::isAbsolutePath(path) ? juce::File(path).getParentDirectory() : juce::File();

    for (;;)
    {
        const juce::File chosen = GetUserPrompts().ChooseFileOrFolder(title, start, "*");
        if (chosen == juce::File())
            return false;
        juce::File taken;
        if (chosen.isDirectory())
        {
            for (const auto& entry : juce::RangedDirectoryIterator(chosen, true, "*", juce::File::findFiles))
                if (entry.getFile().getFileName() == missingName)
                {
                    taken = entry.getFile();
                    break;
                }
        }
        else if (chosen.existsAsFile() && chosen.getFileName() == missingName)
            taken = chosen;

        if (taken != juce::File())
        {
            path = taken.getFullPathName();
            lastLocatedMediaFile = path;
            return true;
        }
        GetUserPrompts().ShowMessage("Incorrect File Selected", "Please select file with the name: " + missingName);
    }
}

void ModelController::ClearMissingMediaState()
{
    mediaLocationMap.clear();
    lastLocatedMediaFile.clear();
}

int ModelController::FindMissingMedia(Project& project)
{
    int stillMissing = 0;
    for (const auto& track : project.GetAllTracks())
    {
        auto* audio = dynamic_cast<AudioTrack*>(track.get());
        if (audio == nullptr)
            continue;
        for (const auto& clip : audio->GetClips()->GetClips())
        {
            if (!clip->IsAudioSourceMissing() || clip->GetFileName().isEmpty())
                continue;
            // Each missing file is asked for once; clips sharing it take the same answer.
            const juce::String reference = clip->GetFilePath(true);
            auto found = mediaLocationMap.find(reference);
            if (found == mediaLocationMap.end())
            {
                juce::String path = reference;
                const bool located = LocateMissingMediaFile(path);
                found = mediaLocationMap.emplace(reference, located ? juce::File(path) : juce::File()).first;
            }
            // The clip keeps its file name, so a later save still names the file it was made from.
            if (found->second == juce::File() || !clip->OpenAudioFile(found->second))
                ++stillMissing;
        }
    }
    return stillMissing;
}

juce::Uuid ModelController::GetMediaFileId(const juce::String& fileName)
{
    Project* project = GetProject();
    if (project == nullptr || fileName == juce::Uuid::null().toString())
        return juce::Uuid::null();
    auto& assets = project->GetAttributes().GetAssets().assets;
    if (const auto known = assets.find(fileName); known != assets.end())
        return known->second.id;
    auto& asset = assets[fileName];
    asset.path = fileName;
    asset.id = juce::Uuid();
    return asset.id;
}

void ModelController::RemoveUnusedMediaFileIds(std::set<juce::String> names)
{
    Project* project = GetProject();
    if (project == nullptr)
        return;
    auto& assets = project->GetAttributes().GetAssets().assets;
    for (auto it = assets.begin(); it != assets.end();)
        it = names.count(it->first) == 0 ? assets.erase(it) : std::next(it);
}
} // namespace pryx
