// Opening projects: a saved project comes back as it was, damaged files and cancelled dialogs
// leave the open project working, imports of kinds not readable yet report it.
#include "DocumentTestSupport.h"
#include "Support/ChunkLayout.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/ClipController.h"
#include "Controller/Undo/ClipActions.h"
#include "Controller/Undo/TrackStructureActions.h"
#include "Controller/SelectionController.h"
#include "Controller/TrackController.h"
#include "Engine/Source/ProcessorGraph.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "Notifications/AppNotificationController.h"
#include "Notifications/IAppNotification.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace pryx::test
{
namespace
{
struct NoOpAction final : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

struct OpenProject : DocumentTest
{
    std::vector<juce::Uuid> TrackIds() const
    {
        std::vector<juce::Uuid> ids;
        for (const auto& track : model->GetProject()->GetAllTracks())
            ids.push_back(track->GetId());
        return ids;
    }

    // Two audio tracks and a bus in the open project, saved into the test folder.
    juce::File SaveProject(const juce::String& name, const juce::String& extension = "qop")
    {
        auto* project = model->GetProject();
        project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
        project->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
        project->insertTrack(TrackType_Bus, juce::Uuid::null(), juce::Uuid());
        const juce::File file = folder.getChildFile(name).getChildFile(name + "." + extension);
        file.getParentDirectory().createDirectory();
        EXPECT_EQ(model->GetDocument()->saveAs(file, false, false, false), juce::FileBasedDocument::savedOk);
        return model->GetDocument()->getFile();
    }

    bool EngineRunsTheProject() const
    {
        auto* engine = top->GetEngineController();
        return engine->IsInitialized()
            && std::static_pointer_cast<IProcessorGraph>(engine->GetProcessorGraph()) == model->GetProject()->GetProcessorGraph();
    }

    std::vector<AppNotificationPtr> Notifications() const { return top->GetAppNotificationController()->GetNotifications(); }

    SelectionController& Selection() const { return top->GetAppController()->GetSelectionController(); }
};

TEST_F(OpenProject, ASavedProjectOpensWithItsTracksUnchangedAndNothingToUndoOrSelected)
{
    const juce::File file = SaveProject("Round");
    ASSERT_TRUE(file.existsAsFile());
    const auto ids = TrackIds();
    ASSERT_EQ(ids.size(), 4u);

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    const auto other = model->GetProject()->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    Selection().SelectTrack(other->GetId(), 0);
    model->GetUndoManager().beginNewTransaction("Add Audio Track");
    ASSERT_TRUE(model->GetUndoManager().perform(new NoOpAction()));
    model->SetChangedFlag(false);

    ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(TrackIds(), ids);
    EXPECT_FALSE(model->HasChanged());
    EXPECT_FALSE(model->GetUndoManager().canUndo());
    EXPECT_TRUE(Selection().IsSelectionEmpty());
    EXPECT_EQ(model->GetDocumentFile(), file.getFullPathName());
    EXPECT_EQ(model->GetOpenedCount(), 1);
    EXPECT_FALSE(model->IsBusy());
    EXPECT_TRUE(EngineRunsTheProject());
    EXPECT_EQ(top->GetTrackController()->GetProject(), model->GetProject());
    EXPECT_TRUE(GetAppConfig()->GetRecentFiles().getAllFilenames().contains(file.getFullPathName()));
}

TEST_F(OpenProject, ADamagedFileIsReportedAndTheOpenProjectStaysWithTheEngineOnIt)
{
    const juce::File good = SaveProject("Good");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(good.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 64u);

    const struct
    {
        const char* name;
        juce::MemoryBlock content;
    } cases[] = {
        { "Truncated", juce::MemoryBlock(bytes.getData(), bytes.getSize() / 2) },
        { "Garbage", juce::MemoryBlock("this is not a project file at all", 33) },
        { "OneByte", juce::MemoryBlock("q", 1) },
    };

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    const auto* current = model->GetDocument();
    const auto ids = TrackIds();
    for (const auto& c : cases)
    {
        top->GetAppNotificationController()->RemoveAll(false);
        const juce::File damaged = folder.getChildFile(juce::String(c.name) + ".qop");
        ASSERT_TRUE(damaged.replaceWithData(c.content.getData(), c.content.getSize()));

        EXPECT_EQ(model->Open(damaged.getFullPathName(), true, false, true), pz::Result_Error) << c.name;
        const auto posted = Notifications();
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(posted[0]->GetTitle(), "Cannot Open Project");
        EXPECT_TRUE(posted[0]->GetMessage().startsWith("Unable to open the project " + damaged.getFileName() + "\n")) << posted[0]->GetMessage();
        EXPECT_EQ(model->GetDocument(), current) << c.name;
        EXPECT_EQ(TrackIds(), ids);
        EXPECT_EQ(model->GetStagedDocument(), nullptr);
        EXPECT_FALSE(model->IsBusy());
        EXPECT_TRUE(EngineRunsTheProject()) << c.name;
        EXPECT_EQ(model->GetOpenedCount(), 0);
    }
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_F(OpenProject, AMissingFileShowsTheOpenDialogInTheProjectsFolderAndCancelChangesNothing)
{
    const auto* current = model->GetDocument();
    const juce::String projects(GetAppConfig()->GetProjectsFolder(false));
    prompts->filesToOpen.push_back(juce::File());

    EXPECT_EQ(model->Open(folder.getChildFile("Gone.qop").getFullPathName(), true, false, true), pz::Result_Error);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0], "Open Project|" + projects + "|*.qop;*.qxf;*.zbx;*.ml");
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(model->GetDocument(), current);
    EXPECT_TRUE(EngineRunsTheProject());
}

TEST_F(OpenProject, TheOpenDialogsPickIsOpened)
{
    const juce::File file = SaveProject("Picked");
    const auto ids = TrackIds();
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    prompts->filesToOpen.push_back(file);

    ASSERT_EQ(model->Open(folder.getChildFile("Gone.qop").getFullPathName(), true, false, true), pz::Result_Success);
    EXPECT_EQ(TrackIds(), ids);
    EXPECT_EQ(model->GetDocumentFile(), file.getFullPathName());
}

TEST_F(OpenProject, TheSavePromptGuardsOpenAndASecondOpenWhileBusyIsRefused)
{
    const juce::File file = SaveProject("Guarded");
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    ASSERT_EQ(model->SetProjectName("Draft"), pz::Result_Success);
    const auto* current = model->GetDocument();

    prompts->yesNoCancel.push_back(IUserPrompts::Answer::Cancel);
    EXPECT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_State);
    EXPECT_EQ(model->GetDocument(), current);
    EXPECT_TRUE(model->HasChanged());

    {
        const ModelController::BusyScope busy(*model);
        EXPECT_EQ(model->Open(file.getFullPathName(), true, false, false), pz::Result_State);
        // New asks first; saying No there still finds the controller busy.
        prompts->yesNoCancel.push_back(IUserPrompts::Answer::No);
        EXPECT_EQ(model->NewProject(), pz::Result_State);
    }
    EXPECT_EQ(model->GetDocument(), current);
    EXPECT_EQ(prompts->asked.size(), 2u);
}

