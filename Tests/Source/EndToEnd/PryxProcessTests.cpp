// The built program started as real processes: hand-over to a running instance, quitting on
// SIGTERM, and what the next start knows after a killed run.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// Generous: a loaded two-core machine may take a while to start a GUI program.
constexpr auto startTimeout = std::chrono::seconds(90);
constexpr auto exitTimeout = std::chrono::seconds(60);

template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (! done())
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A fresh home with its own settings, data, cache and runtime folders, shared by the processes of one test.
class ProgramHome
{
public:
    ProgramHome()
        : root(juce::File::createTempFile("pryx-e2e"))
    {
        for (const char* sub : { "home", "config", "data", "cache", "runtime" })
            root.getChildFile(sub).createDirectory();
        // A private runtime folder keeps this test's instance apart from any other running copy.
        ::chmod(Path("runtime").c_str(), 0700);
    }
    ~ProgramHome()
    {
        // remove_all also takes the instance socket a killed run leaves behind.
        std::error_code ignored;
        std::filesystem::remove_all(root.getFullPathName().toStdString(), ignored);
    }

    std::vector<std::string> Environment() const
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_", 0) != 0)
                env.push_back(text);
        }
        env.push_back("HOME=" + Path("home"));
        env.push_back("XDG_CONFIG_HOME=" + Path("config"));
        env.push_back("XDG_DATA_HOME=" + Path("data"));
        env.push_back("XDG_CACHE_HOME=" + Path("cache"));
        env.push_back("XDG_RUNTIME_DIR=" + Path("runtime"));
        return env;
    }

    std::string Path(const char* sub) const { return root.getChildFile(sub).getFullPathName().toStdString(); }
    juce::File File(const juce::String& relative) const { return root.getChildFile(relative); }
    juce::File SettingsFile() const { return root.getChildFile("config/Quarlon/Ostra/Ostra.settings"); }
    juce::File LogFile() const { return root.getChildFile("data/Quarlon/Ostra/Logs/Ostra.log"); }

private:
    juce::File root;
};

// One started program; killed at the end of the test if still running.
class Program
{
public:
    Program(const ProgramHome& home, const std::vector<std::string>& arguments, const juce::File& output)
        : outputFile(output)
    {
        const juce::File binary = juce::File(juce::String(std::getenv("PRYX_BIN_DIR"))).getChildFile("Pryx");
        std::vector<std::string> argv { binary.getFullPathName().toStdString() };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto env = home.Environment();

        std::vector<char*> argvPointers, envPointers;
        for (const auto& a : argv)
            argvPointers.push_back(const_cast<char*>(a.c_str()));
        argvPointers.push_back(nullptr);
        for (const auto& e : env)
            envPointers.push_back(const_cast<char*>(e.c_str()));
        envPointers.push_back(nullptr);

        const std::string outputPath = output.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(), envPointers.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Program()
    {
        if (pid > 0 && ! exitStatus)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    bool Started() const { return pid > 0; }

    // The exit status once the process has ended within the time-out.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout)
    {
        WaitFor([this] { return Poll(); }, timeout);
        return exitStatus;
    }

    bool IsRunning() { return ! Poll(); }

    void Signal(int signal) { ::kill(pid, signal); }

    // True once the program has put its own handler on SIGTERM, i.e. it can be asked to quit.
    bool HandlesTerminate() const
    {
        const auto status = juce::File("/proc/" + juce::String(pid) + "/status").loadFileAsString();
        for (const auto& line : juce::StringArray::fromLines(status))
            if (line.startsWith("SigCgt:"))
                return (line.fromFirstOccurrenceOf(":", false, false).trim().getHexValue64() >> (SIGTERM - 1) & 1) != 0;
        return false;
    }

    juce::String Output() const { return outputFile.loadFileAsString(); }

private:
    bool Poll()
    {
        if (exitStatus)
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid)
            return false;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    pid_t pid = -1;
    std::optional<int> exitStatus;
    juce::File outputFile;
};

class PryxProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("PRYX_BIN_DIR");
        if (bin == nullptr || ! juce::File(bin).getChildFile("Pryx").existsAsFile())
            GTEST_SKIP() << "PRYX_BIN_DIR does not name the folder of the built program";
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            GTEST_SKIP() << "no X display";
    }

