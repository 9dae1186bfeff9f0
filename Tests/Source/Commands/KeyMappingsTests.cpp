#include "Commands/PryxCommandManager.h"
#include "CommandTestTargets.h"

#include <gtest/gtest.h>

namespace pryx
{
namespace
{
constexpr juce::CommandID Mapped = 1; // has the default key Ctrl+K

class KeyMappings : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("keys");
        ASSERT_TRUE(folder.createDirectory());
        file = folder.getChildFile("KeyMappings.xml");
        manager.RegisterAllCommandsForTarget(target.GetWeakReference());
        Pump();
    }
    void TearDown() override { folder.deleteRecursively(); }

    static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

    juce::File folder;
    juce::File file;
    PryxCommandManager manager;
    test::TargetComponent target { "T", { Mapped, 2 } };
    const juce::KeyPress extraKey { 'j', juce::ModifierKeys::ctrlModifier, 0 };
};

TEST_F(KeyMappings, ChangesBeforeLoadingNeverWriteTheFile)
{
    ASSERT_TRUE(manager.getKeyMappings()->containsMapping(Mapped, juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0)));
    manager.getKeyMappings()->addKeyPress(2, extraKey);
    Pump();
    EXPECT_FALSE(file.exists());

    // A missing file still counts as loaded: the next edit writes a fresh one with the differences.
    manager.LoadKeyMappings(file);
    EXPECT_TRUE(manager.IsKeyMappingsLoaded());
    Pump();
    EXPECT_FALSE(file.exists());

    manager.getKeyMappings()->removeKeyPress(juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0));
    Pump();
    ASSERT_TRUE(file.existsAsFile());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml")) << text;
    EXPECT_TRUE(text.contains("\r\n"));
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("KEYMAPPINGS"));
    EXPECT_TRUE(xml->getBoolAttribute("basedOnDefaults"));
    // Only differences: the extra key of id 2 and the removed default of id 1.
    EXPECT_EQ(xml->getNumChildElements(), 2);
    int mappings = 0, unmappings = 0;
    for (auto* child : xml->getChildIterator())
    {
        mappings += child->hasTagName("MAPPING") && child->getStringAttribute("commandId") == "2" ? 1 : 0;
        unmappings += child->hasTagName("UNMAPPING") && child->getStringAttribute("commandId") == "1" ? 1 : 0;
    }
    EXPECT_EQ(mappings, 1);
    EXPECT_EQ(unmappings, 1);
}

TEST_F(KeyMappings, LoadRestoresTheStoredDifferences)
{
    {
        PryxCommandManager writer;
        test::TargetComponent other { "T", { Mapped, 2 } };
        writer.RegisterAllCommandsForTarget(other.GetWeakReference());
        writer.getKeyMappings()->addKeyPress(2, extraKey);
        auto xml = writer.getKeyMappings()->createXml(true);
        ASSERT_TRUE(xml->writeTo(file));
    }
    const auto before = file.loadFileAsString();

    manager.LoadKeyMappings(file);
    EXPECT_TRUE(manager.getKeyMappings()->containsMapping(2, extraKey));
    // Restoring is no user edit: the file stays as it was.
    Pump();
    EXPECT_EQ(file.loadFileAsString(), before);
}

TEST_F(KeyMappings, UnreadableFileKeepsTheDefaultsAndIsSetAside)
{
    const juce::String truncated = "<KEYMAPPINGS basedOnDefaults=\"true\"><MAPPING commandId=";
    ASSERT_TRUE(file.replaceWithText(truncated));
    manager.LoadKeyMappings(file);
    EXPECT_TRUE(manager.IsKeyMappingsLoaded());
    EXPECT_TRUE(manager.getKeyMappings()->containsMapping(Mapped, juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(manager.GetKeyMappingsError().contains(file.getFullPathName())) << manager.GetKeyMappingsError();
    EXPECT_TRUE(manager.GetKeyMappingsError().contains("not well-formed")) << manager.GetKeyMappingsError();

    // The damaged file survives the fresh one the next edit writes.
    const auto aside = folder.getChildFile("KeyMappings.xml.bad");
    EXPECT_EQ(aside.loadFileAsString(), truncated);
    manager.getKeyMappings()->addKeyPress(2, extraKey);
    Pump();
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(aside.loadFileAsString(), truncated);

    // A good file read afterwards clears the error.
    manager.LoadKeyMappings(file);
    EXPECT_TRUE(manager.GetKeyMappingsError().isEmpty()) << manager.GetKeyMappingsError();
}

TEST_F(KeyMappings, SavedFileReadsBackAndSavesByteForByte)
{
    {
        PryxCommandManager writer;
        test::TargetComponent other { "T", { Mapped, 2 } };
        writer.RegisterAllCommandsForTarget(other.GetWeakReference());
        writer.getKeyMappings()->addKeyPress(2, extraKey);
        writer.getKeyMappings()->addKeyPress(2, juce::KeyPress(juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0));
        writer.getKeyMappings()->removeKeyPress(juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0));
        ASSERT_TRUE(writer.getKeyMappings()->createXml(true)->writeTo(file));
    }
    juce::MemoryBlock first;
    ASSERT_TRUE(file.loadFileAsData(first));

    manager.LoadKeyMappings(file);
    EXPECT_TRUE(manager.GetKeyMappingsError().isEmpty()) << manager.GetKeyMappingsError();
    ASSERT_TRUE(manager.SaveKeyMappings());
    juce::MemoryBlock second;
    ASSERT_TRUE(file.loadFileAsData(second));
    EXPECT_EQ(second, first) << second.toString();
}
} // namespace
} // namespace pryx
