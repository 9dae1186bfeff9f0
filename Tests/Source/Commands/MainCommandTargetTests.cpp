// The main command table as the command manager meets it: the registered list, each row's
// information under faked controller states, the render/busy rule, the context id hand-over, the
// dropout permission during perform, and Ctrl+T / Ctrl+Z through real key mappings and controllers.
#include "../Controller/Selection/SelectionTestSupport.h"

#include "Commands/MainCommandTarget.h"
#include "Commands/PryxCommandManager.h"
#include "Controller/Undo/PryxUndoManager.h"

#include <gtest/gtest.h>

#include <set>

namespace pryx::test::main_commands
{
using namespace pryx::Commands;

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// Controller state set by each test; every operation exists unless listed as missing.
class FakeHost : public IMainCommandHost
{
public:
    bool IsRecording() const override { return recording; }
    bool IsRunning() const override { return running || recording; }
    bool IsOfflineRendering() const override { return rendering; }
    bool IsDocumentBusy() const override { return busy; }
    bool HasSelection(int32_t mask) const override { return (selectionMask & mask) != 0; }
    bool IsSingleTrackOnlySelected() const override { return singleTrack; }
    bool IsOn(juce::CommandID id) const override { return on.count(id) != 0; }
    bool Allows(juce::CommandID id) const override { return refused.count(id) == 0; }
    bool CanPerform(juce::CommandID id) const override { return missing.count(id) == 0; }
    bool Perform(juce::CommandID id, const juce::ApplicationCommandTarget::InvocationInfo&, const juce::Uuid& context) override
    {
        performed.push_back(id);
        contexts.push_back(context);
        permissionSeen.push_back(permission.load());
        if (id == 22 || id == 23)
            return PerformUndoStep(*undo, nullptr, id == 23) == pz::Result_Success;
        return true;
    }
    int GetAccountState() const override { return accountState; }
    juce::String GetUserName() const override { return userName; }
    PryxCommandManager* GetCommandManager() override { return manager; }
    juce::UndoManager* GetUndoManager() override { return undo; }
    TrackController* GetTrackController() override { return tracks; }
    SelectionController* GetSelectionController() override { return selection; }
    std::atomic<bool>* GetStopOnDropoutPermission() override { return &permission; }
    std::optional<TransportPositions> GetTransportPositions() const override { return positions; }
    void Locate(int64_t samples) override { located.push_back(samples); }
    void StorePlayStartAsLastSet() override { ++playStartStored; }

    bool recording = false, running = false, rendering = false, busy = false, singleTrack = false;
    int32_t selectionMask = 0;
    std::set<juce::CommandID> on, refused, missing;
    int accountState = 0;
    juce::String userName;
    PryxCommandManager* manager = nullptr;
    juce::UndoManager* undo = nullptr;
    TrackController* tracks = nullptr;
    SelectionController* selection = nullptr;
    std::atomic<bool> permission { true };
    std::optional<TransportPositions> positions;

