// Temporary files a killed save left beside a project: the next save or open removes exactly those
// the program's own save writes, from before this run, and nothing that merely looks like them.
#include "DocumentTestSupport.h"

#include "Config/IAppConfig.h"
#include "Controller/Document/SaveTemporaries.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/Project.h"
#include "PryxShared/Platform/ProcessInfo.h"
#include "UlvoPersistTOC.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>

namespace pryx::test
{
namespace
{
// Every file, folder and link under folder by its relative path, links not followed.
std::set<juce::String> Contents(const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.insert(f.getRelativePathFrom(folder));
    return names;
}

juce::Time BeforeThisRun()
{
    return juce::Time(pz::Platform::ProcessInfo::GetStartTimeMilliseconds()) - juce::RelativeTime::hours(1);
}

// Sets a file's time to the millisecond, which juce::File cannot; answers the time read back.
juce::int64 SetWrittenAt(const juce::File& file, juce::int64 milliseconds)
{
    namespace fs = std::filesystem;
    using namespace std::chrono;
    const fs::path path(file.getFullPathName().toStdString());
    std::error_code error;
    fs::last_write_time(path, file_clock::from_sys(sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(milliseconds))), error);
    const auto written = fs::last_write_time(path, error);
    return error ? 0 : floor<std::chrono::milliseconds>(file_clock::to_sys(written)).time_since_epoch().count();
}

void WriteStale(const juce::File& file)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(file.replaceWithText("left by a killed save"));
    ASSERT_TRUE(file.setLastModificationTime(BeforeThisRun()));
}

struct StaleSaveTemporaries : DocumentTest
{
    Project& TheProject() const { return *model->GetProject(); }

    // A saved project folder/Song/Song.qop with one clip playing Audio/take.wav.
    juce::File SaveSongWithClip()
    {
        trackId = juce::Uuid::null();
        TheProject().SetAudioFolder(juce::File(GetAppConfig()->GetProjectsCacheFolder(true)).getChildFile("Audio").getFullPathName());
        auto track = std::dynamic_pointer_cast<AudioTrack>(TheProject().insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid()));
        EXPECT_NE(track, nullptr);
        trackId = track->GetId();
        const juce::File media = juce::File(TheProject().GetAudioFolder()).getChildFile("take.wav");
        EXPECT_TRUE(WriteSineWav(media, 4410).existsAsFile());
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(TheProject().GetAudioFolder());
        clip->SetFilePath("take.wav");
        EXPECT_TRUE(clip->OpenMediaFile());
        clip->AddRegion(Time::FromSeconds(0.0), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid());
        track->GetClips()->AddClip(clip);
        prompts->filesToSave.push_back(folder.getChildFile("Song.qop"));
        EXPECT_EQ(model->Save(), pz::Result_Success);
        return model->GetDocument()->getFile();
    }

    // Plants one stale temporary of each kind a save of Song.qop writes, and files that only look
    // like them. Answers the relative paths of the stale ones.
    static std::set<juce::String> Plant(const juce::File& projectFolder, const juce::File& outside)
    {
        const std::set<juce::String> stale = {
            ".Song.qop.saving1",
            ".Song.qop.saving12",
            ".meta.json.Ab3xZ9",
            "Audio/.take.wav.copying",
            "Images/.ProjectSnapshot.png.k2LmQ0",
            "Backups/.Song [2026-2-5_9-7-3].qop.Zz09aB",
        };
        for (const auto& name : stale)
            WriteStale(projectFolder.getChildFile(name));

        const char* const lookAlikes[] = {
            ".Song.qop.saving",                          // no number: a user's own file
            ".Song.qop.saving01",                        // not a number the save writes
            ".Song.qop.saving1.bak",
            "Song.qop.saving1",                          // not hidden
            ".Other.qop.saving1",                        // another project's
            "meta.json.Ab3xZ9",
            ".meta.json.Ab3xZ",
            ".song.qop.saving1",                         // names are case-sensitive here
            "Audio/.other.wav.copying",                  // no clip plays other.wav
            "Audio/.take.wav.Ab3xZ9",                    // the save never replaces media
            "Audio/nested/.take.wav.copying",            // only the folders the save writes to
            "Images/.Other.png.k2LmQ0",
            "Backups/.Other [2026-2-5_9-7-3].qop.Zz09aB",
            "Backups/.Song [today].qop.Zz09aB",
            "Backups/.Song [2026-2-5_9-7-3].qop.Zz09a",
        };
        for (const auto* name : lookAlikes)
            WriteStale(projectFolder.getChildFile(name));

        // Ones written now, a folder and a link under a stale name.
        EXPECT_TRUE(projectFolder.getChildFile(".Song.qop.saving2").replaceWithText("a save of this run"));
        EXPECT_TRUE(projectFolder.getChildFile(".meta.json.Fr3sh0").replaceWithText("a save of this run"));
        EXPECT_TRUE(projectFolder.getChildFile(".Song.qop.saving3").createDirectory().wasOk());
        WriteStale(projectFolder.getChildFile(".Song.qop.saving3").getChildFile("inside"));
        WriteStale(outside);
        EXPECT_TRUE(outside.createSymbolicLink(projectFolder.getChildFile(".Song.qop.saving4"), true));
        EXPECT_TRUE(outside.createSymbolicLink(projectFolder.getChildFile(".meta.json.Qw12Er"), true));
        return stale;
    }

    juce::Uuid trackId;

    static std::set<juce::String> Without(std::set<juce::String> all, const std::set<juce::String>& gone)
    {
        for (const auto& name : gone)
            all.erase(name);
        return all;
    }
};

