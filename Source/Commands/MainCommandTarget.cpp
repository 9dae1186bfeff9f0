#include "Commands/MainCommandTarget.h"

#include "Commands/PryxCommandManager.h"
#include "Controller/Selection/SelectionUndo.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Controller/Undo/PryxUndoManager.h"
#include "Controller/Undo/TrackStructureActions.h"
#include "Model/IPryxTrack.h"
#include "PryxShared/Platform/Folders.h"
#include "PryxShared/View/Presentation/LookAndFeel.h"
#include "PryxShared/View/Presentation/Themes/ColorScheme.h"

#include <algorithm>

#include <map>

namespace pryx::Commands
{
namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

struct Key
{
    int code = 0;
    int modifiers = 0;
};

struct Row
{
    const char* shortName;
    const char* description;
    const char* category;
    std::vector<Key> keys;
    bool extraFlag = false;
};

// Rows whose names depend on state are completed in FillRow.
const std::map<juce::CommandID, Row>& Rows()
{
    using K = juce::KeyPress;
    static const std::map<juce::CommandID, Row> rows {
        // File
        { 5, { "New Project", "Create a New Project", "File", { { 'n', ctrl } }, true } },
        { 6, { "Open Project", "Open a Previously Saved Project", "File", { { 'o', ctrl } }, true } },
        { 8, { "Open Trelmar Project", "Open a Project from Your Trelmar Library", "File", { { 'o', ctrl | alt } }, true } },
        { 9, { "Save Project", "Save Changes to the Project", "File", { { 's', ctrl } } } },
        { 10, { "Save Project As", "Save This Project as a New File", "File", { { 's', ctrl | shift } }, true } },
        { 11, { "Save As Project Template", "Save as a Project Template", "File", { { 's', ctrl | alt } }, true } },
        { 13, { "Export Audio", "Export Your Project to an Audio File", "File", { { 'e', ctrl } }, true } },
        { 14, { "Publish to Trelmar", "Publish Your Project to Trelmar", "File", { { 'b', ctrl } }, true } },
        { 180, { "Export to QXF", "Export to Quarlon Interchange Format", "File", {}, true } },
        { 15, { "Exit", "Close the Application", "File", { { 'q', ctrl } } } },
        { 84, { "Preferences", "Open Ostra Preferences", "File", { { ',', ctrl }, { 'p', 0 } }, true } },
        { 85, { "Scan Plugins", "Scan Plugins", "File", {} } },
        { 86, { "Rescan Plugins", "Clear Current Catalog and Rescan All Plugins", "File", {} } },
        { 87, { "Scan Quarantined Plugins", "Scan Quarantined Plugins", "File", {} } },
        { 88, { "Scan Selected Quarantined Plugin(s)", "Scan Selected Quarantined Plugin(s)", "File", {} } },
        { 147, { "Remove Missing Plugins", "Remove Missing Plugins", "File", {} } },
        { 148, { "Reset and Start New Scan", "Reset and Start New Scan", "File", {} } },
        { 183, { "Reinstall All Trelmar Instruments", "Reinstall All Trelmar Instruments", "File", {} } },
        { 120, { "Start Screen", "Show Start Screen", "File", {}, true } },
        // Edit
        { 22, { "Undo", "", "Edit", { { 'z', ctrl } } } },
        { 23, { "Redo", "", "Edit", { { 'z', ctrl | shift } } } },
        { 19, { "Paste", "Paste", "Edit", { { 'v', ctrl } } } },
        { 26, { "Group", "Move the Selected Tracks into a New Track Folder", "Edit", { { 'g', ctrl } } } },
        { 27, { "Ungroup", "Move Tracks out of the Folder, then Remove Folder", "Edit", { { 'u', ctrl }, { 'g', alt } } } },
        { 143, { "Ungroup from All", "Move the Selected Tracks out of the Folder Hierarchy", "Edit", {} } },
        { 83, { "Bounce Tracks in Place", "Bounce Tracks in Place", "Edit", { { 'b', ctrl | alt } } } },
        { 165, { "Normalize Audio Tracks", "Normalize Audio Tracks", "Edit", { { 'n', ctrl | alt } } } },
        { 175, { "Trim Silence", "Trim Silence in Audio Tracks", "Edit", {} } },
        { 172, { "Bounce to New Tracks", "Bounce Tracks to New Tracks", "Edit", { { 'b', ctrl | shift } } } },
        { 169, { "Enable Ripple Edit", "Toggle Ripple Edit", "Edit", { { 'r', ctrl } } } },
        { 170, { "Ripple Edit All", "Ripple Edit All", "Edit", {} } },
        { 171, { "Ripple Edit Selection", "Ripple Edit Selection", "Edit", {} } },
        { 66, { "Toggle Bypass", "Toggle Bypass on Selected Items", "Edit", {} } },
        { 67, { "Replace", "Replace Selected Items", "Edit", {}, true } },
        { 95, { "Arm Automation Recording", "Arm / Disarm Automation Recording", "Edit", {} } },
        { 139, { "Quantize Notes", "Quantize Notes", "Edit", { { 'q', 0 } } } },
        { 178, { "Split Notes", "Split Notes", "Edit", { { 's', shift } } } },
        { 179, { "Merge Notes", "Merge Notes", "Edit", { { 'm', shift | alt } } } },
        { 53, { "Export As Track Template", "Export Track as a Template", "Edit", {}, true } },
        { 159, { "Manage My Track Templates", "Open User Track Templates Folder", "Edit", {}, true } },
        { 173, { "Refresh Track Templates", "Refresh Track Templates from Templates Folder", "Edit", {} } },
        // Insert
        { 45, { "Create Audio Track", "Create a New Audio Track", "Insert", { { 't', ctrl } } } },
        { 46, { "Create Instrument Track", "Create a New Instrument Track", "Insert", { { 't', ctrl | shift } }, true } },
        { 47, { "Create Sampler Track", "Create a New Sampler Track", "Insert", { { 'x', ctrl | shift } } } },
        { 160, { "Create Pad Controller Track", "Create a New Pad Controller Track", "Insert", { { 'p', ctrl | shift } } } },
        { 195, { "Create Instrument Rack Track", "Create a New Instrument Rack Track", "Insert", { { 'r', ctrl | shift } } } },
        { 48, { "Create Track Folder", "Create a New Track Folder", "Insert", { { 'g', ctrl | shift } } } },
        { 49, { "Create Bus", "Create a New Bus", "Insert", { { 't', ctrl | alt } } } },
        { 52, { "Create Last Added Track Type", "Create a New Track of Last Added Type", "Insert", {} } },
        { 51, { "Create Track", "Create a New Track", "Insert", {} } },
        { 145, { "Insert Audio/MIDI File...", "Insert an Audio/MIDI File", "Insert", {} } },
        { 176, { "Insert Empty MIDI Clip", "Insert an Empty MIDI Clip", "Insert", {} } },
        // View
        { 224, { "Quarlon Assist", "Show/Hide Quarlon Assist", "View", { { '/', ctrl } } } },
        { 93, { "Show Track Plugins", "Show / Hide Track Plugins", "View", { { K::F3Key, 0 } } } },
        { 136, { "Maximize Track Inspector", "Maximize Track Inspector", "View", { { K::F3Key, shift } } } },
        { 94, { "Show Piano Roll", "Show / Hide Piano Roll", "View", { { K::F4Key, 0 } } } },
        { 137, { "Maximize Piano Roll", "Maximize Piano Roll", "View", { { K::F4Key, shift } } } },
        { 212, { "Show Audio Clip", "Show / Hide Audio Clip", "View", {} } },
        { 213, { "Maximize Audio Clip", "Maximize Audio Clip", "View", {} } },
        { 134, { "Show Lyrics Prompter", "Show / Hide Lyrics Prompter", "View", { { K::F7Key, alt } } } },
        { 218, { "Show Sidebar", "Show Sidebar", "View", { { '\\', 0 } } } },
        { 109, { "Show Trelmar Sounds", "Show Trelmar Sounds", "View", { { 'b', 0 }, { K::F5Key, 0 } } } },
        { 131, { "Show Arranger Inspector", "Show / Hide Arranger Inspector", "View", { { K::F6Key, 0 } } } },
        { 133, { "Show Lyrics Inspector", "Show / Hide Lyrics Inspector", "View", { { K::F7Key, 0 } } } },
        { 138, { "Maximize Lyrics Inspector", "Maximize Lyrics Inspector", "View", { { K::F7Key, shift } } } },
        { 121, { "Show Project Info Editor", "Show Project Info Editor", "View", { { 'i', ctrl | shift }, { 'p', alt } }, true } },
        { 117, { "Show Plugin Manager", "Show Plugin Manager", "View", {} } },
        { 118, { "Show Plugin Quarantine Manager", "Show Plugin Quarantine Manager", "View", {} } },
        { 151, { "Fit Tracks Vertically", "Fit Tracks Vertically", "View", { { 'z', shift } } } },
        { 40, { "Zoom to Fit", "Zoom to Fit", "View", { { 'z', 0 } } } },
        { 154, { "Default", "Default", "View", {} } },
        { 153, { "Tall", "Tall", "View", {} } },
        { 155, { "Medium", "Medium", "View", {} } },
        { 156, { "Short", "Short", "View", {} } },
        { 152, { "Minimum", "Minimum", "View", {} } },
        { 150, { "Restore Custom Track Heights", "Restore Custom Track Heights", "View", {} } },
        { 157, { "Expand Track Folders", "Expand All Track Folders", "View", {} } },
        { 158, { "Collapse Track Folders", "Collapse All Track Folders", "View", {} } },
        { 107, { "Show Virtual MIDI Controller", "Show Virtual MIDI Controller", "View", { { 'm', ctrl } } } },
        { 244, { "Capture Computer Keyboard", "Toggle the Virtual MIDI Controller capturing computer-keyboard keystrokes as notes", "View", { { 'm', ctrl | shift } } } },
        { 243, { "Show Downloads", "Show download and asset status", "View", {} } },
        { 105, { "Show Aim Assist", "Show Aim Assist", "View", { { 'x', 0 } } } },
        { 163, { "Show Automation Lanes", "Show or Hide Track Automation Lanes", "View", { { 'a', 0 } } } },
        { 113, { "Show Velocity & MIDI CC", "Show or Hide Velocity and MIDI CC Automation Lanes", "View", { { 'a', shift } } } },
        { 38, { "Note Velocity Coloration: Temperature", "Note Velocity Coloration Options", "View", {} } },
        { 39, { "Zoom Inspector To Fit Clip(s)", "Zoom To Fit Clip(s)", "View", {} } },
        { 42, { "Absolute Time", "Display Time as Absolute Time (Minutes, Seconds, Milliseconds)", "View", {} } },
        { 43, { "Musical Time", "Display Time as Musical Time (Measures, Beats, Ticks)", "View", {} } },
        { 44, { "Samples", "Display Time as Samples", "View", {} } },
        { 28, { "Show Track Numbers", "Display Track Numbers", "View", {} } },
        { 29, { "Indexed Track Numbers", "Number Tracks as Indexes of any Parent Folder's Track Number", "View", {} } },
        { 31, { "Show Plugin Editor on Insert", "Show the Plugin Editor when a Plugin Is Added to a Track", "View", {} } },
        { 97, { "Choose Track Color", "Choose Track Color", "View", {} } },
        { 123, { "Show Arranger Inspector", "Show Arranger Inspector", "View", {} } },
        { 127, { "Show Lyrics Inspector", "Show Lyrics Inspector", "View", {} } },
        // Transport
        { 71, { "Play/Pause", "Starts/Stops Playback", "Transport", { { ' ', 0 } } } },
        { 72, { "Play/Pause (No Rewind)", "Starts/Stops Playback Without Returning to Previous Start Position", "Transport", { { ' ', ctrl } } } },
        { 73, { "Record", "Starts Recording Armed Tracks", "Transport", { { 'r', 0 } } } },
        { 74, { "Toggle Loop Playback", "Toggle Loop Playback Region", "Transport", { { 'l', 0 } } } },
        { 62, { "Loop Selection", "Set the Loop Range to the Selected Time Range or Clips", "Transport", { { 'l', shift } } } },
        { 76, { "Toggle Metronome", "Toggle Metronome", "Transport", { { 'k', 0 } } } },
        { 79, { "Tap Tempo", "Tap Tempo", "Transport", {} } },
        { 55, { "Move Back Playhead", "Move Playhead Back to Last Set Position", "Transport", {} } },
        { 56, { "Move Forward", "Move Playhead Forward to Last Position or Project Start Time", "Transport", {} } },
        { 57, { "Go to Start", "Move Playhead to Project Start Time", "Transport", { { 'w', shift } } } },
        { 58, { "Jump Back", "Move Playhead to Last Seek Time. Double click Resets Playhead to Project Start Time", "Transport", { { 'w', 0 } } } },
        { 59, { "Jump Forward", "Move Playhead Forward through Landmarks", "Transport", { { 'e', 0 } } } },
        { 161, { "Go to End", "Move the Playhead to Project End Time", "Transport", { { 'e', shift } } } },
        { 63, { "Solo", "Solo Selected Tracks", "Transport", { { 's', alt } } } },
        { 64, { "Mute", "Mute Selected Tracks", "Transport", { { 'm', alt } } } },
        { 65, { "Arm", "Arm Selected Tracks", "Transport", { { 'r', alt } } } },
        { 32, { "Loop Recording Creates Takes in Track Folder", "Move New Audio Clip Into a Track Folder During Loop Record", "Transport", {} } },
        { 144, { "Mute Previous Takes during Loop Recording", "Mute Previous Takes During Loop Recording When Recording a New Take", "Transport", {} } },
        { 181, { "Enable Punch Recording", "Toggle Punch Recording", "Transport", {} } },
        { 33, { "MIDI Recording Overdub", "Toggle MIDI Overdub: Merge Overlapping MIDI Recordings Instead Of Overwriting Data", "Transport", {} } },
        { 60, { "Resume Playback at Last Start Position", "Resume Audio Playback From Last Playback Start Position", "Transport", {} } },
        { 61, { "Stop Playback on Engine Dropout", "Stop Playback Automatically if the Engine Drops Out Too Much", "Transport", {} } },
        { 68, { "Smooth Scroll", "Smooth / Paging Style for Playhead Following", "Transport", {} } },
        { 69, { "Follow Playhead - Tracks View", "Tracks View Follows Playhead", "Transport", {} } },
        { 70, { "Follow Playhead - Piano Roll View", "Piano Roll View Follows Playhead", "Transport", {} } },
        // Help
        { 90, { "Help", "View Ostra Help Online", "Help", {}, true } },
        { 194, { "Report a Problem", "Report a Problem", "Help", {}, true } },
        { 91, { "Keyboard Shortcuts", "View Ostra Keyboard Shortcuts", "Help", {}, true } },
        { 119, { "Check for Updates", "Check for Updates", "Help", {}, true } },
        { 162, { "View Release Notes...", "View Release Notes", "Help", {} } },
        { 104, { "Sign In", "Sign In To Use Online Features", "Help", {} } },
        { 89, { "About Quarlon Ostra", "Shows Information About the Ostra App", "Help", {}, true } },
        { 220, { "Run All Tests", "Run All Tests", "Help", {} } },
        // Debug
        { 30, { "Enable Multithreading", "Run the Engine on Multiple Threads", "Debug", {} } },
        { 142, { "Show Main Bus", "Show Main Bus", "Debug", {} } },
        { 24, { "Clear Undo History", "Clear Undo History", "Debug", {} } },
        { 100, { "Show Audio & MIDI Tracks", "Show Audio & MIDI Tracks", "Debug", {} } },
        { 101, { "Show Audio Tracks Only", "Show Audio Tracks Only", "Debug", {} } },
        { 102, { "Show MIDI Tracks Only", "Show MIDI Tracks Only", "Debug", {} } },
        { 103, { "Show Buses Only", "Show Buses Only", "Debug", {} } },
        { 141, { "Show All Tracks", "Show All Tracks", "Debug", {} } },
        { 122, { "Show Toolbar", "Show Toolbar", "Debug", {} } },
        { 124, { "Show Loop Browser", "Show Loop Browser", "Debug", {} } },
        { 125, { "Show Track Plugins", "Show Track Plugins", "Debug", {} } },
        { 126, { "Show Piano Roll", "Show Piano Roll", "Debug", {} } },
        { 241, { "Theme Editor...", "Open Theme Editor", "Debug", {} } },
        { 242, { "Run QuelmScript", "Run QuelmScript", "Debug", {} } },
    };
    return rows;
}

// Commands whose tick shows a state the host reports.
bool HasTick(juce::CommandID id)
{
    switch (id)
    {
        case 169: case 170: case 171: case 95: case 93: case 94: case 212: case 134: case 109: case 131:
        case 133: case 107: case 244: case 105: case 163: case 113: case 42: case 43: case 44: case 31:
        case 74: case 76: case 32: case 144: case 181: case 33: case 60: case 61: case 68: case 69: case 70:
            return true;
        default:
            return false;
    }
}

// Kind and name of the plain track commands; instrument tracks need an instrument first.
struct TrackRecipe
{
    int32_t kind;
    const char* name;
};
std::optional<TrackRecipe> PlainTrackRecipe(juce::CommandID id)
{
    switch (id)
    {
        case 45: return TrackRecipe { 1, "Audio" };
        case 48: return TrackRecipe { 4, "Folder" };
        case 49: return TrackRecipe { 8, "Bus" };
        default: return std::nullopt;
    }
}

PlayheadJumpMemory& JumpMemory()
{
    static PlayheadJumpMemory memory;
    return memory;
}

// Withdraws the engine's permission to stop on a dropout for one perform and restores it after.
class StopOnDropoutGuard
{
public:
    explicit StopOnDropoutGuard(std::atomic<bool>* permission) : flag(permission)
    {
        if (flag != nullptr)
            previous = flag->exchange(false);
    }
    ~StopOnDropoutGuard()
    {
        if (flag != nullptr)
            flag->store(previous);
    }
    StopOnDropoutGuard(const StopOnDropoutGuard&) = delete;
    StopOnDropoutGuard& operator=(const StopOnDropoutGuard&) = delete;

private:
    std::atomic<bool>* flag;
    bool previous = true;
};
} // namespace

