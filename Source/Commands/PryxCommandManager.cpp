#include "Commands/PryxCommandManager.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Utils/GuardedXml.h"
#include "PryxShared/Utils/Log.h"

namespace pryx
{
namespace
{
PryxCommandManager* currentManager = nullptr;
}

PryxCommandManager::PryxCommandManager()
{
    getKeyMappings()->addChangeListener(this);
    currentManager = this;
}

PryxCommandManager::~PryxCommandManager()
{
    getKeyMappings()->removeChangeListener(this);
    if (currentManager == this)
        currentManager = nullptr;
}

PryxCommandManager* PryxCommandManager::GetCurrent() noexcept
{
    return currentManager;
}

void PryxCommandManager::RegisterAllCommandsForTarget(const CommandTargetRef& target)
{
    if (auto* live = target.get())
    {
        juce::Array<juce::CommandID> ids;
        live->getAllCommands(ids);
        for (const auto id : ids)
        {
            juce::ApplicationCommandInfo info(id);
            live->getCommandInfo(id, info);
            registerCommand(info);
            TakeKeysFromQuit(info);
        }
    }
    delegator.RegisterTarget(target);
}

void PryxCommandManager::TakeKeysFromQuit(const juce::ApplicationCommandInfo& info)
{
    constexpr auto quitId = juce::StandardApplicationCommandIDs::quit;
    const auto* quit = getCommandForID(quitId);
    if (info.commandID == quitId || quit == nullptr)
        return;
    auto stripped = *quit;
    for (const auto& key : info.defaultKeypresses)
        stripped.defaultKeypresses.removeAllInstancesOf(key);
    if (stripped.defaultKeypresses.size() == quit->defaultKeypresses.size())
        return;
    // Re-registered without the key, so that resetting to the defaults cannot give it back either.
    // Removing a command removes its keys from every command: give this one its keys back.
    removeCommand(quitId);
    registerCommand(stripped);
    getKeyMappings()->resetToDefaultMapping(info.commandID);
}

void PryxCommandManager::UnregisterCommandTarget(const CommandTargetRef& target)
{
    delegator.UnregisterTarget(target);
}

juce::File PryxCommandManager::GetKeyMappingsFile() const
{
    if (keyMappingsFile != juce::File())
        return keyMappingsFile;
    if (auto* config = GetAppConfig())
    {
        const auto path = juce::String::fromUTF8(config->GetKeyMappingsFile().c_str());
        if (juce::File::isAbsolutePath(path))
            return juce::File(path);
    }
    return {};
}

void PryxCommandManager::LoadKeyMappings()
{
    LoadKeyMappings(GetKeyMappingsFile());
}

void PryxCommandManager::LoadKeyMappings(const juce::File& file)
{
    keyMappingsFile = file;
    keyMappingsError.clear();
    auto parsed = pz::Utils::GuardedXml::ReadFile(file);
    if (parsed.root != nullptr)
    {
        getKeyMappings()->restoreFromXml(*parsed.root);
    }
    else if (parsed.status != pz::Utils::GuardedXml::Status::Missing)
    {
        // The first change writes a fresh file: what is left of the old one is kept beside it.
        keyMappingsError = pz::Utils::GuardedXml::Unreadable(file, parsed, "key mappings file", true, "the default keys are used");
        pz::Error::LogText(pz::Error::LogLevel::Error, keyMappingsError.toStdString());
    }

    // Changes made until now (the defaults of registration, the restore itself) are no user edits:
    // deliver their pending change message before the flag makes changes write the file.
    getKeyMappings()->dispatchPendingMessages();

    // Set even when the file is missing or unreadable: the first change then writes a fresh one.
    keyMappingsLoaded = true;
}

bool PryxCommandManager::SaveKeyMappings()
{
    const auto file = GetKeyMappingsFile();
    if (file == juce::File())
        return false;
    auto xml = getKeyMappings()->createXml(true);
    if (xml == nullptr)
        return false;
    file.getParentDirectory().createDirectory();
    // The framework writes a temporary file beside the target, syncs it and renames it over.
    return xml->writeTo(file);
}

juce::String PryxCommandManager::GetShortcutText(juce::CommandID commandId) const
{
    // The mapping set keeps commands in registration order and each command's keys in the order added.
    const auto keys = getKeyMappings()->getKeyPressesAssignedToCommand(commandId);
    if (keys.isEmpty())
        return {};
    return keys.getFirst().getTextDescription();
}

juce::String PryxCommandManager::MakeTooltipWithShortcut(const juce::String& text, juce::CommandID commandId) const
{
    const auto shortcut = GetShortcutText(commandId);
    if (shortcut.isEmpty())
        return text;
    return text + " (" + shortcut + ")";
}

void PryxCommandManager::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == getKeyMappings() && keyMappingsLoaded)
        SaveKeyMappings();
}
} // namespace pryx
