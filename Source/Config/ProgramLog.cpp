#include "Config/ProgramLog.h"

#include "Config/IAppConfig.h"
#include "PryxShared/Platform/JackMessages.h"
#include "PryxShared/Utils/Log.h"

#include <array>
#include <atomic>
#include <cstring>

namespace pryx::ProgramLog
{
namespace
{
// The start trims the file to its newest part.
constexpr juce::int64 kMaxLogBytesAtStart = 1024 * 1024;

void WriteNow(pz::Error::LogLevel level, const char* text) noexcept
{
    try
    {
        pz::Error::LogText(level, text != nullptr ? text : "");
    }
    catch (...)
    {
        // A text that cannot be logged is lost; its writer carries on.
    }
}

// Texts written on other threads wait here for the message thread: the writer may be an audio thread,
// which never touches a file nor waits for a lock. Fixed slots claimed through one counter; a text that
// finds its slot still waiting is dropped and counted.
class PendingTexts final : private juce::Timer
{
public:
    static constexpr size_t kSlots = 64;
    static constexpr size_t kTextBytes = 1024;

    void Push(pz::Error::LogLevel level, const char* text) noexcept
    {
        auto& slot = slots[claimed.fetch_add(1, std::memory_order_relaxed) % kSlots];
        int expected = kEmpty;
        if (! slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire))
        {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        slot.level = level;
        const size_t length = std::min(std::strlen(text), kTextBytes - 1);
        std::memcpy(slot.text.data(), text, length);
        slot.text[length] = '\0';
        slot.state.store(kFull, std::memory_order_release);
    }

    // Message thread only.
    void Start() { startTimer(200); }
    void Stop()
    {
        stopTimer();
        Drain();
    }

    void Drain() noexcept
    {
        for (size_t i = 0; i < kSlots; ++i)
        {
            auto& slot = slots[(next + i) % kSlots];
            if (slot.state.load(std::memory_order_acquire) != kFull)
                continue;
            WriteNow(slot.level, slot.text.data());
            slot.state.store(kEmpty, std::memory_order_release);
        }
        next = claimed.load(std::memory_order_relaxed) % kSlots;
        if (const auto lost = dropped.exchange(0, std::memory_order_relaxed); lost > 0)
            WriteNow(pz::Error::LogLevel::Warning,
                     ("Log: " + std::to_string(lost) + " texts written off the message thread were dropped").c_str());
    }

private:
    static constexpr int kEmpty = 0, kWriting = 1, kFull = 2;

    struct Slot
    {
        std::atomic<int> state { kEmpty };
        pz::Error::LogLevel level = pz::Error::LogLevel::Debug;
        std::array<char, kTextBytes> text {};
    };

    void timerCallback() override { Drain(); }

    std::array<Slot, kSlots> slots;
    std::atomic<size_t> claimed { 0 };
    std::atomic<size_t> dropped { 0 };
    size_t next = 0;
};

// Never destroyed: a text may still arrive from another thread while the process ends.
PendingTexts& Pending()
{
    static auto* const pending = new PendingTexts();
    return *pending;
}

void WriteDropping(pz::Error::LogLevel level, const char* text) noexcept
{
    if (text == nullptr)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
        WriteNow(level, text);
    else
        Pending().Push(level, text);
}
// The program's log file. JUCE's file logger also echoes every line to the console in debug
// builds; the program's log stays in its file in every build.
class ProgramFileLogger final : public juce::Logger
{
public:
    ProgramFileLogger(const juce::File& logFile, const juce::String& welcome, juce::int64 maxBytesAtStart) : file(logFile)
    {
        if (maxBytesAtStart >= 0)
            juce::FileLogger::trimFileSize(file, maxBytesAtStart);
        if (! file.exists())
            file.create(); // makes the parent folders
        juce::String banner;
        banner << juce::newLine << "**********************************************************" << juce::newLine << welcome
               << juce::newLine << "Log started: " << juce::Time::getCurrentTime().toString(true, true) << juce::newLine;
        logMessage(banner);
    }

    const juce::File& getLogFile() const noexcept { return file; }

    void logMessage(const juce::String& message) override
    {
        const juce::ScopedLock sl(lock);
        juce::FileOutputStream out(file, 256);
        out << message << juce::newLine;
    }

private:
    const juce::File file;
    juce::CriticalSection lock;
};
} // namespace

bool Start(IAppConfig& config, const juce::String& welcome)
{
    zb::setNoticeHandler(&WriteEngineText);
    pz::Platform::JackMessages::Redirect(&WriteJackText);
    Pending().Start();

    if (! config.GetEnableDebugLogging())
        return false;
    const auto path = juce::String::fromUTF8(config.GetLogFilePath().c_str());
    if (! juce::File::isAbsolutePath(path))
        return false;

    auto logger = std::make_unique<ProgramFileLogger>(juce::File(path), welcome, kMaxLogBytesAtStart);
    if (! logger->getLogFile().existsAsFile())
        return false;

    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(logger.release());
    delete previous;
    return true;
}

void Stop()
{
    if (zb::getNoticeHandler() == &WriteEngineText)
        zb::setNoticeHandler(nullptr);
    pz::Platform::JackMessages::Redirect(nullptr);
    Pending().Stop();
}

void WriteWaitingTexts()
{
    Pending().Drain();
}

void WriteEngineText(zb::NoticeKind kind, const char* text) noexcept
{
    WriteDropping(kind == zb::NoticeKind::errorReport     ? pz::Error::LogLevel::Error
                  : kind == zb::NoticeKind::warningReport ? pz::Error::LogLevel::Warning
                                                          : pz::Error::LogLevel::Debug,
                  text);
}

void WriteJackText(const char* text) noexcept
{
    try
    {
        WriteDropping(pz::Error::LogLevel::Debug, ("JACK: " + std::string(text != nullptr ? text : "")).c_str());
    }
    catch (...)
    {
        // Out of memory for the line: it is lost.
    }
}
} // namespace pryx::ProgramLog
