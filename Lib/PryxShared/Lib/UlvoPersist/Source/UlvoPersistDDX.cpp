#include "UlvoPersistDDX.h"

#include "UlvoPersistLog.h"
#include "UlvoPersistObject.h"

#include <cstring>
#include <limits>

namespace pz::UlvoPersist
{
namespace
{
constexpr const char* SourcePath = "Lib/PryxShared/Lib/UlvoPersist/Source/UlvoPersistDDX";
constexpr const char* XferName = "pz::UlvoPersist::UlvoPersistDDX::Xfer";
} // namespace

UlvoPersistDDX::UlvoPersistDDX(IBasicStream* s, bool isSaving, bool clear)
    : stream(s), saving(isSaving), clearModified(clear)
{
}

UlvoPersistDDX::UlvoPersistDDX(UlvoNullWriteStream* counting, bool isSaving, bool clear)
    : stream(counting), countingStream(counting), saving(isSaving), clearModified(clear)
{
}

UlvoPersistDDX::~UlvoPersistDDX()
{
    stream = nullptr;
    countingStream = nullptr;
}

Result UlvoPersistDDX::XferBytes(void* data, uint64_t byteCount)
{
    if (stream == nullptr)
        return Result_Error;
    return saving ? stream->Append(data, byteCount) : stream->Read(data, byteCount);
}

// Fixed-width fields go through a local buffer so a failed read leaves the field as it was.
#define ULVO_XFER_FIXED(Type)                                   \
    Result UlvoPersistDDX::Xfer(Type& value)                    \
    {                                                           \
        Type buffer = value;                                    \
        const Result r = XferBytes(&buffer, sizeof buffer);     \
        if (r == Result_Success && !saving)                     \
            value = buffer;                                     \
        return r;                                               \
    }

ULVO_XFER_FIXED(uint8_t)
ULVO_XFER_FIXED(int8_t)
ULVO_XFER_FIXED(int16_t)
ULVO_XFER_FIXED(uint16_t)
ULVO_XFER_FIXED(int32_t)
ULVO_XFER_FIXED(uint32_t)
ULVO_XFER_FIXED(float)
ULVO_XFER_FIXED(double)
ULVO_XFER_FIXED(int64_t)
ULVO_XFER_FIXED(uint64_t)
#undef ULVO_XFER_FIXED

Result UlvoPersistDDX::Xfer(bool& value)
{
    uint8_t byte = value ? 1 : 0;
    const Result r = XferBytes(&byte, 1);
    if (r == Result_Success && !saving)
        value = byte != 0;
    return r;
}

Result UlvoPersistDDX::Xfer(uint64_t byteCount, void* data)
{
    if (stream == nullptr)
        return Result_Error;
    if (data == nullptr)
        return byteCount == 0 ? Result_Success : Result_Param;
    return XferBytes(data, byteCount);
}

Result UlvoPersistDDX::LoadByteString(std::string& out)
{
    uint32_t length = 0;
    ULVO_RETURN_IF_FAILED(XferBytes(&length, sizeof length), SourcePath, XferName);
    if (length == 0)
    {
        out.clear();
        return Result_Success;
    }
    // The text and its terminator must be there before anything is allocated for them.
    uint64_t left = 0;
    ULVO_RETURN_IF_FAILED(BytesLeft(*stream, &left), SourcePath, XferName);
    if (length > left)
    {
        pz::Error::LogResult(Result_Error, SourcePath, XferName, __LINE__);
        return Result_Error;
    }
    std::string text(length - 1, '\0');
    ULVO_RETURN_IF_FAILED(XferBytes(text.data(), text.size()), SourcePath, XferName);
    uint8_t terminator = 0;
    ULVO_RETURN_IF_FAILED(XferBytes(&terminator, 1), SourcePath, XferName);
    out = std::move(text);
    return Result_Success;
}

Result UlvoPersistDDX::Xfer(std::string& text)
{
    if (stream == nullptr)
        return Result_Error;
    if (!saving)
        return LoadByteString(text);

    if (text.size() >= UINT32_MAX)
    {
        pz::Error::LogResult(Result_Param, SourcePath, XferName, __LINE__);
        return Result_Param;
    }
    uint32_t length = text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1);
    ULVO_RETURN_IF_FAILED(XferBytes(&length, sizeof length), SourcePath, XferName);
    if (length == 0)
        return Result_Success;
    ULVO_RETURN_IF_FAILED(stream->Append(text.data(), text.size()), SourcePath, XferName);
    const uint8_t terminator = 0;
    ULVO_RETURN_IF_FAILED(stream->Append(&terminator, 1), SourcePath, XferName);
    return Result_Success;
}

Result UlvoPersistDDX::Xfer(juce::String& text)
{
    if (stream == nullptr)
        return Result_Error;
    if (saving)
    {
        // Written straight from the string's own UTF-8, in the byte-string form.
        const size_t size = text.getNumBytesAsUTF8();
        if (size >= UINT32_MAX)
        {
            pz::Error::LogResult(Result_Param, SourcePath, XferName, __LINE__);
            return Result_Param;
        }
        uint32_t length = size == 0 ? 0 : static_cast<uint32_t>(size + 1);
        ULVO_RETURN_IF_FAILED(XferBytes(&length, sizeof length), SourcePath, XferName);
        // The text and the terminator juce::String keeps after it, in one write.
        if (length != 0)
            ULVO_RETURN_IF_FAILED(stream->Append(text.toRawUTF8(), length), SourcePath, XferName);
        return Result_Success;
    }
    std::string utf8;
    ULVO_RETURN_IF_FAILED(LoadByteString(utf8), SourcePath, XferName);
    // juce::String holds no NUL, so a text with one could not be kept whole.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max()) || utf8.find('\0') != std::string::npos
        || !juce::CharPointer_UTF8::isValidString(utf8.data(), static_cast<int>(utf8.size())))
    {
        pz::Error::LogResult(Result_BadRead, SourcePath, XferName, __LINE__);
        return Result_BadRead;
    }
    text = juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
    return Result_Success;
}

Result UlvoPersistDDX::Xfer(UlvoPersistStream* child)
{
    if (stream == nullptr)
        return Result_Error;
    if (child == nullptr)
        return Result_Param;
    auto* hooks = child->GetPersistHooks();
    if (hooks != nullptr)
        ULVO_RETURN_IF_FAILED(hooks->OnPersistBegin(*this), SourcePath, XferName);
    if (saving)
        ULVO_RETURN_IF_FAILED(child->SaveObject(stream, clearModified), SourcePath, XferName);
    else
        ULVO_RETURN_IF_FAILED(child->Load(stream), SourcePath, XferName);
    if (hooks != nullptr)
        ULVO_RETURN_IF_FAILED(hooks->OnPersistEnd(*this), SourcePath, XferName);
    return Result_Success;
}
} // namespace pz::UlvoPersist