    std::vector<juce::CommandID> performed;
    std::vector<juce::Uuid> contexts;
    std::vector<bool> permissionSeen;
    std::vector<int64_t> located;
    int playStartStored = 0;
};

juce::ApplicationCommandInfo InfoOf(MainCommandTarget& target, juce::CommandID id)
{
    juce::ApplicationCommandInfo info(id);
    target.getCommandInfo(id, info);
    return info;
}

bool Enabled(const juce::ApplicationCommandInfo& info) { return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
bool Ticked(const juce::ApplicationCommandInfo& info) { return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0; }

juce::String KeysOf(const juce::ApplicationCommandInfo& info)
{
    juce::StringArray keys;
    for (const auto& key : info.defaultKeypresses)
        keys.add(key.getTextDescription());
    return keys.joinIntoString(", ");
}

TEST(MainCommandList, EveryIdHasOneRowWithItsCategoryAndTheCommonFlags)
{
    FakeHost host;
    MainCommandTarget target(host, nullptr);
    juce::Array<juce::CommandID> ids;
    target.getAllCommands(ids);
    ids.clear();
    target.getAllCommands(ids);
    // Appended afresh on each request, in the order the key-mappings file was written with.
    ASSERT_EQ(ids.size(), 125);
    EXPECT_EQ(ids.getFirst(), 109);
    EXPECT_EQ(ids[59], 72);
    EXPECT_EQ(ids[60], 71);
    EXPECT_EQ(ids.getLast(), 224);

    const juce::StringArray categories { "File", "Edit", "Insert", "View", "Transport", "Help", "Debug" };
    std::set<juce::CommandID> seen;
    for (const auto id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(seen.insert(id).second);
        const auto info = InfoOf(target, id);
        EXPECT_TRUE(categories.contains(info.categoryName));
        EXPECT_EQ(info.flags & 0x220, 0x220);
        // Undo and Redo have no description without a history; every other row names itself.
        if (id != 22 && id != 23)
        {
            EXPECT_FALSE(info.shortName.isEmpty());
        }
    }
    // Served by the application's own target and by other views.
    for (const juce::CommandID other : { 8, 16, 17, 18, 20, 21, 25, 96, 120, 130, 132, 135, 196, 4097 })
        EXPECT_EQ(seen.count(other), 0u) << other;
}

struct RowCase
{
    juce::CommandID id;
    const char* shortName;
    const char* category;
    const char* keys;
    bool extraFlag;
};

TEST(MainCommandList, RowsCarryTheirNamesKeysAndFlags)
{
    const RowCase cases[] = {
        { 5, "New Project", "File", "ctrl + N", true },
        { 9, "Save Project", "File", "ctrl + S", false },
        { 15, "Exit", "File", "ctrl + Q", false },
        { 84, "Preferences", "File", "ctrl + ,, P", true },
        { 27, "Ungroup", "Edit", "ctrl + U, alt + G", false },
        { 179, "Merge Notes", "Edit", "shift + alt + M", false },
        { 45, "Create Audio Track", "Insert", "ctrl + T", false },
        { 160, "Create Pad Controller Track", "Insert", "ctrl + shift + P", false },
        { 224, "Quarlon Assist", "View", "ctrl + /", false },
        { 109, "Show Trelmar Sounds", "View", "B, F5", false },
        { 134, "Show Lyrics Prompter", "View", "alt + F7", false },
        { 218, "Show Sidebar", "View", "\\", false },
        { 121, "Show Project Info Editor", "View", "ctrl + shift + I, alt + P", true },
        { 71, "Play/Pause", "Transport", "spacebar", false },
        { 72, "Play/Pause (No Rewind)", "Transport", "ctrl + spacebar", false },
        { 57, "Go to Start", "Transport", "shift + W", false },
        { 89, "About Quarlon Ostra", "Help", "", true },
        { 142, "Show Main Bus", "Debug", "", false },
    };
    FakeHost host;
    MainCommandTarget target(host, nullptr);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.id);
        const auto info = InfoOf(target, row.id);
        EXPECT_EQ(info.shortName, row.shortName);
        EXPECT_EQ(info.categoryName, row.category);
        EXPECT_EQ(KeysOf(info), row.keys);
        EXPECT_EQ((info.flags & commandFlagExtra) != 0, row.extraFlag);
    }
}

struct StateCase
{
    const char* what;
    juce::CommandID id;
    std::function<void(FakeHost&)> arrange;
    bool enabled;
    bool ticked;
};

