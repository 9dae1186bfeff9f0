// Missing media and missing plug-ins: a project whose audio file is gone still opens and keeps
// its clip, the user is offered to locate the file, and plug-ins that did not load are reported.
#include "DocumentTestSupport.h"

#include "Config/IAppConfig.h"
#include "Controller/AppController.h"
#include "Controller/Document/PluginLoadState.h"
#include "Controller/Document/ProgressInfo.h"
#include "Engine/Source/EngineController.h"
#include "Engine/Source/MixerSource.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "Model/AudioClip.h"
#include "Model/AudioTrack.h"
#include "Model/IPryxTrack.h"
#include "Model/Project.h"
#include "Notifications/AppNotificationController.h"
#include "Notifications/IAppNotification.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace pryx::test
{
namespace
{
struct MissingMedia : DocumentTest
{
    Project& TheProject() const { return *model->GetProject(); }

    std::shared_ptr<AudioTrack> AddAudioTrack() const
    {
        // A project never saved keeps its media in the projects cache.
        if (TheProject().GetAudioFolder().isEmpty())
            TheProject().SetAudioFolder(juce::File(GetAppConfig()->GetProjectsCacheFolder(true)).getChildFile("Audio").getFullPathName());
        return std::dynamic_pointer_cast<AudioTrack>(TheProject().insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid()));
    }

    std::shared_ptr<AudioClip> AddClip(AudioTrack& track, const juce::String& name) const
    {
        EXPECT_TRUE(WriteSineWav(juce::File(TheProject().GetAudioFolder()).getChildFile(name), 4410).existsAsFile());
        auto clip = std::make_shared<AudioClip>();
        clip->SetMediaFolder(TheProject().GetAudioFolder());
        clip->SetFilePath(name);
        EXPECT_TRUE(clip->OpenMediaFile());
        clip->SetTimebase(true);
        clip->AddRegion(Time::FromSeconds(0.0), Time::FromSeconds(0.0), Time::MakeInvalid(), Time::MakeInvalid());
        track.GetClips()->AddClip(clip);
        return clip;
    }
};

TEST_F(MissingMedia, AProjectWhoseAudioIsGoneOpensKeepsTheClipAndKeepsItsFileNameOnSave)
{
    auto track = AddAudioTrack();
    const auto clipId = AddClip(*track, "beat.wav")->GetId();
    const auto trackId = track->GetId();
    prompts->filesToSave.push_back(folder.getChildFile("Gone.qop"));
    ASSERT_EQ(model->Save(), pz::Result_Success);
    const juce::File file = model->GetDocument()->getFile();
    const juce::File media = file.getSiblingFile("Audio").getChildFile("beat.wav");
    ASSERT_TRUE(media.deleteFile());
    ASSERT_EQ(model->NewProject(), pz::Result_Success);
    prompts->asked.clear();

    // The user is offered to look for the file and gives up.
    prompts->filesToOpen.push_back(juce::File());
    ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0], "Gone.qop  -  Locate Missing Media File 'beat.wav'|" + media.getParentDirectory().getFullPathName() + "|*");

    auto reopened = std::dynamic_pointer_cast<AudioTrack>(TheProject().GetTrack(trackId));
    ASSERT_NE(reopened, nullptr);
    auto clip = reopened->GetClips()->GetClipById(clipId);
    ASSERT_NE(clip, nullptr) << "the clip stays in the project";
    EXPECT_TRUE(clip->IsAudioSourceMissing());
    const auto& listed = model->GetMediaLocationMap();
    ASSERT_EQ(listed.count(media.getFullPathName()), 1u);
    EXPECT_EQ(listed.at(media.getFullPathName()), juce::File()) << "listed as missing";

    model->SetChangedFlag(true);
    ASSERT_EQ(model->Save(), pz::Result_Success);
    EXPECT_EQ(prompts->asked.size(), 1u) << "a saved project saves without a dialog";

    prompts->filesToOpen.push_back(juce::File());
    ASSERT_EQ(model->Open(file.getFullPathName(), true, false, true), pz::Result_Success);
    auto again = std::dynamic_pointer_cast<AudioTrack>(TheProject().GetTrack(trackId));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetClips()->GetClipById(clipId), nullptr);
    EXPECT_EQ(again->GetClips()->GetClipById(clipId)->GetFileName(), "beat.wav");
}

