#pragma once

#include "UlvoBasicStream.h"

#include <juce_core/juce_core.h>

#include <fstream>
#include <vector>

namespace pz::UlvoPersist
{
class IFileStream
{
public:
    virtual ~IFileStream() = default;

    enum OpenMode : int32_t
    {
        OpenRead = 1,
        OpenWrite = 2,
        OpenReadWrite = 3,
    };

    virtual Result Open(const juce::File& file, int32_t mode) = 0;
    virtual Result Close() = 0;
};

// A binary file stream. A missing file is created by the write modes; an existing file opened for
// read and write is not truncated, so a shorter content leaves the old tail behind it.
// Recent writes are held in memory until a read, a write outside that window, or Close hands them
// to the file; a failure there fails that call and Close, and the stream stays failed.
class UlvoFileStream : public IBasicStream, public IFileStream
{
public:
    UlvoFileStream() = default;
    UlvoFileStream(const juce::File& file, int32_t mode) { Open(file, mode); }
    ~UlvoFileStream() override;

    UlvoFileStream(const UlvoFileStream&) = delete;
    UlvoFileStream& operator=(const UlvoFileStream&) = delete;

    Result Open(const juce::File& file, int32_t mode) override;
    Result Close() override;

    Result Read(void* destination, uint64_t count) override;
    Result Write(const void* source, uint64_t count) override;
    Result Seek(uint64_t position) override;
    Result Tell(uint64_t* position) override;
    Result Size(uint64_t* size) override;

    bool IsOpen() const { return file.is_open(); }

protected:
    // Opens with truncation whether or not the file exists (a fresh temporary file).
    Result OpenTruncated(const juce::File& file);

private:
    Result FinishOpen();
    Result FlushPending();
    Result MoveFileTo(uint64_t offset);

    std::fstream file;
    int32_t openMode = 0;
    // The stream is the file's only user while open: its position and length are kept here
    // rather than asked of the file on every call.
    uint64_t position = 0;
    uint64_t length = 0;
    uint64_t filePosition = 0;
    // Recent writes not yet handed to the file: bytes from pendingStart on.
    std::vector<uint8_t> pending;
    uint64_t pendingStart = 0;
    bool ioFailed = false;
};
} // namespace pz::UlvoPersist
