#pragma once

// The main window's command table: the File, Edit, Insert, View, Transport and Help commands with
// their fixed ids, names, default keys and enabled and ticked rules, and what each one does. The
// main component owns one and forwards its command-target calls to it.
#include "Commands/IMainCommandHost.h"
#include "Commands/PryxCommandTargetBase.h"

#include <array>
#include <cstdint>
#include <functional>

namespace pryx::Commands
{
// The ids the main component registers, in registration order. The key-mappings file stores
// these numbers: never renumber them.
const std::array<juce::CommandID, 125>& MainCommandList();

// Bits every command carries besides the row's own: the framework's no-visual-feedback flag and
// a program bit with no framework name.
inline constexpr int commandFlagsForAll = 0x20 | 0x200;
inline constexpr int commandFlagExtra = 0x100;

class MainCommandTarget : public PryxCommandTargetBase
{
public:
    using Clock = std::function<int64_t()>; // monotonic milliseconds

    // themeFolder: where the theme commands' files are; by default the built-in themes folder.
    MainCommandTarget(IMainCommandHost& host, juce::ApplicationCommandTarget* next, Clock clock = {},
                      juce::File themeFolder = {});

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nextTarget; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // Kind of the last track a track command created (1 audio at start).
    int32_t GetLastTrackKind() const noexcept { return lastTrackKind; }

    // The Go to Start and Jump Back memory is process-wide; tests start from a clean one.
    static void ResetJumpMemory();

    // The theme commands: ids from firstThemeCommand, one per "*.QMTheme" file directly in the
    // folder, sorted by name without extension, ignoring case.
    static constexpr juce::CommandID firstThemeCommand = 10000;
    static constexpr juce::CommandID lastThemeCommand = 11000;
    static juce::Array<juce::File> ThemeFiles(const juce::File& folder);

private:
    void FillRow(juce::CommandID id, juce::ApplicationCommandInfo& result) const;
    bool IsRowEnabled(juce::CommandID id) const;
    bool IsRowTicked(juce::CommandID id) const;
    bool PerformRow(juce::CommandID id, const InvocationInfo& info, const juce::Uuid& contextId);
    bool CanCreateTracks() const;
    bool CreateTrack(juce::CommandID id);
    bool CanMovePlayhead() const;
    bool MovePlayhead(juce::CommandID id, const InvocationInfo& info);

    IMainCommandHost& host;
    juce::ApplicationCommandTarget* nextTarget;
    Clock clock;
    juce::File themeFolder;
    int32_t lastTrackKind = 1;
};
} // namespace pryx::Commands