TEST_F(MissingMedia, TheUserLocatesTheFileByFolderOrFileAndTheNextOneIsFoundBesideIt)
{
    const juce::File elsewhere = folder.getChildFile("elsewhere");
    const juce::File found = elsewhere.getChildFile("deep").getChildFile("beat.wav");
    ASSERT_TRUE(WriteSineWav(found, 441).existsAsFile());
    ASSERT_TRUE(WriteSineWav(elsewhere.getChildFile("Beat.wav"), 441).existsAsFile()) << "other letter case: never taken";
    ASSERT_TRUE(WriteSineWav(found.getSiblingFile("kick.wav"), 441).existsAsFile());
    ASSERT_TRUE(WriteSineWav(elsewhere.getChildFile("other.wav"), 441).existsAsFile());

    struct Case
    {
        const char* name;
        std::vector<juce::File> answers;
        bool located;
        size_t wrongFileMessages;
    };
    const std::vector<Case> cases {
        { "a folder holding it in a subfolder", { elsewhere }, true, 0 },
        { "the file itself", { found }, true, 0 },
        { "a wrong file, then cancel", { elsewhere.getChildFile("other.wav"), juce::File() }, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        model->ClearMissingMediaState();
        prompts->asked.clear();
        for (const auto& answer : c.answers)
            prompts->filesToOpen.push_back(answer);
        juce::String path = folder.getChildFile("Project").getChildFile("Audio").getChildFile("beat.wav").getFullPathName();
        EXPECT_EQ(model->LocateMissingMediaFile(path), c.located);
        EXPECT_EQ(path, (c.located ? found : folder.getChildFile("Project").getChildFile("Audio").getChildFile("beat.wav")).getFullPathName());
        const auto wrong = std::count_if(prompts->asked.begin(), prompts->asked.end(), [](const juce::String& asked) {
            return asked == "Incorrect File Selected|Please select file with the name: beat.wav";
        });
        EXPECT_EQ(static_cast<size_t>(wrong), c.wrongFileMessages);
        EXPECT_TRUE(prompts->filesToOpen.empty());
    }

    // Two clips whose files are missing: one answer finds both, and both play.
    model->ClearMissingMediaState();
    auto track = AddAudioTrack();
    const juce::File audio(TheProject().GetAudioFolder());
    auto beat = AddClip(*track, "beat.wav");
    auto kick = AddClip(*track, "kick.wav");
    ASSERT_TRUE(audio.getChildFile("beat.wav").deleteFile());
    ASSERT_TRUE(audio.getChildFile("kick.wav").deleteFile());
    ASSERT_FALSE(beat->OpenMediaFile());
    ASSERT_FALSE(kick->OpenMediaFile());
    prompts->asked.clear();
    prompts->filesToOpen.push_back(elsewhere);
    EXPECT_EQ(model->FindMissingMedia(TheProject()), 0);
    EXPECT_EQ(prompts->asked.size(), 1u);
    EXPECT_FALSE(beat->IsAudioSourceMissing());
    EXPECT_FALSE(kick->IsAudioSourceMissing());
    EXPECT_EQ(beat->GetFileName(), "beat.wav");
    EXPECT_EQ(model->GetMediaLocationMap().at(audio.getChildFile("kick.wav").getFullPathName()), found.getSiblingFile("kick.wav"));
}

TEST_F(MissingMedia, TheMediaFileRegistryGivesOneIdPerName)
{
    const juce::Uuid first = model->GetMediaFileId("a.wav");
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(model->GetMediaFileId("a.wav"), first);
    const juce::Uuid second = model->GetMediaFileId("b.wav");
    EXPECT_NE(second, first);
    EXPECT_TRUE(model->GetMediaFileId(juce::Uuid::null().toString()).isNull());

    model->RemoveUnusedMediaFileIds({ "b.wav" });
    EXPECT_EQ(model->GetMediaFileId("b.wav"), second);
    EXPECT_NE(model->GetMediaFileId("a.wav"), first) << "a removed name gets a new id";
}

struct MissingPlugins : DocumentTest
{
    // The descriptions of the gain plug-in built with the tests; false when it was not built.
    static bool DescribeTestGain(juce::OwnedArray<juce::PluginDescription>& types)
    {
#ifdef PRYX_TEST_PLUGIN_DIR
        const juce::File bundle = juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile("PryxTestGain.vst3");
#else
        const juce::File bundle;
#endif
        if (!bundle.isDirectory())
            return false;
        juce::VST3PluginFormat format;
        format.findAllTypesForFile(types, bundle.getFullPathName());
        return true;
    }

    struct Messages final : pz::Utils::Listener<EControllerHint>
    {
        std::vector<std::string> texts;
        void onNotification(const pz::Utils::Notification<EControllerHint>& notification) override
        {
            if (notification.hint == EControllerHint_UserMessage)
                texts.push_back(std::any_cast<ProgressInfo>(notification.data).text);
        }
    };

    static juce::PluginDescription Describe(const juce::String& name)
    {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = "/nonexistent/" + name + ".vst3";
        description.uniqueId = static_cast<int>(name.hashCode());
        return description;
    }
};

TEST_F(MissingPlugins, TheSafeModeQuestionIsAskedOncePerPluginUntilTheUserStopsIt)
{
    using Answer = IUserPrompts::Answer;
    struct Step
    {
        const char* plugin;
        std::optional<Answer> answer; // none: no question expected
        bool load;
    };
    const Step steps[] = {
        { "Alpha", Answer::Yes, true },  { "Alpha", std::nullopt, true }, { "Beta", Answer::No, false },
        { "Beta", std::nullopt, false }, { "Gamma", Answer::Cancel, true },
        // Stopped: nothing is asked any more, not even for a plug-in skipped before.
        { "Beta", std::nullopt, true },  { "Delta", std::nullopt, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.plugin);
        prompts->asked.clear();
        if (step.answer)
            prompts->yesNoCancel.push_back(*step.answer);
        EXPECT_EQ(model->ShouldLoadPlugin(Describe(step.plugin)), step.load);
        ASSERT_EQ(prompts->asked.size(), step.answer ? 1u : 0u);
        if (step.answer)
        {
            EXPECT_EQ(prompts->asked[0], juce::String("Plugin Loading [SAFE MODE DIAGNOSTICS] |Do you wish to continue loading this plugin?\n\n")
                                             + step.plugin + " (VST3)\n\nYES - Continue, NO - Skip, CANCEL - Continue loading and don't prompt");
        }
    }
    EXPECT_EQ(model->GetSkippedPlugins().size(), 1u);

    model->ClearPluginLoadState();
    prompts->yesNoCancel.push_back(Answer::No);
    EXPECT_FALSE(model->ShouldLoadPlugin(Describe("Alpha"))) << "a new open asks again";
}

TEST_F(MissingPlugins, APluginThatDidNotLoadIsReportedAndARetryThatFailsAgainCountsNothing)
{
    Messages messages;
    messages.StartListening(top.get());

    model->ReportMissingPlugins();
    EXPECT_TRUE(messages.texts.empty()) << "nothing missing, nothing said";

    auto track = model->GetProject()->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    auto ghost = std::make_shared<PluginProcessor>(*top->GetEngineController(), Describe("Ghost Synth"));
    ASSERT_FALSE(ghost->HasInstance());
    auto strip = std::dynamic_pointer_cast<MixerSource>(track->GetProcessor());
    ASSERT_NE(strip, nullptr);
    auto chain = strip->GetChain() != nullptr ? strip->GetChain() : strip->CreateChain();
    ASSERT_NE(chain, nullptr);
    chain->InsertEffects({ ghost });

    model->ReportMissingPlugins();
    const std::string expected =
        "The following plugins couldn't be loaded.\n\nGhost Synth (VST3)\n\nPlease reinstall, rescan or remove these plugins.";
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], expected);

    EXPECT_EQ(model->LoadMissingPlugins(), 0);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], expected);
    for (const auto& notice : top->GetAppNotificationController()->GetNotifications())
        EXPECT_NE(notice->GetTitle(), "Missing Plugins Loaded");
    messages.StopListening(top.get());
}
TEST_F(MissingPlugins, APluginThatCanBeMadeNowIsLoadedCountedAndAnnounced)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (!DescribeTestGain(types))
        GTEST_SKIP() << "test plug-in not built";
    ASSERT_FALSE(types.isEmpty());

    struct TrackHints final : pz::Utils::Listener<ETrackChangeHint>
    {
        std::vector<juce::Uuid> loaded;
        void onNotification(const pz::Utils::Notification<ETrackChangeHint>& notification) override
        {
            if (static_cast<int32_t>(notification.hint) == 32)
                loaded.push_back(std::any_cast<juce::Uuid>(notification.data));
        }
    } hints;
    Messages messages;
    messages.StartListening(top.get());

    // A plug-in that was missing when the project opened: its description, no instance.
    auto track = model->GetProject()->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    hints.StartListening(track.get());
    auto plugin = std::make_shared<PluginProcessor>(*top->GetEngineController());
    plugin->SetDescription(*types[0]);
    ASSERT_FALSE(plugin->HasInstance());
    auto strip = std::dynamic_pointer_cast<MixerSource>(track->GetProcessor());
    ASSERT_NE(strip, nullptr);
    auto chain = strip->GetChain() != nullptr ? strip->GetChain() : strip->CreateChain();
    chain->InsertEffects({ plugin });

    EXPECT_EQ(model->LoadMissingPlugins(), 1);
    EXPECT_TRUE(plugin->HasInstance());
    EXPECT_EQ(hints.loaded, std::vector<juce::Uuid> { plugin->GetUuid() });
    auto notice = top->GetAppNotificationController()->FindNotification(juce::Uuid("C15769D1-0962-41B8-8F1D-77471A274A35"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetTitle(), "Missing Plugins Loaded");
    EXPECT_EQ(notice->GetMessage(), "1 missing plugin(s) in project successfully loaded\n\n" + types[0]->name + "\n");
    EXPECT_TRUE(messages.texts.empty()) << "nothing is missing any more";
    EXPECT_EQ(model->LoadMissingPlugins(), 0) << "a loaded plug-in is not loaded again";
    hints.StopListening(track.get());
    messages.StopListening(top.get());
}