const std::array<juce::CommandID, 125>& MainCommandList()
{
    static const std::array<juce::CommandID, 125> list {
        109, 93, 136, 94, 137, 212, 213, 131, 218, 133, 138, 134, 105, 40, 19, 5, 6, 9, 10, 11, 13, 14, 180, 15, 22,
        23, 39, 113, 26, 27, 143, 83, 172, 165, 175, 42, 43, 44, 28, 29, 30, 31, 68, 121, 142, 107, 244, 243, 32, 144,
        33, 55, 56, 57, 58, 59, 161, 60, 61, 72, 71, 73, 74, 95, 76, 79, 45, 46, 47, 160, 195, 48, 49, 52, 145, 51,
        53, 159, 173, 150, 151, 152, 153, 154, 155, 156, 157, 158, 63, 64, 65, 66, 67, 97, 62, 69, 70, 84, 85, 86,
        87, 88, 147, 148, 183, 89, 90, 194, 91, 104, 119, 38, 117, 118, 139, 178, 179, 162, 163, 169, 170, 171, 176,
        181, 224,
    };
    return list;
}

MainCommandTarget::MainCommandTarget(IMainCommandHost& hostToUse, juce::ApplicationCommandTarget* next, Clock clockToUse,
                                     juce::File themes)
    : host(hostToUse), nextTarget(next), clock(std::move(clockToUse)), themeFolder(std::move(themes))
{
    if (!clock)
        clock = [] { return static_cast<int64_t>(juce::Time::getMillisecondCounterHiRes()); };
    if (themeFolder == juce::File())
        themeFolder = pz::Platform::Folders::GetMachineDataFolder().getParentDirectory().getChildFile("Pallix/Themes");
}