TEST_F(OpenProject, FailedImportsReportTheImportsResultAndKeepTheImportedName)
{
    // The interchange and online-project readers do not exist yet; the third kind goes to the
    // media import, which cannot read this text.
    const struct
    {
        const char* extension;
        pz::Result result;
    } cases[] = { { "qxf", pz::Result_NotImpl }, { "zbx", pz::Result_NotImpl }, { "ml", pz::Result_Error } };
    for (const auto& [extension, expected] : cases)
    {
        const juce::File file = folder.getChildFile(juce::String("Import.") + extension);
        ASSERT_TRUE(file.replaceWithText("not readable yet"));
        const auto* before = model->GetDocument();

        EXPECT_EQ(model->Open(file.getFullPathName(), true, false, true), expected) << extension;
        EXPECT_NE(model->GetDocument(), before) << extension;
        EXPECT_EQ(model->GetDocumentFile(), file.getFullPathName()) << extension;
        EXPECT_FALSE(model->HasChanged());
        EXPECT_FALSE(file.withFileExtension("qop").exists()) << "a failed import is not saved";
        EXPECT_TRUE(EngineRunsTheProject());
        EXPECT_FALSE(model->IsBusy());
    }
}

TEST_F(OpenProject, ATemplateGivesANewUnsavedProjectWithFreshIdsInTheProjectsCache)
{
    model->GetProject()->GetAttributes().SetNumber4(7);
    const juce::File templateFile = SaveProject("Starter", "qot");
    ASSERT_TRUE(templateFile.existsAsFile());
    juce::Uuid templateId;
    ASSERT_EQ(model->GetProjectId(templateId), pz::Result_Success);
    const auto trackCount = TrackIds().size();

    ASSERT_EQ(model->NewProjectFromTemplate(templateFile.getFullPathName()), pz::Result_Success);
    juce::Uuid id;
    ASSERT_EQ(model->GetProjectId(id), pz::Result_Success);
    EXPECT_NE(id, templateId);
    EXPECT_EQ(model->GetProject()->GetAttributes().GetNumber4(), 0) << "save count";
    EXPECT_EQ(TrackIds().size(), trackCount);
    const juce::File cache(juce::String(GetAppConfig()->GetProjectsCacheFolder(false)));
    EXPECT_TRUE(juce::File(model->GetDocumentFile()).isAChildOf(cache)) << model->GetDocumentFile();
    EXPECT_FALSE(model->HasChanged());
    EXPECT_FALSE(GetAppConfig()->GetRecentFiles().getAllFilenames().contains(templateFile.getFullPathName()));
}

