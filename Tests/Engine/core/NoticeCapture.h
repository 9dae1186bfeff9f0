#pragma once

#include "core/Notice.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zbtest
{
// Collects the engine's texts while it lives, in place of the handler installed before.
class NoticeCapture
{
public:
    struct Text
    {
        zb::NoticeKind kind;
        std::string text;
    };

    NoticeCapture()
    {
        take();
        previous = zb::setNoticeHandler(&record);
    }
    ~NoticeCapture() { zb::setNoticeHandler(previous); }
    NoticeCapture(const NoticeCapture&) = delete;
    NoticeCapture& operator=(const NoticeCapture&) = delete;

    // The texts received so far, oldest first; the list is emptied.
    std::vector<Text> take()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return std::exchange(texts(), {});
    }

    zb::NoticeHandler previousHandler() const { return previous; }

    static void record(zb::NoticeKind kind, const char* text)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        texts().push_back({ kind, text });
    }

private:
    static std::vector<Text>& texts()
    {
        static std::vector<Text> all;
        return all;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    zb::NoticeHandler previous = nullptr;
};
} // namespace zbtest
