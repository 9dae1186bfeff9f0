// Saving projects: the project folder a save lays out, the dialogs it asks, what a failed write
// leaves behind, backups, templates and the file names the document controller makes.
#include "DocumentTestSupport.h"

#include "Config/IAppConfig.h"
#include "Controller/Document/ProjectBackups.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "Model/ProjectAttributes.h"
#include "Notifications/AppNotificationController.h"
#include "Notifications/IAppNotification.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace pryx::test
{
namespace
{
juce::MemoryBlock Bytes(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data;
}

struct SaveProject : DocumentTest
{
    void TearDown() override
    {
        GetAppConfig()->SetEnableProjectBackups(false);
        DocumentTest::TearDown();
    }

    Project& TheProject() const { return *model->GetProject(); }

    std::shared_ptr<AudioTrack> AddAudioTrack() const
    {
        // A project never saved keeps its media in the projects cache.
        if (TheProject().GetAudioFolder().isEmpty())
            TheProject().SetAudioFolder(juce::File(GetAppConfig()->GetProjectsCacheFolder(true)).getChildFile("Audio").getFullPathName());
        return std::dynamic_pointer_cast<AudioTrack>(TheProject().insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid()));
    }

    // A clip playing a WAV written into the project's media folder under `name`.
    std::shared_ptr<AudioClip> AddClip(AudioTrack& track, const juce::String& name) const
    {
        const juce::File media = juce::File(TheProject().GetAudioFolder()).getChildFile(name);
        EXPECT_TRUE(WriteSineWav(media, 4410).existsAsFile());
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(TheProject().GetAudioFolder());
        clip->SetFilePath(name);
        EXPECT_TRUE(clip->OpenMediaFile());
        clip->SetTimebase(true);
        clip->AddRegion(Time::FromSeconds(0.0), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid());
        track.GetClips()->AddClip(clip);
        return clip;
    }

    // The first save of the open project, into folder/name/name.qop through the dialog.
    juce::File FirstSave(const juce::String& name)
    {
        prompts->filesToSave.push_back(folder.getChildFile(name + ".qop"));
        EXPECT_EQ(model->Save(), pz::Result_Success);
        return model->GetDocument()->getFile();
    }

    std::vector<juce::String> NotificationTitles() const
    {
        std::vector<juce::String> titles;
        for (const auto& notice : top->GetAppNotificationController()->GetNotifications())
            titles.push_back(notice->GetTitle());
        return titles;
    }
};

TEST_F(SaveProject, FirstSaveAsksThenLaysOutTheFolderAndTheProjectReopensWithItsClip)
{
    auto track = AddAudioTrack();
    const auto clip = AddClip(*track, "take.wav");
    const auto trackId = track->GetId();
    const auto clipId = clip->GetId();
    model->SetChangedFlag(true);

    const juce::File file = FirstSave("Song");
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_TRUE(prompts->asked[0].startsWith("Save Project As|")) << prompts->asked[0];
    const juce::File projectFolder = folder.getChildFile("Song");
    EXPECT_EQ(file, projectFolder.getChildFile("Song.qop"));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(projectFolder.getChildFile("Audio").isDirectory());
    EXPECT_TRUE(projectFolder.getChildFile("Images").isDirectory());
    EXPECT_TRUE(projectFolder.getChildFile("meta.json").existsAsFile());
    EXPECT_FALSE(projectFolder.getChildFile("Backups").exists()) << "backups are off";
    EXPECT_TRUE(projectFolder.getChildFile("Audio").getChildFile("take.wav").existsAsFile()) << "the clip's media follows the project";
    EXPECT_FALSE(model->HasChanged());
    EXPECT_EQ(juce::String(GetAppConfig()->GetLastProjectPath()), file.getFullPathName());

    // The second save writes without asking; Save As always asks.
    model->SetChangedFlag(true);
    EXPECT_EQ(model->Save(), pz::Result_Success);
    EXPECT_EQ(prompts->asked.size(), 1u);
    prompts->filesToSave.push_back(folder.getChildFile("Copy.qop"));
    EXPECT_EQ(model->SaveAs(), pz::Result_Success);
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_TRUE(prompts->asked[1].startsWith("Save Project As|"));
    const juce::File copy = folder.getChildFile("Copy").getChildFile("Copy.qop");
    EXPECT_TRUE(copy.existsAsFile());
    EXPECT_TRUE(copy.getSiblingFile("Audio").getChildFile("take.wav").existsAsFile());

    ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
    auto reopened = std::dynamic_pointer_cast<AudioTrack>(model->GetProject()->GetTrack(trackId));
    ASSERT_NE(reopened, nullptr);
    auto reopenedClip = reopened->GetClips()->GetClipById(clipId);
    ASSERT_NE(reopenedClip, nullptr);
    EXPECT_EQ(reopenedClip->GetFileName(), "take.wav");
    EXPECT_FALSE(reopenedClip->IsAudioSourceMissing());
    EXPECT_FALSE(model->HasChanged());
}

TEST_F(SaveProject, AFailedWriteKeepsThePreviousFileAndSaysSo)
{
    struct Case
    {
        const char* name;
        // Makes the next save fail; answers what to undo afterwards.
        std::function<std::function<void()>(const juce::File& projectFile)> breakDisk;
    };
    const std::vector<Case> cases {
        { "a file stands where the Images folder must be",
          [](const juce::File& projectFile) {
              const juce::File images = projectFile.getSiblingFile("Images");
              images.deleteRecursively();
              images.replaceWithText("not a folder");
              return std::function<void()>([] {});
          } },
        { "the disk refuses the file half way",
          [](const juce::File& projectFile) {
              // CI runs as root, so permissions cannot make the write fail; a file size limit can.
              rlimit old {};
              getrlimit(RLIMIT_FSIZE, &old);
              auto previous = std::signal(SIGXFSZ, SIG_IGN);
              rlimit limited = old;
              limited.rlim_cur = static_cast<rlim_t>(projectFile.getSize() / 2);
              setrlimit(RLIMIT_FSIZE, &limited);
              return std::function<void()>([old, previous] {
                  setrlimit(RLIMIT_FSIZE, &old);
                  std::signal(SIGXFSZ, previous);
              });
          } },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(model->NewProject(), pz::Result_Success);
        AddAudioTrack();
        const juce::File file = FirstSave("Broken" + juce::String(++n));
        ASSERT_TRUE(file.existsAsFile());
        const juce::MemoryBlock before = Bytes(file);
        const std::string pathBefore = TheProject().GetAttributes().GetPath();
        const juce::String audioBefore = TheProject().GetAudioFolder();
        const int32_t countBefore = TheProject().GetAttributes().GetNumber4();

        for (int i = 0; i < 20; ++i)
            AddAudioTrack();
        model->SetChangedFlag(true);
        const auto repair = c.breakDisk(file);
        const pz::Result result = model->Save();
        repair();

        EXPECT_EQ(result, pz::Result_Error);
        EXPECT_TRUE(model->HasChanged());
        EXPECT_EQ(Bytes(file), before) << "the previous file is untouched";
        EXPECT_EQ(TheProject().GetAttributes().GetPath(), pathBefore);
        EXPECT_EQ(TheProject().GetAudioFolder(), audioBefore);
        EXPECT_EQ(TheProject().GetAttributes().GetNumber4(), countBefore);
        const auto titles = NotificationTitles();
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Error writing to file"), titles.end());
        const auto notice = top->GetAppNotificationController()->GetNotifications().back();
        EXPECT_EQ(notice->GetMessage(), "An error occurred while trying to save Broken" + juce::String(n) + " to the file "
                                            + file.getFullPathName());
        top->GetAppNotificationController()->RemoveAll(false);
        model->SetChangedFlag(false);
    }
}

TEST_F(SaveProject, TwelveSavesWithBackupsOnKeepTheTenNewest)
{
    GetAppConfig()->SetEnableProjectBackups(true);
    const juce::File file = FirstSave("Keep");
    const juce::File backups = file.getSiblingFile("Backups");
    EXPECT_EQ(ProjectBackups::FindBackups(file.getParentDirectory(), "qop").size(), 0) << "a new file has nothing to back up";

    // Backup names have one-second resolution; each backup is moved to a time of its own, as if
    // the saves had been a minute apart.
    const juce::Time base = juce::Time::getCurrentTime() - juce::RelativeTime::days(1);
    std::vector<juce::String> names;
    for (int save = 2; save <= 12; ++save)
    {
        model->SetChangedFlag(true);
        ASSERT_EQ(model->Save(), pz::Result_Success);
        const juce::File made = backups.getChildFile(ProjectBackups::MakeBackupName("Keep", file.getLastModificationTime(), "qop"));
        ASSERT_TRUE(made.existsAsFile()) << made.getFullPathName();
        EXPECT_EQ(Bytes(made), Bytes(file));
        const juce::Time at = base + juce::RelativeTime::minutes(save);
        const juce::File moved = backups.getChildFile(ProjectBackups::MakeBackupName("Keep", at, "qop"));
        ASSERT_TRUE(made.moveFileTo(moved));
        ASSERT_TRUE(moved.setLastModificationTime(at));
        names.push_back(moved.getFileName());
    }
    EXPECT_EQ(prompts->asked.size(), 1u);

    const auto kept = ProjectBackups::FindBackups(file.getParentDirectory(), "qop");
    ASSERT_EQ(kept.size(), ProjectBackups::MaxBackups);
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i].getFileName(), names[static_cast<size_t>(i) + 1]) << "the oldest backup went first";
}

