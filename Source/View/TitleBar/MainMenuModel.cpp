#include "View/TitleBar/MainMenuModel.h"

#include "Commands/PryxCommandManager.h"
#include "Config/IAppConfig.h"
#include "Controller/ModelController.h"
#include "Controller/PryxAccessors.h"
#include "PryxApplication.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace pryx::View
{
namespace
{
constexpr int separator = 0;
constexpr int maxRecentProjects = 20;
} // namespace

MainMenuModel::MainMenuModel(juce::ApplicationCommandManager* manager) : commandManager(manager) {}

MainMenuModel::~MainMenuModel() { setApplicationCommandManagerToWatch(nullptr); }

void MainMenuModel::WatchCommandManager() { setApplicationCommandManagerToWatch(GetCommandManager()); }

juce::ApplicationCommandManager* MainMenuModel::GetCommandManager() const
{
    return commandManager != nullptr ? commandManager : pryx::GetCommandManager();
}

juce::StringArray MainMenuModel::getMenuBarNames() { return { "File", "Edit", "Insert", "View", "Transport", "Help" }; }

void MainMenuModel::AddCommands(juce::PopupMenu& menu, std::initializer_list<int> ids) const
{
    auto* manager = GetCommandManager();
    for (const int id : ids)
    {
        if (id == separator)
            menu.addSeparator();
        else if (manager != nullptr)
            // Ids the manager does not know yet are left out rather than shown dead.
            menu.addCommandItem(manager, id);
    }
    // JUCE would show single-character keys as "shortcut: 'R'"; the menus show the key alone.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (auto& item = it.getItem(); item.commandManager != nullptr && item.shortcutKeyDescription.isEmpty())
            item.shortcutKeyDescription = KeyText(*item.commandManager, item.itemID);
}

juce::String MainMenuModel::KeyText(juce::ApplicationCommandManager& manager, juce::CommandID id)
{
    juce::StringArray texts;
    for (const auto& key : manager.getKeyMappings()->getKeyPressesAssignedToCommand(id))
        texts.add(key.getTextDescriptionWithIcons());
    return texts.joinIntoString(", ");
}

juce::PopupMenu MainMenuModel::Commands(std::initializer_list<int> ids) const
{
    juce::PopupMenu menu;
    AddCommands(menu, ids);
    return menu;
}

juce::PopupMenu MainMenuModel::BuildRecentProjectsMenu(const juce::StringArray& recentPaths)
{
    recentPathsShown = recentPaths;
    juce::PopupMenu menu;
    for (int i = 0; i < recentPaths.size() && i < maxRecentProjects; ++i)
    {
        if (recentPaths[i].isEmpty() || ! juce::File::isAbsolutePath(recentPaths[i]))
            continue;
        const juce::File file(recentPaths[i]);
        // Missing files keep their index so the ids of later files do not shift.
        if (file.existsAsFile())
            menu.addItem(firstRecentProjectId + i, file.getFileName(), true, false);
    }
    return menu;
}

juce::PopupMenu MainMenuModel::getMenuForIndex(int, const juce::String& name)
{
    juce::PopupMenu menu;
    if (name == "File")
    {
        AddCommands(menu, { 5, 6, separator });
        menu.addSubMenu("Open Recent Project", BuildRecentProjectsMenu(GetRecentProjectPaths()), ! IsDocumentBusy());
        AddCommands(menu, { separator, 9, 10, 11, separator, 13, 14, 180, separator, 15 });
    }
    else if (name == "Edit")
    {
        AddCommands(menu, { 22, 23, separator, 18, 21, 17, 19, 16, 20, separator, 25, 135, separator, 26, 27, 143,
                            separator, 172, 83 });
        menu.addSubMenu("Process", Commands({ 165, 175 }), true);
        AddCommands(menu, { separator, 169, separator, 84 });
    }
    else if (name == "Insert")
    {
        AddCommands(menu, { 45, 46, 47, 160, 195, 48, 49 });
        // Track templates come with the plug-in manager's template picker.
        AddCommands(menu, { 145, 176 });
    }
    else if (name == "View")
    {
        AddCommands(menu, { 224, separator, 93, 94, 212, 134, separator, 218, 109, 131, 133, separator, 130, 132, 196,
                            separator });
        menu.addSubMenu("Track Heights", Commands({ 151, 40, separator, 154, 153, 155, 156, 152, separator, 150 }));
        AddCommands(menu, { 157, 158, separator, 121, separator, 107, 244, separator, 105, separator });
        menu.addSubMenu("Time Ruler Format", Commands({ 43, 42, 44 }));
        AddCommands(menu, { separator });
        menu.addSubMenu("Playback Options", Commands({ 68, 69, 70 }));
    }
    else if (name == "Transport")
    {
        AddCommands(menu, { 71, 72, 58, 57, 59, 161, 73, separator, 74, 62, 32, 144, 181, separator, 33, separator, 76,
                            separator, 60, 61 });
    }
    else if (name == "Help")
    {
        AddCommands(menu, { 90, 194, 91, separator, 119, 162, separator, 104, separator, 89 });
    }
    return menu;
}

void MainMenuModel::menuItemSelected(int itemId, int menuIndex)
{
    if (menuIndex != 0 || itemId < firstRecentProjectId)
        return;
    // A recent project chosen while a dialog runs is ignored.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;
    const int index = itemId - firstRecentProjectId;
    if (juce::isPositiveAndBelow(index, recentPathsShown.size()))
        OpenRecentProject(recentPathsShown[index]);
}

juce::StringArray MainMenuModel::GetRecentProjectPaths() const
{
    juce::StringArray paths;
    if (auto* config = pryx::GetAppConfig())
    {
        auto& recent = config->GetRecentFiles();
        for (int i = 0; i < recent.getNumFiles(); ++i)
            paths.add(recent.getFile(i).getFullPathName());
    }
    return paths;
}

bool MainMenuModel::IsDocumentBusy() const
{
    auto* model = pryx::GetModelController();
    return model != nullptr && model->IsBusy();
}

void MainMenuModel::OpenRecentProject(const juce::String& path)
{
    // The controller reports a file that disappeared since the menu was built.
    if (auto* model = pryx::GetModelController())
        model->Open(path, true, false, true);
}
} // namespace pryx::View
