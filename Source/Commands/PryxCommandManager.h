#pragma once

#include "Commands/GlobalCommandDelegator.h"

namespace pryx
{
// The program's command manager: the framework's registry and key mappings, plus the global
// delegator that routes every registered command to its target.
class PryxCommandManager : public juce::ApplicationCommandManager, public juce::ChangeListener
{
public:
    PryxCommandManager();
    ~PryxCommandManager() override;

    // Registers the target's commands (a later registration of an id replaces its information)
    // and hands the target to the delegator. A default key a command takes is removed from the
    // framework's quit command, so that a disabled Exit cannot be bypassed through it.
    void RegisterAllCommandsForTarget(const CommandTargetRef& target);
    void UnregisterCommandTarget(const CommandTargetRef& target);

    // Reads the key-mappings file once after start-up; later changes of the mappings write it.
    // A damaged file leaves the defaults in place and is kept beside as "<name>.bad".
    void LoadKeyMappings();
    void LoadKeyMappings(const juce::File& file);
    bool SaveKeyMappings();
    bool IsKeyMappingsLoaded() const noexcept { return keyMappingsLoaded; }
    // Why the last load kept the defaults although a file was there; empty otherwise.
    const juce::String& GetKeyMappingsError() const noexcept { return keyMappingsError; }

    GlobalCommandDelegator& GetDelegator() noexcept { return delegator; }

    // The object a context menu or view invokes a command for; null when unset.
    juce::Uuid GetContextId() const { return contextId; }
    void SetContextId(const juce::Uuid& id) { contextId = id; }
    void ClearContextId() { contextId = juce::Uuid::null(); }

    // The first key press mapped to the command, as the framework describes it; empty when none.
    juce::String GetShortcutText(juce::CommandID commandId) const;
    // text + " (" + shortcut + ")", or text alone when the command has no key.
    juce::String MakeTooltipWithShortcut(const juce::String& text, juce::CommandID commandId) const;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // The live command manager, or null; targets unregister through it when destroyed.
    static PryxCommandManager* GetCurrent() noexcept;

private:
    juce::File GetKeyMappingsFile() const;
    void TakeKeysFromQuit(const juce::ApplicationCommandInfo& info);

    GlobalCommandDelegator delegator;
    bool keyMappingsLoaded = false;
    juce::File keyMappingsFile;
    juce::String keyMappingsError;
    juce::Uuid contextId = juce::Uuid::null();
};
} // namespace pryx