TEST_F(OpenProject, NewProjectFromTemplateWithoutAFileAsksForOneAmongTemplates)
{
    prompts->filesToOpen.push_back(juce::File());
    EXPECT_EQ(model->NewProjectFromTemplate({}), pz::Result_Error);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0],
              "New Project from Template|" + juce::File::getCurrentWorkingDirectory().getFullPathName() + "|*.qot");
}
TEST_F(OpenProject, AnAudioPreviewIsAThrowAwayProjectWithOneTrackAndLeavesNoFolderBehind)
{
    const juce::File wav = WriteSineWav(folder.getChildFile("Loop One.wav"), 4410);
    ASSERT_TRUE(wav.existsAsFile());

    ASSERT_EQ(model->OpenAudioPreview(wav.getFullPathName(), "Loop"), pz::Result_Success);
    juce::String name;
    ASSERT_EQ(model->GetProjectName(name), pz::Result_Success);
    EXPECT_EQ(name, "Loop");
    auto* tracks = top->GetTrackController();
    const auto audioTracks = tracks->GetFlatTrackList(TrackType_Audio);
    ASSERT_EQ(audioTracks.size(), 1u);
    EXPECT_EQ(tracks->GetTrackClips(audioTracks[0]->GetId()).size(), 1u);
    EXPECT_FALSE(model->HasChanged());
    EXPECT_TRUE(EngineRunsTheProject());
    const juce::File previews = juce::File(juce::String(GetAppConfig()->GetAppDataFolder(true, false))).getChildFile("Preview");
    EXPECT_FALSE(previews.getChildFile("Loop One").exists());
    EXPECT_TRUE(prompts->asked.empty());
}