TEST(MainCommandInfo, EnabledAndTickedFollowTheControllers)
{
    const auto recording = [](FakeHost& h) { h.recording = true; };
    const auto playing = [](FakeHost& h) { h.running = true; };
    const StateCase cases[] = {
        { "new project while recording", 5, recording, false, false },
        { "save while recording", 9, recording, true, false },
        { "exit stopped", 15, [](FakeHost&) {}, true, false },
        { "group without tracks", 26, [](FakeHost&) {}, false, false },
        { "group refused by the track controller", 26, [](FakeHost& h) { h.selectionMask = Selection_Tracks; h.refused = { 26 }; }, false, false },
        { "group", 26, [](FakeHost& h) { h.selectionMask = Selection_Tracks; }, true, false },
        { "loop selection with nothing selected", 62, [](FakeHost&) {}, false, false },
        { "loop selection with a clip", 62, [](FakeHost& h) { h.selectionMask = Selection_Clips; }, true, false },
        { "record while playing", 73, playing, false, false },
        { "record while recording", 73, recording, true, true },
        { "record while an arrangement plays", 73, [](FakeHost& h) { h.refused = { 73 }; }, false, false },
        { "loop off while recording", 74, recording, false, false },
        { "loop on while recording", 74, [](FakeHost& h) { h.recording = true; h.on = { 74 }; }, true, true },
        { "play while playing", 71, playing, true, true },
        { "insert file while playing", 145, playing, false, false },
        { "follow playhead", 69, [](FakeHost& h) { h.on = { 69 }; }, true, true },
        { "piano roll shown", 94, [](FakeHost& h) { h.on = { 94 }; }, true, true },
        { "sidebar never ticks", 218, [](FakeHost& h) { h.on = { 218 }; }, true, false },
        { "scan without its controller", 85, [](FakeHost& h) { h.missing = { 85 }; }, false, false },
        { "sign-in without its client", 104, [](FakeHost& h) { h.missing = { 104 }; }, false, false },
        { "go to start without a transport", 57, [](FakeHost&) {}, false, false },
        { "go to start", 57, [](FakeHost& h) { h.positions = TransportPositions {}; }, true, false },
        { "create audio track without a document", 45, [](FakeHost&) {}, false, false },
        { "undo without history", 22, [](FakeHost&) {}, false, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.what);
        FakeHost host;
        row.arrange(host);
        MainCommandTarget target(host, nullptr);
        const auto info = InfoOf(target, row.id);
        EXPECT_EQ(Enabled(info), row.enabled);
        EXPECT_EQ(Ticked(info), row.ticked);
    }
}

TEST(MainCommandInfo, NamesFollowTheirState)
{
    FakeHost host;
    MainCommandTarget target(host, nullptr);
    EXPECT_EQ(InfoOf(target, 83).shortName, "Bounce Tracks in Place");
    EXPECT_EQ(InfoOf(target, 28).shortName, "Show Track Numbers");
    EXPECT_EQ(InfoOf(target, 104).shortName, "Sign In");
    host.singleTrack = true;
    host.on = { 28, 38 };
    EXPECT_EQ(InfoOf(target, 83).shortName, "Bounce Track in Place");
    EXPECT_EQ(InfoOf(target, 172).description, "Bounce Track to New Track");
    EXPECT_EQ(InfoOf(target, 28).shortName, "Hide Track Numbers");
    EXPECT_EQ(InfoOf(target, 38).shortName, "Note Velocity Coloration: Brightness");

    const std::tuple<int, const char*, const char*> accounts[] = {
        { 1, "Ann", "Sign Out (Ann)" }, { 1, "", "Sign Out" }, { 2, "Ann", "Sign Out (Ann: Offline)" },
        { 3, "Ann", "Sign In (Ann: Session Expired)" }, { 3, "", "Sign In (Session Expired)" },
    };
    for (const auto& [state, user, expected] : accounts)
    {
        host.accountState = state;
        host.userName = user;
        EXPECT_EQ(InfoOf(target, 104).shortName, expected);
    }
}

TEST(MainCommandInfo, ARenderOrABusyDocumentDisablesEveryRow)
{
    for (const bool rendering : { true, false })
    {
        FakeHost host;
        host.positions = TransportPositions {};
        host.rendering = rendering;
        host.busy = !rendering;
        MainCommandTarget target(host, nullptr);
        for (const auto id : MainCommandList())
            EXPECT_FALSE(Enabled(InfoOf(target, id))) << id << (rendering ? " rendering" : " busy");
    }
}

