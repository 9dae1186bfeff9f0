#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zb
{
// Outcome of an engine operation. Success is ok with code 0; the library's failures use code -1.
struct Result
{
    bool ok = true;
    int32_t errorCode = 0;
    std::string message;

    Result() = default;
    Result(bool isOk, int32_t code, std::string&& text) : ok(isOk), errorCode(code), message(std::move(text)) {}
    Result(bool isOk, int32_t code, const std::string& text) : ok(isOk), errorCode(code), message(text) {}
    Result(bool isOk, int32_t code, const char* text) : ok(isOk), errorCode(code), message(text ? text : "") {}

    static Result success() { return Result(true, 0, std::string()); }
    static Result failure(std::string text = {}) { return Result(false, -1, std::move(text)); }
};
} // namespace zb