juce::Array<juce::File> MainCommandTarget::ThemeFiles(const juce::File& folder)
{
    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.QMTheme");
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileNameWithoutExtension().compareIgnoreCase(b.getFileNameWithoutExtension()) < 0;
    });
    return files;
}

void MainCommandTarget::ResetJumpMemory()
{
    JumpMemory() = {};
}

void MainCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto id : MainCommandList())
        commands.add(id);
}

void MainCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // Theme commands stay usable while rendering: they only recolour.
    if (commandID >= firstThemeCommand && commandID <= lastThemeCommand)
    {
        const auto files = ThemeFiles(themeFolder);
        const int index = commandID - firstThemeCommand;
        if (index < files.size())
            result.setInfo(files[index].getFullPathName(), {}, "Debug", commandFlagsForAll);
        return;
    }
    FillRow(commandID, result);
    // A render or a busy document blocks every row, whatever the row's own rule says.
    if (host.IsOfflineRendering() || host.IsDocumentBusy())
        result.flags |= juce::ApplicationCommandInfo::isDisabled;
}

void MainCommandTarget::FillRow(juce::CommandID id, juce::ApplicationCommandInfo& result) const
{
    const auto& rows = Rows();
    const auto found = rows.find(id);
    if (found == rows.end())
        return;
    const auto& row = found->second;

    juce::String shortName = row.shortName;
    juce::String description = row.description;
    const bool single = host.IsSingleTrackOnlySelected();
    switch (id)
    {
        case 22:
        case 23:
        {
            auto* undo = const_cast<IMainCommandHost&>(host).GetUndoManager();
            description = undo == nullptr ? juce::String() : (id == 22 ? undo->getUndoDescription() : undo->getRedoDescription());
            shortName = juce::String(id == 22 ? "Undo " : "Redo ") + description;
            break;
        }
        case 83: shortName = description = single ? "Bounce Track in Place" : "Bounce Tracks in Place"; break;
        case 172:
            shortName = single ? "Bounce to New Track" : "Bounce to New Tracks";
            description = single ? "Bounce Track to New Track" : "Bounce Tracks to New Tracks";
            break;
        case 28:
            shortName = host.IsOn(28) ? "Hide Track Numbers" : "Show Track Numbers";
            description = host.IsOn(28) ? "Do Not Display Track Numbers" : "Display Track Numbers";
            break;
        case 29:
            shortName = host.IsOn(29) ? "Sequential Track Numbers" : "Indexed Track Numbers";
            description = host.IsOn(29) ? "Number Tracks Sequentially, without Indexing for Track Folders"
                                        : "Number Tracks as Indexes of any Parent Folder's Track Number";
            break;
        case 30:
            shortName = host.IsOn(30) ? "Disable Multithreading" : "Enable Multithreading";
            description = host.IsOn(30) ? "Run the Engine on a Single Thread" : "Run the Engine on Multiple Threads";
            break;
        case 38:
            shortName = host.IsOn(38) ? "Note Velocity Coloration: Brightness" : "Note Velocity Coloration: Temperature";
            break;
        case 104:
        {
            const auto user = host.GetUserName();
            switch (host.GetAccountState())
            {
                case 1:
                    shortName = "Sign Out" + (user.isEmpty() ? juce::String() : " (" + user + ")");
                    description = "Sign Out";
                    break;
                case 2:
                    shortName = "Sign Out" + (user.isEmpty() ? juce::String() : " (" + user + ": Offline)");
                    description = "Sign Out";
                    break;
                case 3:
                    shortName = "Sign In (" + (user.isEmpty() ? juce::String() : user + ": ") + "Session Expired)";
                    description = "Your sign-in session has expired. Please sign in again to continue.";
                    break;
                default: break;
            }
            break;
        }
        default: break;
    }

    int flags = commandFlagsForAll | (row.extraFlag ? commandFlagExtra : 0);
    if (!IsRowEnabled(id))
        flags |= juce::ApplicationCommandInfo::isDisabled;
    if (IsRowTicked(id))
        flags |= juce::ApplicationCommandInfo::isTicked;
    result.setInfo(shortName, description, row.category, flags);
    for (const auto& key : row.keys)
        result.addDefaultKeypress(key.code, juce::ModifierKeys(key.modifiers));
}

