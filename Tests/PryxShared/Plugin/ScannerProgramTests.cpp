#include "ScanTestSupport.h"

#include "PryxShared/Platform/WorkerLink.h"
#include "PryxShared/Plugin/PryxVSTPluginFormat.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
using pryx_test::ChildProcesses;
using pryx_test::RecordingScanner;

juce::File ScannerProgram() { return pryx_test::ProgramFolder().getChildFile("PryxPluginScan"); }
juce::File TestPlugin(const char* name) { return juce::File(PRYX_TEST_PLUGIN_DIR).getChildFile(name); }

// Runs the scanner by hand and returns what it printed.
juce::String RunScannerCommandLine(const juce::StringArray& arguments)
{
    juce::StringArray command { ScannerProgram().getFullPathName() };
    command.addArray(arguments);
    juce::ChildProcess process;
    if (! process.start(command, juce::ChildProcess::wantStdOut))
        return "<not started>";
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return output;
}

TEST(ScannerCommandLine, PrintsTheMessagesOfOneScan)
{
    const auto gain = TestPlugin("PryxTestGain.vst3");
    ASSERT_TRUE(gain.isDirectory());

    for (const char* formatName : { "VST3", "vst3" })
    {
        const auto lines = juce::StringArray::fromLines(RunScannerCommandLine({ gain.getFullPathName(), formatName }));
        ASSERT_EQ(lines.size(), 5) << lines.joinIntoString("\n");
        EXPECT_EQ(lines[0], "--*SCANNING*--Pryx Tests");
        EXPECT_EQ(lines[1], "PryxTestGain");
        ASSERT_TRUE(lines[2].startsWith("--*XML*--<PLUGIN ")) << lines[2];
        EXPECT_TRUE(lines[2].endsWith("/>"));
        const auto xml = juce::parseXML(lines[2].fromFirstOccurrenceOf("--*XML*--", false, false));
        juce::PluginDescription description;
        ASSERT_TRUE(xml != nullptr && description.loadFromXml(*xml));
        EXPECT_EQ(description.name, "PryxTestGain");
        EXPECT_EQ(description.pluginFormatName, "VST3");
        EXPECT_EQ(description.manufacturerName, "Pryx Tests");
        EXPECT_NE(description.uniqueId, 0);
        EXPECT_EQ(lines[3], "--*END*--");
        EXPECT_EQ(lines[4], "");
    }
}

TEST(ScannerCommandLine, AnswersForWhatItCannotScan)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* output;
    };
    const Case cases[] = {
        { { "/nowhere/x.so", "AU" }, "--*DBG*--\nNo new plugin types added\n--*END*--\n" },
        { { "/nowhere/x.so", "VST" }, "--*DBG*--\nNo new plugin types added\n--*END*--\n" },
        { { "/nowhere/x.so" }, "" },
        { {}, "" },
        { { "", "", "/nowhere/x.so" }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunScannerCommandLine(c.arguments), c.output) << c.arguments.joinIntoString(" ");
}

TEST(ScannerCommandLine, PathWithBlanksArrivesAsOneToken)
{
    const auto folder = juce::File::createTempFile("scan");
    const auto copy = folder.getChildFile("with blanks in it").getChildFile("PryxTestGain.vst3");
    ASSERT_TRUE(copy.getParentDirectory().createDirectory());
    ASSERT_TRUE(TestPlugin("PryxTestGain.vst3").copyDirectoryTo(copy));
    const auto output = RunScannerCommandLine({ copy.getFullPathName(), "VST3", "ignored-third" });
    EXPECT_TRUE(output.startsWith("--*SCANNING*--Pryx Tests\nPryxTestGain\n--*XML*--<PLUGIN")) << output;
    EXPECT_TRUE(output.contains(copy.getChildFile("Contents").getParentDirectory().getFullPathName())) << output;
    folder.deleteRecursively();
}

TEST(ScannerCommandLine, CrashReportIsPrintedBeforeTheProcessEnds)
{
    const auto output = RunScannerCommandLine({ TestPlugin("PryxTestCrash.vst3").getFullPathName(), "VST3" });
    EXPECT_EQ(output, "--*DBG*--Exception scanning: \nRuntime Error: 3221225477\n");
}