TEST_F(SaveProject, BackupNamesCountTheMonthFromZeroAndAreRecognised)
{
    struct Case
    {
        int year, month, day, hours, minutes, seconds;
        const char* expected;
    };
    const Case cases[] = {
        { 2026, 2, 5, 9, 7, 3, "Song [2026-2-5_9-7-3].qop" },
        { 2026, 0, 1, 0, 0, 0, "Song [2026-0-1_0-0-0].qop" },
        { 2025, 11, 31, 23, 59, 59, "Song [2025-11-31_23-59-59].qop" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ProjectBackups::MakeBackupName("Song", juce::Time(c.year, c.month, c.day, c.hours, c.minutes, c.seconds, 0, true), "qop"),
                  c.expected);
        EXPECT_TRUE(ProjectBackups::IsBackupName(c.expected, "Song", ".qop")) << c.expected;
    }
    for (const char* other : { "Song.qop", "Song [].qop", "Song [2026-2-5].qop", "Song [2026-2-5_9-7-3].qop.bak", "Songs [2026-2-5_9-7-3].qop",
                               "Song [2026-2-5_9-7-3].wav", "Song [2026-2-5 9-7-3].qop" })
        EXPECT_FALSE(ProjectBackups::IsBackupName(other, "Song", "qop")) << other;
}