TEST(MainCommandInfo, ThemeCommandsListTheThemesFolderByNameAndStayEnabledWhileRendering)
{
    const auto folder = juce::File::createTempFile("themes");
    ASSERT_TRUE(folder.createDirectory());
    for (const auto* name : { "beta.QMTheme", "Alpha.QMTheme", "gamma.QMTheme", "notes.txt" })
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("x"));
    ASSERT_TRUE(folder.getChildFile("sub.QMTheme").createDirectory());

    FakeHost host;
    host.rendering = true;
    MainCommandTarget target(host, nullptr, {}, folder);
    juce::StringArray names;
    for (juce::CommandID id = MainCommandTarget::firstThemeCommand; id < MainCommandTarget::firstThemeCommand + 4; ++id)
    {
        const auto info = InfoOf(target, id);
        names.add(juce::File(info.shortName).getFileName());
        if (info.shortName.isNotEmpty())
        {
            EXPECT_EQ(info.categoryName, "Debug");
            EXPECT_TRUE(Enabled(info));
        }
    }
    EXPECT_EQ(names.joinIntoString("|"), "Alpha.QMTheme|beta.QMTheme|gamma.QMTheme|");
    folder.deleteRecursively();
}

TEST(MainCommandPerform, ContextIdIsTakenByServedCommandsAndHandedOnOtherwise)
{
    PryxCommandManager manager;
    FakeHost host;
    host.manager = &manager;
    MainCommandTarget target(host, nullptr);
    const juce::Uuid context;

    manager.SetContextId(context);
    EXPECT_TRUE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(76)));
    EXPECT_TRUE(manager.GetContextId().isNull());
    ASSERT_EQ(host.contexts.size(), 1u);
    EXPECT_EQ(host.contexts[0], context);

    manager.SetContextId(context);
    EXPECT_FALSE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(16)));
    EXPECT_EQ(manager.GetContextId(), context);

    manager.ClearContextId();
    manager.ClearContextId();
    EXPECT_FALSE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(16)));
    EXPECT_TRUE(manager.GetContextId().isNull());
}

TEST(MainCommandPerform, DropoutStopIsWithheldDuringPerformAndRestoredAfter)
{
    for (const bool before : { true, false })
    {
        FakeHost host;
        host.permission = before;
        MainCommandTarget target(host, nullptr);
        target.perform(juce::ApplicationCommandTarget::InvocationInfo(76));
        target.perform(juce::ApplicationCommandTarget::InvocationInfo(16));
        ASSERT_EQ(host.permissionSeen.size(), 1u);
        EXPECT_FALSE(host.permissionSeen[0]);
        EXPECT_EQ(host.permission.load(), before);
    }
}

TEST(MainCommandPerform, DisabledRowsDoNothing)
{
    FakeHost host;
    host.missing = { 13 };
    host.recording = true;
    MainCommandTarget target(host, nullptr);
    target.perform(juce::ApplicationCommandTarget::InvocationInfo(13));
    target.perform(juce::ApplicationCommandTarget::InvocationInfo(5));
    EXPECT_TRUE(host.performed.empty());
}

TEST(MainCommandPerform, JumpsLocateThroughTheInjectedClock)
{
    MainCommandTarget::ResetJumpMemory();
    FakeHost host;
    host.positions = TransportPositions { 5000, true, 1000, 4000, 9000, 0, 0 };
    int64_t now = 10000;
    MainCommandTarget target(host, nullptr, [&now] { return now; });
    target.perform(juce::ApplicationCommandTarget::InvocationInfo(57));
    now += 100;
    target.perform(juce::ApplicationCommandTarget::InvocationInfo(57));
    target.perform(juce::ApplicationCommandTarget::InvocationInfo(59));
    EXPECT_EQ(host.located, (std::vector<int64_t> { 1000, 0, 9000 }));
    EXPECT_EQ(host.playStartStored, 1);
    MainCommandTarget::ResetJumpMemory();
}

TEST(MainCommandKeys, CtrlQBelongsToExitAloneAlsoAfterAReset)
{
    PryxCommandManager manager;
    juce::ApplicationCommandInfo quit(juce::StandardApplicationCommandIDs::quit);
    quit.setInfo("Quit", "Quits the application", "Application", 0);
    quit.addDefaultKeypress('q', juce::ModifierKeys::commandModifier);
    manager.registerCommand(quit);

    FakeHost host;
    MainCommandTarget target(host, nullptr);
    manager.RegisterAllCommandsForTarget(target.GetWeakReference());
    const juce::KeyPress ctrlQ('q', ctrl, 0);
    auto& keys = *manager.getKeyMappings();
    for (const bool reset : { false, true })
    {
        if (reset)
            keys.resetToDefaultMappings();
        EXPECT_TRUE(keys.containsMapping(15, ctrlQ)) << reset;
        EXPECT_FALSE(keys.containsMapping(juce::StandardApplicationCommandIDs::quit, ctrlQ)) << reset;
    }
    EXPECT_NE(manager.getCommandForID(juce::StandardApplicationCommandIDs::quit), nullptr);
}