TEST_F(StaleSaveTemporaries, SaveAndOpenRemoveExactlyTheStaleTemporariesOfTheProject)
{
    const juce::File file = SaveSongWithClip();
    const juce::File projectFolder = file.getParentDirectory();
    ASSERT_EQ(projectFolder, folder.getChildFile("Song"));
    const juce::File outside = folder.getChildFile("outside.txt");

    for (const bool byOpen : { false, true })
    {
        SCOPED_TRACE(byOpen ? "open" : "save");
        const auto stale = Plant(projectFolder, outside);
        // A save of the project that is still writing.
        pz::Result writing = pz::Result_Error;
        auto running = std::make_unique<pz::UlvoPersist::UlvoFileStreamTOC>(file, true, pz::UlvoPersist::MakeChunkId("docu"), &writing);
        ASSERT_EQ(writing, pz::Result_Success);
        const auto before = Contents(projectFolder);
        for (const auto& name : stale)
            ASSERT_EQ(before.count(name), 1u) << name;

        if (byOpen)
        {
            ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
        }
        else
        {
            model->SetChangedFlag(true);
            ASSERT_EQ(model->Save(), pz::Result_Success);
        }

        EXPECT_EQ(Contents(projectFolder), Without(before, stale));
        EXPECT_EQ(outside.loadFileAsString(), "left by a killed save") << "a link's target is never touched";
        EXPECT_TRUE(projectFolder.getChildFile(".Song.qop.saving4").isSymbolicLink());
        running.reset();
    }

    // The project is whole.
    ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
    auto track = std::dynamic_pointer_cast<AudioTrack>(TheProject().GetTrack(trackId));
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetClips()->GetClips().size(), 1u);
    EXPECT_FALSE(track->GetClips()->GetClips().front()->IsAudioSourceMissing());
}

TEST_F(StaleSaveTemporaries, AFolderThatIsALinkOutOfTheProjectIsNotEntered)
{
    const juce::File file = SaveSongWithClip();
    const juce::File projectFolder = file.getParentDirectory();
    const juce::File elsewhere = folder.getChildFile("Elsewhere");
    for (const char* sub : { "Audio", "Images", "Backups" })
    {
        SCOPED_TRACE(sub);
        const juce::File linked = projectFolder.getChildFile(sub);
        const juce::File kept(linked.getFullPathName() + "-kept");
        if (linked.isDirectory())
        {
            ASSERT_TRUE(linked.moveFileTo(kept));
        }
        const juce::File target = elsewhere.getChildFile(sub);
        const std::set<juce::String> names = { ".take.wav.copying", ".ProjectSnapshot.png.k2LmQ0", ".Song [2026-2-5_9-7-3].qop.Zz09aB" };
        for (const auto& name : names)
            WriteStale(target.getChildFile(name));
        ASSERT_TRUE(target.createSymbolicLink(linked, true));

        EXPECT_EQ(SaveTemporaries::RemoveStale(file, { "take.wav" }, juce::Time::getCurrentTime()), 0);
        for (const auto& name : names)
            EXPECT_TRUE(target.getChildFile(name).existsAsFile()) << name;

        ASSERT_TRUE(linked.deleteFile());
        if (kept.isDirectory())
        {
            ASSERT_TRUE(kept.moveFileTo(linked));
        }
    }
}