TEST_F(MissingPlugins, ShiftHeldAsAProjectOpensAsksAboutEachSavedPluginAndASkippedOneStaysMissing)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (!DescribeTestGain(types))
        GTEST_SKIP() << "test plug-in not built";
    ASSERT_FALSE(types.isEmpty());
    juce::KnownPluginList known;
    known.addType(*types[0]);
    PluginProcessor::SetKnownPlugins(&known);
    const std::unique_ptr<juce::KnownPluginList, void (*)(juce::KnownPluginList*)> forget(
        &known, [](juce::KnownPluginList*) { PluginProcessor::SetKnownPlugins(nullptr); });

    auto track = model->GetProject()->insertTrack(TrackType_Audio, juce::Uuid::null(), juce::Uuid());
    auto plugin = std::make_shared<PluginProcessor>(*top->GetEngineController());
    ASSERT_TRUE(plugin->LoadPlugin(*types[0], true));
    auto strip = std::dynamic_pointer_cast<MixerSource>(track->GetProcessor());
    ASSERT_NE(strip, nullptr);
    auto chain = strip->GetChain() != nullptr ? strip->GetChain() : strip->CreateChain();
    chain->InsertEffects({ plugin });
    const juce::File file = folder.getChildFile("Safe").getChildFile("Safe.qop");
    file.getParentDirectory().createDirectory();
    ASSERT_EQ(model->GetDocument()->saveAs(file, false, false, false), juce::FileBasedDocument::savedOk);
    const juce::String saved = model->GetDocument()->getFile().getFullPathName();
    const auto trackId = track->GetId();
    auto loadedPlugins = [&] {
        int32_t count = 0;
        const auto reopenedTrack = model->GetProject()->GetTrack(trackId);
        if (reopenedTrack == nullptr)
            return -1;
        auto reopened = std::dynamic_pointer_cast<MixerSource>(reopenedTrack->GetProcessor());
        if (reopened != nullptr && reopened->GetChain() != nullptr)
            for (const auto& member : reopened->GetChain()->GetEffects())
                if (auto hosted = std::dynamic_pointer_cast<PluginProcessor>(member); hosted != nullptr && hosted->HasInstance())
                    ++count;
        return count;
    };

    // Shift held: the user skips the plug-in; it stays missing and is reported.
    Messages messages;
    messages.StartListening(top.get());
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    prompts->yesNoCancel.push_back(IUserPrompts::Answer::No);
    const auto result = model->Open(saved, true, false, false);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    ASSERT_EQ(result, pz::Result_Success);
    EXPECT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(loadedPlugins(), 0);
    EXPECT_EQ(model->GetSkippedPlugins().size(), 1u);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].find(types[0]->name.toStdString()) != std::string::npos);
    EXPECT_FALSE(top->GetAppController()->IsPluginSafeMode()) << "safe mode lasts one open";
    messages.StopListening(top.get());

    // Without Shift nothing is asked and the plug-in loads.
    prompts->asked.clear();
    ASSERT_EQ(model->Open(saved, true, false, false), pz::Result_Success);
    EXPECT_TRUE(prompts->asked.empty());
    EXPECT_EQ(loadedPlugins(), 1);
}
} // namespace
} // namespace pryx::test