bool MainCommandTarget::IsRowTicked(juce::CommandID id) const
{
    switch (id)
    {
        case 71:
        case 72: return host.IsRunning();
        case 73: return host.IsRecording();
        default: return HasTick(id) && host.IsOn(id);
    }
}

bool MainCommandTarget::CanCreateTracks() const
{
    auto& h = const_cast<IMainCommandHost&>(host);
    return h.GetUndoManager() != nullptr && h.GetTrackController() != nullptr && h.GetSelectionController() != nullptr;
}

bool MainCommandTarget::CanMovePlayhead() const
{
    return host.GetTransportPositions().has_value();
}

bool MainCommandTarget::IsRowEnabled(juce::CommandID id) const
{
    const bool notRecording = !host.IsRecording();
    auto& h = const_cast<IMainCommandHost&>(host);

    // Rows the target performs itself.
    switch (id)
    {
        // The document controller undoes with the engine's graph flag set: the host runs it.
        case 22: return notRecording && host.CanPerform(22) && h.GetUndoManager() != nullptr && h.GetUndoManager()->canUndo();
        case 23: return notRecording && host.CanPerform(23) && h.GetUndoManager() != nullptr && h.GetUndoManager()->canRedo();
        case 45:
        case 49: return CanCreateTracks();
        case 48: return CanCreateTracks() && host.Allows(48);
        case 52:
            if (lastTrackKind == 2)
                return false; // instrument tracks need the instrument browser
            return CanCreateTracks();
        case 57:
        case 58:
        case 59: return notRecording && CanMovePlayhead();
        default: break;
    }

    // Rows whose operation lives elsewhere: disabled until it exists.
    if (!host.CanPerform(id))
        return false;

    switch (id)
    {
        case 5: case 6: case 8: case 15: case 79: case 55: case 56: case 161: case 30:
            return notRecording;
        case 84: case 85: case 86: case 87: case 88: case 147: case 148: case 183: case 120:
            return notRecording && host.Allows(id);
        case 19: case 27: case 143:
            return notRecording && host.Allows(id);
        case 26: return notRecording && host.HasSelection(Selection_Tracks) && host.Allows(26);
        case 83: case 165: case 175: case 172: case 157: case 158: case 39:
            return host.Allows(id);
        case 66: case 67: return host.HasSelection(Selection_Modules);
        case 139: case 178: return host.HasSelection(Selection_Notes);
        case 179: return host.HasSelection(Selection_Notes) && host.Allows(179);
        case 53:
        {
            const auto* tracks = h.GetTrackController();
            return tracks != nullptr && !tracks->GetCurrentTrack().isNull();
        }
        case 46: case 47: case 160: case 195: return CanCreateTracks();
        case 145: return notRecording && !host.IsRunning();
        case 176: return notRecording && !host.IsRunning() && host.Allows(176);
        case 97: case 63: case 64: case 65: return host.HasSelection(Selection_Tracks);
        case 73: return host.Allows(73) && !(host.IsRunning() && !host.IsRecording());
        case 74: return notRecording || host.IsOn(74);
        case 62:
            return host.HasSelection(Selection_TimeRanges | Selection_Clips | Selection_ArrangerSections | Selection_LyricLines
                                     | Selection_Notes);
        default: return true;
    }
}