TEST_F(SaveProject, TheMixdownNamedAfterTheProjectGoesUnlessAClipPlaysIt)
{
    for (const bool clipUsesIt : { false, true })
    {
        SCOPED_TRACE(clipUsesIt ? "a take uses the file" : "no clip uses the file");
        ASSERT_EQ(model->NewProject(), pz::Result_Success);
        auto track = AddAudioTrack();
        const juce::String name = clipUsesIt ? "Take" : "Mix";
        const juce::File file = FirstSave(name);
        const juce::File mixdown = file.getSiblingFile("Audio").getChildFile(name + ".wav");
        ASSERT_TRUE(WriteSineWav(mixdown, 441).existsAsFile());
        if (clipUsesIt)
            AddClip(*track, name + ".wav");

        model->SetChangedFlag(true);
        ASSERT_EQ(model->Save(), pz::Result_Success);
        EXPECT_EQ(mixdown.existsAsFile(), clipUsesIt);
    }
}

TEST_F(SaveProject, ACancelledDialogWritesNothingAndLeavesNoFolderBehind)
{
    model->SetChangedFlag(true);
    const int32_t count = TheProject().GetAttributes().GetNumber4();
    prompts->filesToSave.push_back(juce::File());
    EXPECT_EQ(model->SaveAs(), pz::Result_Error);
    EXPECT_TRUE(model->HasChanged());
    EXPECT_EQ(TheProject().GetAttributes().GetNumber4(), count);
    EXPECT_TRUE(NotificationTitles().empty());

    // The template dialog starts in a folder named after the project, made for it and removed again.
    const juce::File file = FirstSave("Draft");
    const juce::File templates(GetAppConfig()->GetProjectTemplatesFolder(false));
    prompts->filesToSave.push_back(juce::File());
    EXPECT_EQ(model->SaveProjectTemplate({}), pz::Result_Error);
    ASSERT_EQ(prompts->asked.size(), 3u);
    EXPECT_TRUE(prompts->asked[2].startsWith("Save Project Template|" + templates.getChildFile("Draft").getChildFile("Draft.qot").getFullPathName()))
        << prompts->asked[2];
    EXPECT_FALSE(templates.getChildFile("Draft").exists());
}

TEST_F(SaveProject, ATemplateIsWrittenWithoutMovingTheOpenProject)
{
    AddAudioTrack();
    const juce::File file = FirstSave("Open");
    const std::string path = TheProject().GetAttributes().GetPath();
    const juce::String audio = TheProject().GetAudioFolder();
    const int32_t count = TheProject().GetAttributes().GetNumber4();

    model->SetChangedFlag(true);
    ASSERT_EQ(model->SaveProjectTemplate("../Beat Starter"), pz::Result_Success);
    EXPECT_TRUE(model->HasChanged()) << "the project's own changes are still unsaved";
    const juce::File templates(GetAppConfig()->GetProjectTemplatesFolder(false));
    const juce::File written = templates.getChildFile("Beat Starter").getChildFile("Beat Starter.qot");
    EXPECT_TRUE(written.existsAsFile()) << "the name is one folder inside the templates folder";
    EXPECT_EQ(model->GetDocument()->getFile(), file);
    EXPECT_EQ(TheProject().GetAttributes().GetPath(), path);
    EXPECT_EQ(TheProject().GetAudioFolder(), audio);
    EXPECT_EQ(TheProject().GetAttributes().GetNumber4(), count);

    std::shared_ptr<ProjectAttributes> read;
    ASSERT_EQ(model->ReadProjectAttributes(written, read), pz::Result_Success);
    EXPECT_EQ(read->GetNumber4(), 0) << "templates are stored with a save count of 0";
    EXPECT_EQ(read->GetPath(), written.getFullPathName().toStdString());
}

