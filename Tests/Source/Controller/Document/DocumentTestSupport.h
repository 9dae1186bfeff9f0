#pragma once

// A started top controller with an empty project and scripted answers to every prompt, for tests
// of the document, track, clip and playback controllers. Runs on the message thread of the test
// program; nothing modal appears.
#include "Controller/ModelController.h"
#include "Controller/PryxController.h"
#include "Controller/UserPrompts.h"
#include "Model/PryxDocument.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pryx::test
{

// A mono 16-bit 44.1 kHz WAV holding a quiet sine; the empty file when it cannot be written.
inline juce::File WriteSineWav(const juce::File& file, int frames)
{
    juce::AudioBuffer<float> samples(1, frames);
    for (int i = 0; i < frames; ++i)
        samples.setSample(0, i, 0.25f * std::sin(0.05f * static_cast<float>(i)));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(samples, 0, frames) ? file : juce::File();
}
// Answers prompts from queues the test fills; a prompt with no answer queued is a test failure
// and is answered with Cancel / No / no file. Every prompt is recorded as "title|message".
class ScriptedPrompts final : public IUserPrompts
{
public:
    std::deque<Answer> yesNoCancel;
    std::deque<bool> yesNo;
    std::deque<juce::File> filesToOpen;
    std::deque<juce::File> filesToSave;
    std::deque<juce::File> folders;
    std::vector<juce::String> asked;

    Answer AskYesNoCancel(const juce::String& title, const juce::String& message) override
    {
        asked.push_back(title + "|" + message);
        return Take(yesNoCancel, Answer::Cancel, title);
    }
    bool AskYesNo(const juce::String& title, const juce::String& message) override
    {
        asked.push_back(title + "|" + message);
        return Take(yesNo, false, title);
    }
    juce::File ChooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        asked.push_back(title + "|" + start.getFullPathName() + "|" + patterns);
        return Take(filesToOpen, juce::File(), title);
    }
    juce::File ChooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        asked.push_back(title + "|" + start.getFullPathName() + "|" + patterns);
        return Take(filesToSave, juce::File(), title);
    }
    juce::File ChooseFolder(const juce::String& title, const juce::File& start) override
    {
        asked.push_back(title + "|" + start.getFullPathName());
        return Take(folders, juce::File(), title);
    }
    juce::File ChooseFileOrFolder(const juce::String& title, const juce::File& start, const juce::String& patterns) override
    {
        asked.push_back(title + "|" + start.getFullPathName() + "|" + patterns);
        return Take(filesToOpen, juce::File(), title);
    }
    void ShowMessage(const juce::String& title, const juce::String& message) override { asked.push_back(title + "|" + message); }

private:
    template <typename T>
    static T Take(std::deque<T>& queue, T fallback, const juce::String& title)
    {
        if (queue.empty())
        {
            ADD_FAILURE() << "unexpected prompt: " << title;
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// The program's controllers started as at launch (hidden main window, no shown dialog), with the
// prompts scripted and a temp folder for project files.
class DocumentTest : public ::testing::Test
{
protected:
    DocumentTest()
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("DocumentTest", "", false);
        folder.createDirectory();
    }
    ~DocumentTest() override
    {
        top.reset();
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        top = std::make_unique<PryxController>();
        ASSERT_EQ(top->StartupController(), pz::Result_Success);
        model = top->GetModelController();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetProject(), nullptr);
    }

    void TearDown() override
    {
        // Closing must not ask: whatever a test left changed is dropped.
        if (model != nullptr)
            model->SetChangedFlag(false);
        top.reset();
        model = nullptr;
    }

    // Lets posted deliveries arrive.
    static void Pump(int milliseconds = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    ScopedUserPrompts installed { prompts };
    juce::File folder;
    std::unique_ptr<PryxController> top;
    ModelController* model = nullptr;
};
} // namespace pryx::test
