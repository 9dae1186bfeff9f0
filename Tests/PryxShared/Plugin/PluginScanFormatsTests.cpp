#include "PryxShared/Plugin/PryxVST3PluginFormat.h"
#include "PryxShared/Plugin/PryxVSTPluginFormat.h"

#include <gtest/gtest.h>

namespace
{
// The calls a format makes, in order, as "start:vendor|name" and "description:name".
struct HookLog
{
    juce::StringArray calls;

    void Attach(pz::plugin::PluginScanHooks& hooks)
    {
        hooks.scanStartHook = [this](juce::String vendor, juce::String name) {
            calls.add("start:" + vendor + "|" + name);
        };
        hooks.descriptionFoundHook = [this](const juce::PluginDescription& d) { calls.add("description:" + d.name); };
    }
};

juce::StringArray Identifiers(const juce::OwnedArray<juce::PluginDescription>& results)
{
    juce::StringArray ids;
    for (auto* d : results)
        ids.add(d->createIdentifierString() + "|" + d->manufacturerName + "|" + juce::String(d->numInputChannels));
    return ids;
}

TEST(PluginScanFormats, Vst3ReportsEachClassAndDescribesItLikeJuce)
{
    struct Case
    {
        const char* bundle;
        juce::StringArray calls;
    };
    const Case cases[] = {
        { "PryxTestGain.vst3", { "start:Pryx Tests|PryxTestGain", "description:PryxTestGain" } },
        { "PryxTestSine.vst3", { "start:Pryx Tests|PryxTestSine", "description:PryxTestSine" } },
    };
    for (const auto& c : cases)
    {
        const auto path = juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile(c.bundle).getFullPathName();
        juce::VST3PluginFormat plain;
        juce::OwnedArray<juce::PluginDescription> expected;
        plain.findAllTypesForFile(expected, path);
        ASSERT_EQ(expected.size(), 1) << c.bundle;

        pz::plugin::PryxVST3PluginFormat hooked;
        HookLog log;
        log.Attach(hooked);
        juce::OwnedArray<juce::PluginDescription> results;
        hooked.findAllTypesForFile(results, path);
        EXPECT_EQ(log.calls, c.calls) << c.bundle;
        EXPECT_EQ(Identifiers(results), Identifiers(expected)) << c.bundle;

        // Never given hooks, the format behaves as JUCE's own.
        pz::plugin::PryxVST3PluginFormat silent;
        juce::OwnedArray<juce::PluginDescription> silentResults;
        silent.findAllTypesForFile(silentResults, path);
        EXPECT_EQ(Identifiers(silentResults), Identifiers(expected)) << c.bundle;
    }
}

TEST(PluginScanFormats, FilesTheFormatCannotHoldGiveNoCalls)
{
    const auto folder = juce::File::createTempFile("formats");
    folder.createDirectory();
    const auto text = folder.getChildFile("notes.txt");
    text.replaceWithText("not a plug-in");
    const auto fakeBundle = folder.getChildFile("Empty.vst3");
    fakeBundle.createDirectory();

    pz::plugin::PryxVST3PluginFormat vst3;
    HookLog log;
    log.Attach(vst3);
    juce::OwnedArray<juce::PluginDescription> results;
    vst3.findAllTypesForFile(results, text.getFullPathName());
    vst3.findAllTypesForFile(results, fakeBundle.getFullPathName());
#if JUCE_PLUGINHOST_VST
    pz::plugin::PryxVSTPluginFormat vst;
    log.Attach(vst);
    vst.findAllTypesForFile(results, text.getFullPathName());
    const auto brokenLibrary = folder.getChildFile("broken.so");
    brokenLibrary.replaceWithText("not a library");
    vst.findAllTypesForFile(results, brokenLibrary.getFullPathName());
#endif
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.joinIntoString(", ");
    EXPECT_TRUE(results.isEmpty());
    folder.deleteRecursively();
}

#if JUCE_PLUGINHOST_VST
TEST(PluginScanFormats, VstReportsTheLoadedPlugin)
{
    const juce::File dragonfly("/usr/lib/lxvst/DragonflyRoomReverb-vst.so");
    if (! dragonfly.existsAsFile())
        GTEST_SKIP() << "install dragonfly-reverb-vst";

    juce::VSTPluginFormat plain;
    juce::OwnedArray<juce::PluginDescription> expected;
    plain.findAllTypesForFile(expected, dragonfly.getFullPathName());
    ASSERT_EQ(expected.size(), 1);

    pz::plugin::PryxVSTPluginFormat hooked;
    HookLog log;
    log.Attach(hooked);
    juce::OwnedArray<juce::PluginDescription> results;
    hooked.findAllTypesForFile(results, dragonfly.getFullPathName());
    EXPECT_EQ(log.calls, juce::StringArray("start:" + expected[0]->manufacturerName + "|" + expected[0]->name,
                                           "description:" + expected[0]->name));
    EXPECT_EQ(Identifiers(results), Identifiers(expected));
}
#endif
} // namespace