    // Starts the program and waits until it can be asked to quit.
    std::unique_ptr<Program> StartReady(const char* logName)
    {
        auto program = std::make_unique<Program>(home, std::vector<std::string> {}, home.File(logName));
        EXPECT_TRUE(program->Started());
        EXPECT_TRUE(WaitFor([&] { return program->HandlesTerminate() || ! program->IsRunning(); }, startTimeout))
            << program->Output();
        EXPECT_TRUE(program->IsRunning()) << "exit status " << program->WaitForExit(std::chrono::milliseconds(0)).value_or(-1)
                                          << "\n" << program->Output();
        return program;
    }

    ProgramHome home;
};

TEST_F(PryxProcessTest, ALaterStartHandsItsFileToTheRunningInstanceAndEnds)
{
    auto first = StartReady("first.log");
    const juce::File song = home.File("My Song.ostra");
    ASSERT_TRUE(song.replaceWithText("not a real project"));
    // Not a project: the running instance tries it and says it cannot open it.
    const juce::String expected = "Cannot Open Project: Unable to open the project " + song.getFileName();

    // The running instance opens handed-over files only once its own start-up has completed;
    // until then a hand-over is kept for that start-up, so hand over again until it arrives.
    bool received = false;
    const auto deadline = Clock::now() + startTimeout;
    for (int attempt = 0; ! received && Clock::now() < deadline; ++attempt)
    {
        Program second(home, { "-open", song.getFullPathName().toStdString() },
                       home.File("second" + juce::String(attempt) + ".log"));
        ASSERT_TRUE(second.Started());
        const auto status = second.WaitForExit(exitTimeout);
        ASSERT_TRUE(status.has_value()) << "the second start did not end";
        EXPECT_EQ(*status, 0) << second.Output();
        received = WaitFor([&] { return home.LogFile().loadFileAsString().contains(expected); }, std::chrono::seconds(5));
    }
    EXPECT_TRUE(received) << home.LogFile().loadFileAsString();
    EXPECT_TRUE(first->IsRunning());

    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(exitTimeout), std::optional<int>(0)) << first->Output();
}

TEST_F(PryxProcessTest, ANormalRunPrintsNothingAndKeepsItsDiagnosticsInTheLogFile)
{
    // Ready to quit means the controllers have started, the effect catalog loaded among them.
    auto program = StartReady("run.log");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(exitTimeout), std::optional<int>(0));

    // Standard output and standard error both go to this file.
    EXPECT_EQ(program->Output(), "");
    const auto log = home.LogFile().loadFileAsString();
    EXPECT_TRUE(log.contains("Ostra ")) << log;
    // The built-in effect catalog is complete: loading it leaves no engine notice.
    EXPECT_FALSE(log.contains("AudioEngine:")) << log;
}

// The "NormalExit" record of the settings file; empty when absent.
juce::String StoredNormalExit(const juce::File& settingsFile)
{
    const auto settings = juce::parseXML(settingsFile);
    if (settings == nullptr)
        return "(no settings file)";
    const auto* value = settings->getChildByAttribute("name", "NormalExit");
    return value != nullptr ? value->getStringAttribute("val") : juce::String();
}

TEST_F(PryxProcessTest, TerminateEndsTheProgramCleanlyAndRecordsANormalExit)
{
    auto program = StartReady("run.log");
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(exitTimeout), std::optional<int>(0)) << program->Output();
    EXPECT_EQ(StoredNormalExit(home.SettingsFile()), "1");
}

TEST_F(PryxProcessTest, AfterAKilledRunTheNextStartDoesNotTakeItForANormalExit)
{
    auto clean = StartReady("clean.log");
    clean->Signal(SIGTERM);
    ASSERT_EQ(clean->WaitForExit(exitTimeout), std::optional<int>(0)) << clean->Output();
    ASSERT_EQ(StoredNormalExit(home.SettingsFile()), "1");

    auto killed = StartReady("killed.log");
    killed->Signal(SIGKILL);
    ASSERT_TRUE(killed->WaitForExit(exitTimeout).has_value());
    EXPECT_NE(StoredNormalExit(home.SettingsFile()), "1");
}
} // namespace