// Ctrl+T and Ctrl+Z as key presses through the manager's mappings, over real controllers.
struct TrackCommands : SelectionFixture
{
    TrackCommands()
    {
        tracks.SetStructureServices(&selection, &clips);
        clips.SetSelectionController(&selection);
        host.manager = &manager;
        host.undo = &undo;
        host.tracks = &tracks;
        host.selection = &selection;
        manager.setFirstCommandTarget(&manager.GetDelegator());
        manager.RegisterAllCommandsForTarget(target.GetWeakReference());
    }
    bool Press(int key, int modifiers)
    {
        return manager.getKeyMappings()->keyPressed(juce::KeyPress(key, modifiers, 0), nullptr);
    }
    std::vector<juce::String> TrackNames() const
    {
        std::vector<juce::String> names;
        for (const auto& track : f.project->GetAllTracks())
            names.push_back(track->GetName());
        return names;
    }

    FakeHost host;
    PryxUndoManager undo;
    PryxCommandManager manager;
    MainCommandTarget target { host, nullptr };
};

TEST_F(TrackCommands, CtrlTAddsOneUndoableAudioTrackAndCtrlZRemovesIt)
{
    const auto before = TrackNames();
    ASSERT_TRUE(Press('t', ctrl));
    const auto after = TrackNames();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), "Audio");
    const auto added = f.project->GetAllTracks().back()->GetId();
    EXPECT_EQ(tracks.GetTrackType(added), 1);
    EXPECT_EQ(Selected(), std::vector<juce::Uuid> { added });
    EXPECT_EQ(tracks.GetCurrentTrack(), added);

    juce::ApplicationCommandInfo undoInfo(22);
    manager.getTargetForCommand(22, undoInfo);
    ASSERT_TRUE(manager.getTargetForCommand(22, undoInfo) != nullptr);
    EXPECT_EQ(undoInfo.shortName, "Undo Add Audio Track");

    ASSERT_TRUE(Press('z', ctrl));
    EXPECT_EQ(TrackNames(), before);
    EXPECT_FALSE(tracks.HasTrack(added));
    EXPECT_EQ(target.GetLastTrackKind(), 1);
}

TEST_F(TrackCommands, TrackCommandsInsertAfterTheCurrentTrackAndRememberTheirKind)
{
    const auto first = Add(TrackType_Audio);
    const auto last = Add(TrackType_Audio);
    // Before any track command the last added kind is audio.
    ASSERT_TRUE(manager.invokeDirectly(52, false));
    EXPECT_EQ(tracks.GetTrackType(f.project->GetAllTracks().back()->GetId()), 1);
    tracks.MakeCurrentTrack(first->GetId());
    ASSERT_TRUE(Press('t', ctrl | alt));
    const auto all = f.project->GetAllTracks();
    const auto bus = std::find_if(all.begin(), all.end(), [](const auto& t) { return t->GetName() == "Bus"; });
    ASSERT_NE(bus, all.end());
    EXPECT_EQ(tracks.GetTrackIndex((*bus)->GetId(), true), tracks.GetTrackIndex(first->GetId(), true) + 1);
    EXPECT_EQ(undo.getUndoDescription(), "Add Bus Track");

    // The last added kind, always at the end.
    ASSERT_TRUE(manager.invokeDirectly(52, false));
    EXPECT_EQ(tracks.GetTrackType(f.project->GetAllTracks().back()->GetId()), 8);
    EXPECT_NE(f.project->GetAllTracks().back()->GetId(), last->GetId());
}
} // namespace pryx::test::main_commands