class ScannerIsolation : public testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(ChildProcesses().empty()) << "a scanner process was left behind"; }

    static std::unique_ptr<juce::AudioPluginFormat> Format(const juce::String& name)
    {
#if JUCE_PLUGINHOST_VST
        if (name == "VST")
            return std::make_unique<pz::plugin::PryxVSTPluginFormat>();
#endif
        return std::make_unique<pz::plugin::PryxVST3PluginFormat>();
    }
};

TEST_F(ScannerIsolation, GoodPluginIsDescribedAndFaultyOnesFailWithoutHarm)
{
    struct Case
    {
        const char* file;
        const char* format;
        bool described;
        bool timesOut;
    };
    const Case cases[] = {
        { "PryxTestGain.vst3", "VST3", true, false },
        { "PryxTestSine.vst3", "VST3", true, false },
        { "PryxTestCrash.vst3", "VST3", false, false },
        { "PryxTestHang.vst3", "VST3", false, true },
#if JUCE_PLUGINHOST_VST
        { "PryxTestCrashVst.so", "VST", false, false },
        { "PryxTestHangVst.so", "VST", false, true },
#endif
    };
    for (const auto& c : cases)
    {
        const auto file = TestPlugin(c.file);
        ASSERT_TRUE(file.exists()) << c.file;
        auto format = Format(c.format);
        RecordingScanner scanner(ScannerProgram(), *format, file.getFullPathName(), nullptr);
        // Only the hanging plug-ins should meet the short limit, even on a busy machine.
        scanner.SetTimeoutSeconds(c.timesOut ? 2 : 60);
        scanner.RunOnOwnThread();

        EXPECT_EQ(scanner.HasTimedOut(), c.timesOut) << c.file;
        if (c.described)
        {
            ASSERT_EQ(scanner.descriptions.size(), 1u) << c.file;
            EXPECT_EQ(scanner.descriptions[0].fileOrIdentifier, file.getFullPathName());
            EXPECT_FALSE(scanner.log.contains("failed:" + file.getFullPathName() + "|" + c.format));
        }
        else
        {
            EXPECT_TRUE(scanner.descriptions.empty()) << c.file;
            EXPECT_EQ(scanner.log.strings.getLast(), "failed:" + file.getFullPathName() + "|" + c.format);
        }
        EXPECT_TRUE(ChildProcesses().empty()) << c.file;
    }
}

