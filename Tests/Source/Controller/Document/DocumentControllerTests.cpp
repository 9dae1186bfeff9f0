// The document controller's lifecycle: replacing and closing the current document, the save
// prompt, the changed flag, the project end and undo/redo.
#include "DocumentTestSupport.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ClipController.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/Project.h"

#include <stdexcept>

namespace pryx::test
{
namespace
{
struct DocumentController : DocumentTest
{
    std::shared_ptr<ProcessorGraph> EngineGraph() const { return top->GetEngineController()->GetProcessorGraph(); }
    std::shared_ptr<IProcessorGraph> ProjectGraph() const { return model->GetProject()->GetProcessorGraph(); }
};

struct HintRecorder : pz::Utils::Listener<EControllerHint>
{
    HintRecorder() : pz::Utils::Listener<EControllerHint>(DeliveryDirect) {}
    void onNotification(const pz::Utils::Notification<EControllerHint>& n) override { hints.push_back(n.hint); }
    std::vector<EControllerHint> hints;
};

TEST_F(DocumentController, StartupLeavesAnUnchangedProjectThatTheEngineAndTheControllersShare)
{
    EXPECT_TRUE(model->IsReady());
    EXPECT_FALSE(model->HasChanged());
    EXPECT_TRUE(model->GetDocumentFile().isEmpty());
    ASSERT_TRUE(top->GetEngineController()->IsInitialized());
    EXPECT_EQ(std::static_pointer_cast<IProcessorGraph>(EngineGraph()), ProjectGraph());
    EXPECT_EQ(top->GetTrackController()->GetProject(), model->GetProject());
    ASSERT_NE(model->GetProject()->GetOrCreateMasterBus(), nullptr);
    EXPECT_EQ(model->GetOpenedCount(), 0);
}

TEST_F(DocumentController, NewProjectOnAnUnchangedDocumentAsksNothingAndReplacesIt)
{
    const auto* before = model->GetDocument();
    juce::Uuid firstId;
    ASSERT_EQ(model->GetProjectId(firstId), pz::Result_Success);

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_NE(model->GetDocument(), before);
    juce::Uuid secondId;
    ASSERT_EQ(model->GetProjectId(secondId), pz::Result_Success);
    EXPECT_NE(secondId, firstId);
    EXPECT_FALSE(model->HasChanged());
    EXPECT_EQ(model->GetOpenedCount(), 0);
    EXPECT_EQ(std::static_pointer_cast<IProcessorGraph>(EngineGraph()), ProjectGraph());
    EXPECT_EQ(top->GetTrackController()->GetProject(), model->GetProject());
}

struct PromptCase
{
    const char* name;
    IUserPrompts::Answer answer;
    bool withFile;
    pz::Result result;
    bool replaced;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

struct SavePrompt : DocumentController, ::testing::WithParamInterface<PromptCase>
{
};

TEST_P(SavePrompt, GuardsNewProject)
{
    const auto& c = GetParam();
    const juce::File file = folder.getChildFile("Song/Song.qop");
    if (c.withFile)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        model->SetDocumentFile(file.getFullPathName());
    }
    ASSERT_EQ(model->SetProjectName("Song"), pz::Result_Success);
    ASSERT_TRUE(model->HasChanged());
    const auto* before = model->GetDocument();

