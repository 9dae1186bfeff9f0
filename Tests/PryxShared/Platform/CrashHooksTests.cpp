#include "PryxShared/Platform/CrashHooks.h"
#include "../TestFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>

using namespace pz::Platform;

TEST(CrashHooks, SignalsMapToNativeCodes)
{
    struct Case { int signal; uint64_t code; };
    const Case cases[] = {
        { SIGSEGV, NativeCode::AccessViolation },    { SIGBUS, NativeCode::AccessViolation },
        { SIGILL, NativeCode::IllegalInstruction },  { SIGFPE, NativeCode::IntegerDivideByZero },
        { SIGABRT, static_cast<uint64_t>(SIGABRT) }, { SIGSYS, static_cast<uint64_t>(SIGSYS) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeCodeForSignal(c.signal), c.code) << "signal " << c.signal;
}

TEST(CrashHooks, HandlerArgumentIsASignalNumberOrAnInfoRecord)
{
    NativeErrorInfo out;
    EXPECT_FALSE(ReadCrashHandlerArgument(nullptr, out));

    ASSERT_TRUE(ReadCrashHandlerArgument(reinterpret_cast<const void*>(intptr_t { SIGBUS }), out));
    EXPECT_EQ(out.signalNumber, SIGBUS);
    EXPECT_EQ(out.code, NativeCode::AccessViolation);

    NativeErrorInfo hang;
    hang.code = NativeCode::ApplicationHang;
    hang.address = &hang;
    ASSERT_TRUE(ReadCrashHandlerArgument(&hang, out));
    EXPECT_EQ(out.code, NativeCode::ApplicationHang);
    EXPECT_EQ(out.signalNumber, 0);
    EXPECT_EQ(out.address, &hang);
}

TEST(CrashHooks, OnlyACleanExitWithZeroFromThePromptIsAYes)
{
    const juce::File root = pryx_test::TestRoot();
    const auto args = root.getChildFile("prompt-args.txt");

    struct Case { const char* name; const char* body; bool yes; };
    const Case cases[] = {
        { "yes", "exit 0", true },
        { "no", "exit 1", false },
        { "killed", "kill -9 $$", false },
        { "crashed", "kill -SEGV $$", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        args.deleteFile();
        auto script = root.getChildFile(juce::String("prompt-") + c.name + ".sh");
        script.replaceWithText("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > '" + args.getFullPathName() + "'\n" + c.body + "\n", false, false, "\n");
        script.setExecutePermission(true);
        EXPECT_EQ(AskYesNoOutOfProcess(script.getFullPathName().toStdString(), "Title", "Line one\nLine two"), c.yes);
        EXPECT_EQ(args.loadFileAsString(), "Title|Line one\nLine two");
    }

    EXPECT_FALSE(AskYesNoOutOfProcess(root.getChildFile("no-such-helper").getFullPathName().toStdString(), "T", "P"));
}