bool MainCommandTarget::perform(const InvocationInfo& info)
{
    StopOnDropoutGuard guard(host.GetStopOnDropoutPermission());

    juce::Uuid contextId = juce::Uuid::null();
    auto* manager = host.GetCommandManager();
    if (manager != nullptr)
    {
        contextId = manager->GetContextId();
        manager->ClearContextId();
    }

    if (info.commandID >= firstThemeCommand && info.commandID <= lastThemeCommand)
    {
        const auto files = ThemeFiles(themeFolder);
        const int index = info.commandID - firstThemeCommand;
        if (index < files.size() && pz::View::Presentation::Themes::ColorScheme::GetInstance().LoadFromFile(files[index].getFullPathName()))
        {
            pz::View::Presentation::Themes::ColorScheme::GetInstance().Rebuild();
            if (auto* shared = dynamic_cast<pz::View::Presentation::LookAndFeel*>(&juce::Desktop::getInstance().getDefaultLookAndFeel()))
                shared->ApplyTheme();
        }
        return true;
    }

    if (Rows().count(info.commandID) == 0)
    {
        // Another target may serve it: hand the context on.
        if (manager != nullptr && !contextId.isNull())
            manager->SetContextId(contextId);
        return false;
    }
    // A disabled row is reached only by a direct invocation: it does nothing.
    if (!IsRowEnabled(info.commandID))
        return true;
    return PerformRow(info.commandID, info, contextId);
}