// Third-party plug-ins from Debian packages; a package that is not installed is skipped.
TEST_F(ScannerIsolation, InstalledThirdPartyPluginsAreDescribed)
{
    struct Case
    {
        const char* file;
        const char* format;
        const char* package;
    };
    const Case cases[] = {
        { "/usr/lib/vst3/ZamComp.vst3", "VST3", "zam-plugins" },
        { "/usr/lib/vst3/ZamVerb.vst3", "VST3", "zam-plugins" },
#if JUCE_PLUGINHOST_VST
        { "/usr/lib/vst/ZamComp-vst.so", "VST", "zam-plugins" },
        { "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "VST", "dragonfly-reverb-vst" },
        { "/usr/lib/vst/lsp-plugins/comp-delay-mono.so", "VST", "lsp-plugins-vst" },
#endif
    };
    int scanned = 0;
    for (const auto& c : cases)
    {
        const juce::File file(c.file);
        if (! file.exists())
        {
            std::cout << "[ SKIPPED  ] " << c.file << " (install " << c.package << ")\n";
            continue;
        }
        ++scanned;
        auto format = Format(c.format);
        RecordingScanner scanner(ScannerProgram(), *format, file.getFullPathName(), nullptr);
        scanner.SetTimeoutSeconds(60);
        scanner.RunOnOwnThread();
        ASSERT_FALSE(scanner.descriptions.empty()) << c.file << "\n" << scanner.log.joinIntoString("\n")
                                                   << scanner.debug.joinIntoString("\n");
        for (const auto& d : scanner.descriptions)
        {
            EXPECT_EQ(d.pluginFormatName, c.format) << c.file;
            EXPECT_TRUE(d.name.isNotEmpty()) << c.file;
        }
        EXPECT_FALSE(scanner.log.strings.getLast().startsWith("failed:")) << c.file;
    }
    if (scanned == 0)
        GTEST_SKIP() << "no third-party plug-ins installed";
}

TEST_F(ScannerIsolation, ScannerStuckInAPluginQuitsOnceTheLinkIsGone)
{
    namespace Protocol = pz::plugin::ScanProtocol;
    auto link = pz::Platform::WorkerLink::Launch(ScannerProgram(), Protocol::workerId, Protocol::pingTimeoutMs, {});
    ASSERT_NE(link, nullptr);
    link->Send(Protocol::ToMessage(Protocol::pathTag + TestPlugin("PryxTestHang.vst3").getFullPathName()));
    link->Send(Protocol::ToMessage(juce::String(Protocol::formatTag) + "VST3"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // No signal from us: the scanner has to notice the closed link and go by itself.
    link->Disconnect();
    bool ended = false;
    for (int i = 0; i < 300 && ! ended; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = link->HasEnded();
    }
    EXPECT_TRUE(ended);
    link->End();
}

TEST_F(ScannerIsolation, ScannerDiesWithTheProgramThatStartedIt)
{
    // A shell stands in for a main program that dies: it starts the scanner on the hanging plug-in,
    // says its own and the scanner's process ids and waits; killing the shell must take the scanner with it.
    const auto command = "\"" + ScannerProgram().getFullPathName() + "\" \""
                         + TestPlugin("PryxTestHang.vst3").getFullPathName() + "\" VST3 >/dev/null & echo $$ $!; wait";
    juce::ChildProcess shell;
    ASSERT_TRUE(shell.start(juce::StringArray { "/bin/sh", "-c", command }, juce::ChildProcess::wantStdOut));
    juce::String output;
    // One byte at a time: a larger read waits for bytes the shell never writes.
    char byte = 0;
    while (! output.containsChar('\n') && shell.readProcessOutput(&byte, 1) == 1)
        output += juce::String::charToString(byte);
    const auto pids = juce::StringArray::fromTokens(output.trim(), false);
    ASSERT_EQ(pids.size(), 2) << output;
    const int shellPid = pids[0].getIntValue();
    const int scannerPid = pids[1].getIntValue();
    ASSERT_GT(scannerPid, 0) << output;
    const auto procEntry = juce::File("/proc").getChildFile(juce::String(scannerPid));
    // Let the scanner reach the plug-in's endless constructor before its parent goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(procEntry.exists());

    ASSERT_GT(shellPid, 0);
    ::kill(shellPid, SIGKILL);
    shell.waitForProcessToFinish(5000);
    bool gone = false;
    for (int i = 0; i < 100 && ! gone; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gone = ! procEntry.exists();
    }
    EXPECT_TRUE(gone) << "scanner " << scannerPid << " outlived its parent";
    if (! gone)
        ::kill(scannerPid, SIGKILL);
}

TEST_F(ScannerIsolation, CrashReportReachesTheMainProgramAsOneWholeMessage)
{
    namespace Protocol = pz::plugin::ScanProtocol;
    struct Case
    {
        const char* file;
        const char* format;
    };
    const Case cases[] = {
        { "PryxTestCrash.vst3", "VST3" },
#if JUCE_PLUGINHOST_VST
        { "PryxTestCrashVst.so", "VST" },
#endif
    };
    for (const auto& c : cases)
    {
        std::mutex lock;
        juce::StringArray received;
        std::atomic<bool> lost { false };
        pz::Platform::WorkerLink::Callbacks callbacks;
        callbacks.onMessage = [&](const juce::MemoryBlock& block) {
            std::lock_guard<std::mutex> guard(lock);
            received.add(Protocol::FromMessage(block));
        };
        callbacks.onConnectionLost = [&] { lost = true; };
        auto link = pz::Platform::WorkerLink::Launch(ScannerProgram(), Protocol::workerId, Protocol::pingTimeoutMs,
                                                     callbacks);
        ASSERT_NE(link, nullptr);
        link->Send(Protocol::ToMessage(Protocol::pathTag + TestPlugin(c.file).getFullPathName()));
        link->Send(Protocol::ToMessage(Protocol::formatTag + juce::String(c.format)));
        for (int i = 0; i < 300 && ! lost; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(lost) << c.file;
        link->End();

        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(received, juce::StringArray("--*DBG*--Exception scanning: \nRuntime Error: 3221225477")) << c.file;
    }
}
} // namespace