TEST_F(StaleSaveTemporaries, OnlyFilesWrittenBeforeTheGivenTimeGoToTheMillisecond)
{
    const juce::File file = SaveSongWithClip();
    const juce::File temp = file.getSiblingFile(".Song.qop.saving1");
    // Late in its second: read in whole seconds it would seem written before a limit early in it.
    const juce::int64 written = (juce::Time::currentTimeMillis() - 300000) / 1000 * 1000 + 700;
    struct Case
    {
        juce::int64 limitAfterWritten;
        bool removed;
    };
    const Case cases[] = {
        { -400, false }, { -1, false }, { 0, false }, // written at the limit is not before it
        { 1, true },     { 2000, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limitAfterWritten);
        ASSERT_TRUE(temp.replaceWithText("x"));
        if (SetWrittenAt(temp, written) != written)
            GTEST_SKIP() << "this file system keeps file times coarser than a millisecond";
        EXPECT_EQ(SaveTemporaries::RemoveStale(file, {}, juce::Time(written + c.limitAfterWritten)), c.removed ? 1 : 0);
        EXPECT_EQ(temp.existsAsFile(), !c.removed);
        EXPECT_TRUE(file.existsAsFile());
    }
}

TEST_F(StaleSaveTemporaries, ATemporaryWrittenJustBeforeThisRunStartedIsLeftForALaterRun)
{
    // File times can trail the clock the start was read from; only clearly older ones go.
    const juce::File file = SaveSongWithClip();
    const juce::int64 start = pz::Platform::ProcessInfo::GetStartTimeMilliseconds();
    struct Case
    {
        const char* name;
        juce::int64 writtenAfterStart;
        bool removed;
    };
    const Case cases[] = {
        { ".Song.qop.saving1", -60000, true },
        { ".Song.qop.saving2", -10, false },
        { ".Song.qop.saving3", 0, false },
        { ".meta.json.Ab3xZ9", -60000, true },
        { ".meta.json.Cd4yW8", -500, false },
    };
    for (const auto& c : cases)
    {
        const juce::File temp = file.getSiblingFile(c.name);
        ASSERT_TRUE(temp.replaceWithText("x"));
        if (SetWrittenAt(temp, start + c.writtenAfterStart) != start + c.writtenAfterStart)
            GTEST_SKIP() << "this file system keeps file times coarser than a millisecond";
    }
    model->SetChangedFlag(true);
    ASSERT_EQ(model->Save(), pz::Result_Success);
    for (const auto& c : cases)
        EXPECT_EQ(file.getSiblingFile(c.name).existsAsFile(), !c.removed) << c.name;
}

TEST_F(StaleSaveTemporaries, ACopiedMediaFileIsWrittenUnderTheNameThatIsRecognised)
{
    const juce::File target = folder.getChildFile("Audio").getChildFile("take 1.wav");
    const juce::File copying = SaveTemporaries::MakeCopyingFile(target);
    EXPECT_EQ(copying.getParentDirectory(), target.getParentDirectory());
    EXPECT_TRUE(SaveTemporaries::IsCopyingFileFor(copying.getFileName(), "take 1.wav"));
    EXPECT_FALSE(SaveTemporaries::IsCopyingFileFor(copying.getFileName(), "take 2.wav"));
    EXPECT_FALSE(SaveTemporaries::IsCopyingFileFor("..copying", ""));
}
} // namespace
} // namespace pryx::test
