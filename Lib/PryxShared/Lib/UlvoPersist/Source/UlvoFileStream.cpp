#include "UlvoFileStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pz::UlvoPersist
{
namespace
{
// Chunk sizes are patched at the chunk's start once its body is written; keeping recent writes in
// memory lets most of those patches land without a seek in the file.
constexpr size_t PendingCapacity = 256 * 1024;
} // namespace

UlvoFileStream::~UlvoFileStream()
{
    Close();
}

Result UlvoFileStream::Open(const juce::File& path, int32_t mode)
{
    Close();
    std::ios::openmode flags = std::ios::binary;
    switch (mode)
    {
        case OpenRead: flags |= std::ios::in; break;
        case OpenWrite: flags |= std::ios::out; break;
        case OpenReadWrite: flags |= std::ios::in | std::ios::out; break;
        default: return Result_Param;
    }
    const auto name = path.getFullPathName().toStdString();
    {
        std::ifstream probe(name, std::ios::binary);
        if (!probe.is_open() && mode != OpenRead)
            flags |= std::ios::trunc;
    }
    file.open(name, flags);
    openMode = mode;
    return FinishOpen();
}

Result UlvoFileStream::OpenTruncated(const juce::File& path)
{
    Close();
    file.open(path.getFullPathName().toStdString(), std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    openMode = OpenReadWrite;
    return FinishOpen();
}

Result UlvoFileStream::FinishOpen()
{
    position = filePosition = length = 0;
    pending.clear();
    pendingStart = 0;
    ioFailed = false;
    if (file.is_open() && !file.fail())
    {
        file.seekg(0, std::ios::end);
        const auto end = file.tellg();
        file.seekg(0, std::ios::beg);
        if (end >= 0 && !file.fail())
        {
            length = static_cast<uint64_t>(end);
            return Result_Success;
        }
    }
    file.close();
    file.clear();
    openMode = 0;
    return Result_Error;
}

Result UlvoFileStream::Close()
{
    if (!file.is_open())
        return Result_Success;
    const bool flushed = FlushPending() == Result_Success;
    file.close();
    const bool failed = file.fail() || !flushed || ioFailed;
    file.clear();
    openMode = 0;
    pending.clear();
    return failed ? Result_Error : Result_Success;
}

Result UlvoFileStream::MoveFileTo(uint64_t offset)
{
    if (filePosition == offset)
        return Result_Success;
    file.clear(file.rdstate() & ~std::ios::eofbit);
    file.seekg(static_cast<std::streamoff>(offset));
    if (file.fail())
    {
        file.clear();
        return Result_Error;
    }
    filePosition = offset;
    return Result_Success;
}

Result UlvoFileStream::FlushPending()
{
    if (pending.empty())
        return Result_Success;
    Result r = MoveFileTo(pendingStart);
    if (r == Result_Success)
    {
        file.write(reinterpret_cast<const char*>(pending.data()), static_cast<std::streamsize>(pending.size()));
        if (file.fail())
        {
            file.clear();
            r = Result_Error;
        }
        else
            filePosition = pendingStart + pending.size();
    }
    pending.clear();
    if (r != Result_Success)
        ioFailed = true; // reported by this call and again by Close
    return r;
}

Result UlvoFileStream::Read(void* destination, uint64_t count)
{
    if (!file.is_open() || destination == nullptr || ioFailed)
        return Result_Error;
    if (count == 0)
        return Result_Success;
    if (count > static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max()) || count > length
        || position > length - count)
        return Result_Error;
    if (FlushPending() != Result_Success || MoveFileTo(position) != Result_Success)
        return Result_Error;
    file.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
    if (!file.good())
    {
        // A short read leaves the position where it was, and the stream usable.
        file.clear();
        filePosition = std::numeric_limits<uint64_t>::max();
        return Result_Error;
    }
    position += count;
    filePosition = position;
    return Result_Success;
}

Result UlvoFileStream::Write(const void* source, uint64_t count)
{
    if (!file.is_open() || source == nullptr || openMode == OpenRead || ioFailed)
        return Result_Error;
    if (count == 0)
        return Result_Success;
    if (count > static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max()))
        return Result_Error;

    const uint64_t pendingEnd = pendingStart + pending.size();
    const bool inWindow = !pending.empty() && position >= pendingStart && position <= pendingEnd
                       && position + count - pendingStart <= PendingCapacity;
    if (!inWindow)
    {
        if (FlushPending() != Result_Success)
            return Result_Error;
        if (count >= PendingCapacity)
        {
            if (MoveFileTo(position) != Result_Success)
                return Result_Error;
            file.write(static_cast<const char*>(source), static_cast<std::streamsize>(count));
            if (file.fail())
            {
                file.clear();
                ioFailed = true;
                return Result_Error;
            }
            filePosition = position + count;
            position += count;
            length = std::max(length, position);
            return Result_Success;
        }
        pendingStart = position;
    }
    const size_t at = static_cast<size_t>(position - pendingStart);
    if (at + count > pending.size())
        pending.resize(at + static_cast<size_t>(count));
    std::memcpy(pending.data() + at, source, static_cast<size_t>(count));
    position += count;
    length = std::max(length, position);
    return Result_Success;
}

Result UlvoFileStream::Seek(uint64_t newPosition)
{
    if (!file.is_open() || newPosition > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return Result_Error;
    // The file itself moves at the next read or write.
    position = newPosition;
    return Result_Success;
}

Result UlvoFileStream::Tell(uint64_t* out)
{
    if (out == nullptr || !file.is_open())
        return Result_Error;
    *out = position;
    return Result_Success;
}

Result UlvoFileStream::Size(uint64_t* size)
{
    if (size == nullptr || !file.is_open())
        return Result_Error;
    *size = length;
    return Result_Success;
}
} // namespace pz::UlvoPersist