bool MainCommandTarget::PerformRow(juce::CommandID id, const InvocationInfo& info, const juce::Uuid& contextId)
{
    switch (id)
    {
        case 57:
        case 58:
        case 59: return MovePlayhead(id, info);
        default: break;
    }
    if (id == 52 || PlainTrackRecipe(id))
        return CreateTrack(id);
    const bool done = host.Perform(id, info, contextId);
    // Instrument tracks are made by the host once an instrument is known.
    if (done && (id == 46 || id == 47 || id == 160 || id == 195))
        lastTrackKind = 2;
    return done;
}

bool MainCommandTarget::CreateTrack(juce::CommandID id)
{
    const auto commandForKind = id == 52 ? (lastTrackKind == 4 ? 48 : lastTrackKind == 8 ? 49 : 45) : id;
    const auto recipe = PlainTrackRecipe(commandForKind);
    auto* undo = host.GetUndoManager();
    auto* tracks = host.GetTrackController();
    auto* selection = host.GetSelectionController();
    if (!recipe || undo == nullptr || tracks == nullptr || selection == nullptr)
        return false;
    lastTrackKind = recipe->kind;

    const auto current = tracks->GetCurrentTrack();
    const bool insertAfter = id != 52 && !current.isNull() && tracks->HasTrack(current);

    undo->beginNewTransaction(juce::String("Add ") + recipe->name + " Track");
    std::shared_ptr<IPryxTrack> track;
    if (insertAfter)
        track = PerformUndoable<UndoableAddTrack>(*undo, {}, *tracks, recipe->kind, tracks->GetTrackIndex(current, true) + 1,
                                                   tracks->GetParentId(current));
    else
        track = PerformUndoable<UndoableAddTrack>(*undo, {}, *tracks, recipe->kind, -1, juce::Uuid::null());
    if (track == nullptr)
        return false;

    const auto trackId = track->GetId();
    tracks->SetTrackName(trackId, recipe->name);
    undo->perform(new UndoableChangeSelection(*selection, Selection_Tracks, std::set<juce::Uuid> { trackId }));
    tracks->MakeCurrentTrack(trackId);

    if (recipe->kind == 8)
        if (auto* manager = host.GetCommandManager())
            manager->invokeDirectly(96, false);
    return true;
}

bool MainCommandTarget::MovePlayhead(juce::CommandID id, const InvocationInfo& info)
{
    const auto positions = host.GetTransportPositions();
    if (!positions)
        return false;
    const bool shiftHeld = juce::ModifierKeys::getCurrentModifiers().isShiftDown() || info.keyPress.getModifiers().isShiftDown();
    const auto now = clock();

    if (id == 57)
    {
        host.Locate(GoToStartTarget(JumpMemory(), now, *positions));
        return true;
    }
    const auto target = id == 58 ? JumpBackTarget(JumpMemory(), now, *positions, shiftHeld) : JumpForwardTarget(*positions, shiftHeld);
    host.Locate(target);
    host.StorePlayStartAsLastSet();
    return true;
}
} // namespace pryx::Commands
