#pragma once

// The six menus of the main window's menu bar. Every item but the recent projects is a command
// item of the command manager, so texts, ticks, enabled states and key texts come from the
// command information at the moment a menu opens.
#include <juce_gui_basics/juce_gui_basics.h>

namespace pryx::View
{
class MainMenuModel : public juce::MenuBarModel
{
public:
    static constexpr int firstRecentProjectId = 1000;

    // Null takes the application's command manager.
    explicit MainMenuModel(juce::ApplicationCommandManager* commandManager = nullptr);
    ~MainMenuModel() override;

    // Menu bar refreshes when commands or key mappings change.
    void WatchCommandManager();

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int itemId, int menuIndex) override;

    // Items 1000 + index for the files that exist, named after the file; the paths are kept so a
    // later choice opens the file that was shown even when the list changed meanwhile.
    juce::PopupMenu BuildRecentProjectsMenu(const juce::StringArray& recentPaths);

    // The keys of a command as its menu row shows them, joined by commas; empty without keys.
    static juce::String KeyText(juce::ApplicationCommandManager& manager, juce::CommandID id);

protected:
    virtual juce::StringArray GetRecentProjectPaths() const;
    virtual bool IsDocumentBusy() const;
    virtual void OpenRecentProject(const juce::String& path);

private:
    juce::ApplicationCommandManager* GetCommandManager() const;
    void AddCommands(juce::PopupMenu& menu, std::initializer_list<int> ids) const;
    juce::PopupMenu Commands(std::initializer_list<int> ids) const;

    juce::ApplicationCommandManager* commandManager;
    juce::StringArray recentPathsShown;
};
} // namespace pryx::View