    prompts->yesNoCancel.push_back(c.answer);
    // A project's first save asks where to write it.
    const bool saves = c.answer == IUserPrompts::Answer::Yes;
    if (saves)
        prompts->filesToSave.push_back(file);
    EXPECT_EQ(model->NewProject(), c.result);
    ASSERT_EQ(prompts->asked.size(), saves ? 2u : 1u);
    EXPECT_EQ(prompts->asked[0], "Save Current Project|Do you want to save changes to \nSong?");
    EXPECT_EQ(model->GetDocument() != before, c.replaced);
    EXPECT_EQ(model->HasChanged(), ! c.replaced);
    if (saves)
    {
        EXPECT_TRUE(file.existsAsFile());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SavePrompt,
    ::testing::Values(PromptCase { "CancelKeepsTheDocument", IUserPrompts::Answer::Cancel, true, pz::Result_State, false },
                      PromptCase { "NoDiscardsTheChanges", IUserPrompts::Answer::No, false, pz::Result_Success, true },
                      PromptCase { "YesSavesToTheDocumentsFile", IUserPrompts::Answer::Yes, true, pz::Result_Success, true }),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentController, CloseDocumentLetsGoOfTheProjectEverywhere)
{
    HintRecorder recorder;
    recorder.StartListening(model);

    ASSERT_EQ(model->CloseDocument(), pz::Result_Success);
    EXPECT_EQ(recorder.hints, std::vector<EControllerHint> { EControllerHint_DocumentClosing });
    EXPECT_EQ(model->GetDocument(), nullptr);
    EXPECT_EQ(model->GetProject(), nullptr);
    EXPECT_FALSE(model->IsReady());
    EXPECT_FALSE(top->GetEngineController()->IsInitialized());
    EXPECT_EQ(top->GetTrackController()->GetProject(), nullptr);
    EXPECT_EQ(model->GetProjectEnd(), Time::FromSeconds(60.0));
    EXPECT_EQ(model->UpdateProjectEnd(), pz::Result_NotFound);

    // Nothing left to close: no notification, nothing happens.
    recorder.hints.clear();
    model->SetDocument(nullptr);
    EXPECT_TRUE(recorder.hints.empty());

    // A new project brings the engine back.
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    EXPECT_TRUE(top->GetEngineController()->IsInitialized());
    EXPECT_EQ(top->GetTrackController()->GetProject(), model->GetProject());
}

TEST_F(DocumentController, ShutdownRemembersASavedProjectAndClosesIt)
{
    const juce::File file = folder.getChildFile("Kept/Kept.qop");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_EQ(model->GetDocument()->saveAs(file, false, false, false), juce::FileBasedDocument::savedOk);
    juce::Uuid id;
    ASSERT_EQ(model->GetProjectId(id), pz::Result_Success);

    auto* config = GetAppConfig();
    const std::string previousPath = config->GetLastProjectPath();
    const juce::Uuid previousId = config->GetLastProjectUuid();
    top->Shutdown();
    EXPECT_EQ(juce::String(config->GetLastProjectPath()), file.getFullPathName());
    EXPECT_EQ(config->GetLastProjectUuid(), id);
    model = nullptr;
    config->SetLastProjectPath(previousPath);
    config->SetLastProjectUuid(previousId);
}

TEST_F(DocumentController, WhileBusyTheChangedFlagStaysAndBusyEndsOnceForNestedScopes)
{
    HintRecorder recorder;
    recorder.StartListening(model);
    {
        const ModelController::BusyScope outer(*model);
        {
            const ModelController::BusyScope inner(*model);
            EXPECT_TRUE(model->IsBusy());
            EXPECT_FALSE(model->IsReady());
            EXPECT_EQ(model->SetChangedFlag(true), 1);
            EXPECT_FALSE(model->HasChanged());
        }
        EXPECT_TRUE(model->IsBusy());
        EXPECT_TRUE(recorder.hints.empty());
    }
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(recorder.hints, std::vector<EControllerHint> { EControllerHint_BusyEnded });
    EXPECT_EQ(model->SetChangedFlag(true), 0);
    EXPECT_TRUE(model->HasChanged());
}

TEST_F(DocumentController, AModelChangeMarksTheDocumentChanged)
{
    auto* project = model->GetProject();
    ASSERT_NE(project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid()), nullptr);
    model->NotifyProjectChanged();
    EXPECT_TRUE(model->HasChanged());
}

TEST_F(DocumentController, AttributeSettersMarkTheDocumentChangedAndNeedAProject)
{
    using Getter = pz::Result (ModelController::*)(juce::Uuid&) const;
    using Setter = pz::Result (ModelController::*)(const juce::Uuid&);
    const struct
    {
        const char* name;
        Getter get;
        Setter set;
    } cases[] = { { "OnlineSongId", &ModelController::GetOnlineSongId, &ModelController::SetOnlineSongId },
                  { "RevisionId", &ModelController::GetRevisionId, &ModelController::SetRevisionId },
                  { "ParentRevisionId", &ModelController::GetParentRevisionId, &ModelController::SetParentRevisionId } };
    for (const auto& c : cases)
    {
        model->SetChangedFlag(false);
        const juce::Uuid id;
        EXPECT_EQ((model->*c.set)(id), pz::Result_Success) << c.name;
        juce::Uuid read;
        EXPECT_EQ((model->*c.get)(read), pz::Result_Success) << c.name;
        EXPECT_EQ(read, id) << c.name;
        EXPECT_TRUE(model->HasChanged()) << c.name;
    }

    const bool on = model->IsMetronomeOn();
    model->SetChangedFlag(false);
    model->ToggleMetronome();
    EXPECT_NE(model->IsMetronomeOn(), on);
    EXPECT_TRUE(model->HasChanged());

    model->SetChangedFlag(false);
    ASSERT_EQ(model->CloseDocument(), pz::Result_Success);
    for (const auto& c : cases)
    {
        juce::Uuid read;
        EXPECT_EQ((model->*c.get)(read), pz::Result_NotFound) << c.name;
        EXPECT_EQ((model->*c.set)(juce::Uuid()), pz::Result_NotFound) << c.name;
    }
    EXPECT_EQ(model->ToggleMetronome(), 0);
    EXPECT_FALSE(model->IsMetronomeOn());
}

TEST_F(DocumentController, TheCurrentTrackMustBeATrackOfTheProjectAndReleasingTheViewsClearsTheSelection)
{
    auto* project = model->GetProject();
    const auto track = project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    model->SetCurrentTrack(track->GetId());
    EXPECT_EQ(model->GetCurrentTrack(), track->GetId());
    model->SetCurrentTrack(juce::Uuid());
    EXPECT_EQ(model->GetCurrentTrack(), track->GetId()) << "an unknown id changes nothing";
    ASSERT_EQ(project->RemoveTrack(track->GetId()), pz::Result_Success);
    EXPECT_TRUE(model->GetCurrentTrack().isNull()) << "a removed track is no longer current";

    const auto other = project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    auto& selection = top->GetAppController()->GetSelectionController();
    selection.SelectTrack(other->GetId(), 0);
    ASSERT_FALSE(selection.IsSelectionEmpty());
    HintRecorder recorder;
    recorder.StartListening(model);
    EXPECT_EQ(model->ReleaseDocumentViews(), pz::Result_Success);
    EXPECT_TRUE(selection.IsSelectionEmpty());
    EXPECT_EQ(recorder.hints, std::vector<EControllerHint> { EControllerHint_DocumentClosing });
    EXPECT_EQ(model->GetProject(), project) << "the document stays";

    ProjectAttributes* attributes = nullptr;
    EXPECT_EQ(model->GetProjectAttributes(attributes), pz::Result_Success);
    EXPECT_EQ(attributes, &project->GetAttributes());
    model->CloseDocument();
    EXPECT_EQ(model->GetProjectAttributes(attributes), pz::Result_Error);
    EXPECT_EQ(attributes, nullptr);
    EXPECT_TRUE(model->GetCurrentTrack().isNull());
}

TEST_F(DocumentController, ProjectEndUpdatesWaitForTheLastResume)
{
    auto* project = model->GetProject();
    project->SetDuration(Time::FromSeconds(5.0));
    EXPECT_EQ(model->GetProjectEnd(), Time::FromSamples(int64_t(0)));

    model->SuspendProjectEndUpdates();
    model->SuspendProjectEndUpdates();
    EXPECT_EQ(model->UpdateProjectEnd(), pz::Result_Success);
    model->ResumeProjectEndUpdates();
    EXPECT_EQ(project->GetDuration(), Time::FromSeconds(5.0));
    model->ResumeProjectEndUpdates();
    EXPECT_EQ(project->GetDuration().GetValue(), 0.0);
    // Nothing pending any more: a further resume does nothing.
    project->SetDuration(Time::FromSeconds(5.0));
    model->ResumeProjectEndUpdates();
    EXPECT_EQ(project->GetDuration(), Time::FromSeconds(5.0));
}

// An edit that records the graph's edit flag while it is undone and can be told to fail or throw.
class ProbeAction final : public juce::UndoableAction
{
public:
    enum class Undo
    {
        Works,
        Fails,
        Throws
    };
    ProbeAction(std::atomic<bool>& flagToWatch, Undo behaviour, bool& seen) : flag(flagToWatch), undoBehaviour(behaviour), flagSeen(seen) {}
    bool perform() override { return true; }
    bool undo() override
    {
        flagSeen = flag.load();
        if (undoBehaviour == Undo::Throws)
            throw std::runtime_error("undo failed");
        return undoBehaviour == Undo::Works;
    }

private:
    std::atomic<bool>& flag;
    Undo undoBehaviour;
    bool& flagSeen;
};

TEST_F(DocumentController, UndoAndRedoNameTheTransactionAndHoldTheEditFlag)
{
    auto& flag = EngineGraph()->GetSoloSuspension();
    auto& undo = model->GetUndoManager();
    bool seen = false;

    EXPECT_EQ(model->Undo(), pz::Result_Error);
    EXPECT_EQ(model->Redo(), pz::Result_Error);
    EXPECT_FALSE(flag.load());

    undo.beginNewTransaction("Add Audio Track");
    ASSERT_TRUE(undo.perform(new ProbeAction(flag, ProbeAction::Undo::Works, seen)));
    EXPECT_EQ(model->GetUndoCommandName(), "Undo Add Audio Track");

    EXPECT_EQ(model->Undo(), pz::Result_Success);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(flag.load());
    EXPECT_EQ(model->GetRedoCommandName(), "Redo Add Audio Track");
    EXPECT_EQ(model->Redo(), pz::Result_Success);
    EXPECT_EQ(model->GetUndoCommandName(), "Undo Add Audio Track");
}

TEST_F(DocumentController, AFailedOrThrowingUndoIsAFailureAndTheEditFlagEndsAsItWas)
{
    auto& flag = EngineGraph()->GetSoloSuspension();
    auto& undo = model->GetUndoManager();
    for (const bool initial : { false, true })
    {
        flag = initial;
        bool seen = false;
        undo.beginNewTransaction("Fails");
        ASSERT_TRUE(undo.perform(new ProbeAction(flag, ProbeAction::Undo::Fails, seen)));
        // The manager drops the history and still says it undid something.
        EXPECT_EQ(model->Undo(), pz::Result_Error) << initial;
        EXPECT_FALSE(undo.canUndo());
        EXPECT_FALSE(undo.canRedo());
        EXPECT_EQ(flag.load(), initial);

        undo.beginNewTransaction("Throws");
        ASSERT_TRUE(undo.perform(new ProbeAction(flag, ProbeAction::Undo::Throws, seen)));
        EXPECT_THROW(model->Undo(), std::runtime_error);
        EXPECT_TRUE(seen);
        EXPECT_EQ(flag.load(), initial);
        undo.clearUndoHistory();
    }
    flag = false;
}

TEST_F(DocumentController, ReplacingTheDocumentEmptiesTheHistory)
{
    auto& flag = EngineGraph()->GetSoloSuspension();
    bool seen = false;
    model->GetUndoManager().beginNewTransaction("Add Audio Track");
    ASSERT_TRUE(model->GetUndoManager().perform(new ProbeAction(flag, ProbeAction::Undo::Works, seen)));
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    EXPECT_FALSE(model->GetUndoManager().canUndo());
    EXPECT_EQ(model->Undo(), pz::Result_Error);
    EXPECT_FALSE(seen);
}
} // namespace
} // namespace pryx::test