TEST_F(SaveProject, ThePreviewAudioFollowsTheProjectIntoANewFolder)
{
    const juce::File file = FirstSave("Preview");
    const juce::String id = TheProject().GetAttributes().GetProjectUuid().toDashedString();
    EXPECT_EQ(model->GetProjectPreviewFile(), file.getSiblingFile("Audio").getChildFile(id + ".mp3"));
    const juce::File preview = file.getSiblingFile("Audio").getChildFile(id + ".ogg");
    ASSERT_TRUE(preview.replaceWithText("preview"));
    EXPECT_EQ(model->GetProjectPreviewFile(), preview);

    prompts->filesToSave.push_back(folder.getChildFile("Moved.qop"));
    ASSERT_EQ(model->SaveAs(), pz::Result_Success);
    const juce::File moved = folder.getChildFile("Moved").getChildFile("Audio").getChildFile(id + ".ogg");
    EXPECT_EQ(moved.loadFileAsString(), "preview");
    EXPECT_EQ(model->GetProjectPreviewFile(), moved);
    EXPECT_TRUE(preview.existsAsFile()) << "the old project keeps its own";
}

TEST_F(SaveProject, ReadProjectAttributesAnswersByWhatTheFileIs)
{
    const juce::File file = FirstSave("Attrs");
    const juce::File damaged = folder.getChildFile("damaged.qop");
    damaged.replaceWithData(Bytes(file).getData(), Bytes(file).getSize() / 3);
    struct Case
    {
        juce::File file;
        pz::Result expected;
    };
    const Case cases[] = {
        { juce::File(), pz::Result_Success },
        { folder.getChildFile("missing.qop"), pz::Result_NotFound },
        { folder, pz::Result_NotFound },
        { file, pz::Result_Success },
    };
    for (const auto& c : cases)
    {
        std::shared_ptr<ProjectAttributes> read;
        EXPECT_EQ(model->ReadProjectAttributes(c.file, read), c.expected) << c.file.getFullPathName();
        EXPECT_NE(read, nullptr);
    }
    std::shared_ptr<ProjectAttributes> read;
    EXPECT_NE(model->ReadProjectAttributes(damaged, read), pz::Result_Success);
    ASSERT_EQ(model->ReadProjectAttributes(file, read), pz::Result_Success);
    EXPECT_EQ(read->GetName(), "Attrs");
}

TEST_F(SaveProject, MediaAndDocumentFileNames)
{
    const juce::Uuid id("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f");
    const juce::File project = folder.getChildFile("P").getChildFile("P.qop");
    const juce::File audio = project.getSiblingFile("Audio");
    audio.createDirectory();
    audio.getChildFile(id.toDashedString() + ".ogg").replaceWithText("x");
    const juce::Uuid other;

    EXPECT_EQ(model->GetMediaFile(id, project.getFullPathName(), {}), audio.getChildFile(id.toDashedString() + ".ogg").getFullPathName());
    EXPECT_EQ(model->GetMediaFile(id, project.getFullPathName(), "wav"), audio.getChildFile(id.toDashedString() + ".wav").getFullPathName());
    EXPECT_EQ(model->GetMediaFile(other, project.getFullPathName(), {}), audio.getChildFile(other.toDashedString() + ".mp3").getFullPathName());
    EXPECT_EQ(model->GetMediaFile(juce::Uuid::null(), project.getFullPathName(), {}), "");
    EXPECT_EQ(model->GetMediaFile(id, {}, {}), "");

    const juce::File projects(GetAppConfig()->GetProjectsFolder(true));
    projects.getChildFile("Tune").createDirectory();
    EXPECT_EQ(model->MakeDocumentFile("Tune", true), projects.getChildFile("Tune(1)").getChildFile("Tune(1).qop").getFullPathName());
    EXPECT_EQ(model->GetDocumentFile(), projects.getChildFile("Tune(1)").getChildFile("Tune(1).qop").getFullPathName());
    EXPECT_EQ(model->MakeDocumentFile("Tune", false), projects.getChildFile("Tune").getChildFile("Tune.qop").getFullPathName());
    EXPECT_EQ(model->MakeDocumentFile("..", true), "");
}
} // namespace
} // namespace pryx::test