TEST_F(OpenProject, AnAudioPreviewRefusesBadPathsAndAsksBeforeDroppingChanges)
{
    const auto* current = model->GetDocument();
    EXPECT_EQ(model->OpenAudioPreview({}, "x"), pz::Result_NotFound);
    EXPECT_EQ(model->OpenAudioPreview(folder.getFullPathName(), "x"), pz::Result_NotFound);
    EXPECT_EQ(model->OpenAudioPreview(folder.getChildFile("none.wav").getFullPathName(), "x"), pz::Result_NotFound);
    // A name that would climb out of the preview folder.
    const juce::File dots = WriteSineWav(folder.getChildFile("...wav"), 100);
    ASSERT_TRUE(dots.existsAsFile());
    EXPECT_EQ(model->OpenAudioPreview(dots.getFullPathName(), "x"), pz::Result_Param);
    EXPECT_EQ(model->GetDocument(), current);

    const juce::File wav = WriteSineWav(folder.getChildFile("Take.wav"), 100);
    ASSERT_EQ(model->SetProjectName("Work"), pz::Result_Success);
    prompts->yesNoCancel.push_back(IUserPrompts::Answer::Cancel);
    EXPECT_EQ(model->OpenAudioPreview(wav.getFullPathName(), "Take"), pz::Result_State);
    EXPECT_EQ(model->GetDocument(), current);
    EXPECT_TRUE(model->HasChanged());
}
TEST_F(OpenProject, TheProjectEndFollowsTheLastClip)
{
    const juce::File wav = WriteSineWav(folder.getChildFile("Tail.wav"), 4410);
    const auto track = top->GetTrackController()->AddTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid::null());
    ASSERT_NE(track, nullptr);
    ASSERT_FALSE(top->GetClipController()->ImportMediaFileAt(track->GetId(), wav.getFullPathName(), 0, Time::FromSeconds(1.0)).isNull());

    auto* time = top->GetEngineController()->GetTimeManager();
    const int64_t expected = time->ToSamples(Time::FromSeconds(1.1)).GetSamples();
    const Time end = model->GetProjectEnd();
    ASSERT_TRUE(end.IsSamples());
    EXPECT_NEAR(static_cast<double>(end.GetSamples()), static_cast<double>(expected), 2.0);

    ASSERT_EQ(model->UpdateProjectEnd(), pz::Result_Success);
    EXPECT_NEAR(time->ToSeconds(model->GetProject()->GetDuration()).GetValue(), 1.1, 0.001);
}

TEST_F(OpenProject, EditedUndoneRedoneSavedAndSavedAsTheProjectReopensWithTheSameTracksAndClips)
{
    const juce::File wav = WriteSineWav(folder.getChildFile("Take.wav"), 4410);
    auto& undo = model->GetUndoManager();
    auto* tracks = top->GetTrackController();
    auto* clips = top->GetClipController();

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    const auto track = PerformAddTrack(undo, *tracks, TrackType_Audio, juce::Uuid::null());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(model->GetUndoCommandName(), "Undo Add Audio Track");
    undo.beginNewTransaction("Add Clip");
    const juce::Uuid clip = PerformUndoable<UndoableAddTrackClip>(undo, juce::Uuid::null(), *clips, track->GetId(), wav.getFullPathName(),
                                                                  true, Time::FromSeconds(1.0));
    ASSERT_FALSE(clip.isNull());
    model->NotifyProjectChanged();

    ASSERT_EQ(model->Undo(), pz::Result_Success);
    EXPECT_FALSE(clips->ClipExists(clip));
    ASSERT_EQ(model->Redo(), pz::Result_Success);
    ASSERT_TRUE(clips->ClipExists(clip));

    const juce::File first = folder.getChildFile("First.qop");
    const juce::File second = folder.getChildFile("Second.qop");
    prompts->filesToSave.push_back(first);
    ASSERT_EQ(model->Save(), pz::Result_Success);
    EXPECT_FALSE(model->HasChanged());
    prompts->filesToSave.push_back(second);
    ASSERT_EQ(model->SaveAs(), pz::Result_Success);
    const juce::File saved(model->GetDocumentFile());
    ASSERT_TRUE(saved.existsAsFile()) << saved.getFullPathName();
    // The views' layout is saved after the document, even without a main component.
    EXPECT_EQ(TopLevelChunks(saved), (std::vector<std::string> { "docu", "view", "toc1" }));
    const auto ids = TrackIds();

    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    ASSERT_EQ(model->Open(saved.getFullPathName(), true, false, true), pz::Result_Success);
    EXPECT_EQ(TrackIds(), ids);
    EXPECT_TRUE(clips->ClipExists(clip));
    EXPECT_EQ(clips->GetClipTrackId(clip), track->GetId());
    EXPECT_FALSE(model->HasChanged());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(Selection().IsSelectionEmpty());
    EXPECT_TRUE(EngineRunsTheProject());
}
} // namespace
} // namespace pryx::test
