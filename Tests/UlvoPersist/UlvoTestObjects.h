#pragma once

// Small persisted classes and helpers the persistence tests build their fixtures from.
#include "UlvoDocCompatibility.h"
#include "UlvoPersistObject.h"
#include "UlvoPersistTOC.h"

#include <functional>
#include <string>
#include <vector>

namespace UlvoTest
{
using namespace pz::UlvoPersist;

// A persisted class whose constants and fields are given by the test.
class ScriptedObject : public UlvoPersistObject<ScriptedObject>
{
public:
    using PersistFunction = std::function<pz::Result(uint16_t, UlvoPersistDDX&)>;

    ScriptedObject(uint32_t id, uint16_t maxVersion, bool indexed, PersistFunction fn)
        : chunkId(id), max(maxVersion), isIndexed(indexed), persist(std::move(fn))
    {
    }

    uint32_t GetChunkId() override { return chunkId; }
    uint16_t GetMaxVersion() override { return max; }
    bool IsUnindexed() override { return !isIndexed; }
    pz::Result Persist(uint16_t version, UlvoPersistDDX& ddx) override { return persist(version, ddx); }

    std::function<pz::Result(UlvoPersistDDX&)> onBegin, onEnd;
    pz::Result OnPersistBegin(UlvoPersistDDX& ddx) override { return onBegin ? onBegin(ddx) : pz::Result_Success; }
    pz::Result OnPersistEnd(UlvoPersistDDX& ddx) override { return onEnd ? onEnd(ddx) : pz::Result_Success; }

private:
    uint32_t chunkId;
    uint16_t max;
    bool isIndexed;
    PersistFunction persist;
};

// A record that grew a field in version 1: "recd" 0..1 knows `added`; a build knowing 0..0 does not.
class Record : public UlvoPersistObject<Record>
{
public:
    static constexpr const char* PersistClassName = "UlvoTest::Record";

    explicit Record(uint16_t knownMaxVersion = 1, bool indexed = false) : max(knownMaxVersion), isIndexed(indexed) {}

    uint32_t GetChunkId() override { return MakeChunkId("recd"); }
    uint16_t GetMaxVersion() override { return max; }
    bool IsUnindexed() override { return !isIndexed; }
    pz::Result Persist(uint16_t version, UlvoPersistDDX& ddx) override
    {
        switch (version)
        {
            case 0:
                if (auto r = ddx.Xfer(number); r != pz::Result_Success)
                    return r;
                return ddx.Xfer(name);
            case 1:
                return ddx.Xfer(added);
            default:
                return pz::Result_Error;
        }
    }

    int32_t number = 0;
    juce::String name;
    std::string added = "default";

private:
    uint16_t max;
    bool isIndexed;
};

// A document root ("docu", indexed): its compatibility record, a title, a count and the records.
class Document : public UlvoPersistObject<Document>
{
public:
    uint32_t GetChunkId() override { return MakeChunkId("docu"); }
    bool IsUnindexed() override { return false; }
    pz::Result Persist(uint16_t version, UlvoPersistDDX& ddx) override
    {
        if (version != 0)
            return pz::Result_Error;
        if (auto r = ddx.Xfer(compat); r != pz::Result_Success)
            return r;
        if (auto r = ddx.Xfer(title); r != pz::Result_Success)
            return r;
        uint32_t count = static_cast<uint32_t>(records.size());
        if (auto r = ddx.Xfer(count); r != pz::Result_Success)
            return r;
        if (!ddx.IsSaving())
        {
            records.clear();
            // Each child is a chunk of at least 14 bytes, so the count cannot outgrow the stream.
            uint64_t left = 0;
            if (BytesLeft(*ddx.GetStream(), &left) != pz::Result_Success || count > left / 14)
                return pz::Result_Error;
            for (uint32_t i = 0; i < count; ++i)
                records.emplace_back(1, true);
        }
        for (auto& record : records)
            if (auto r = ddx.Xfer(record); r != pz::Result_Success)
                return r;
        return pz::Result_Success;
    }

    UlvoDocCompatibility compat = UlvoDocCompatibility::MakeCurrent("Pryx", "0.1.0");
    juce::String title;
    std::vector<Record> records;
};

inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i > 0)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

inline std::vector<uint8_t> Bytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(data, data + block.getSize());
}

inline void WriteBytes(const juce::File& file, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
    {
        file.deleteFile();
        file.create(); // replaceWithData would remove the file instead
        return;
    }
    file.replaceWithData(bytes.data(), bytes.size());
}

// A fresh folder below the test root, removed with the fixture.
inline juce::File MakeTestFolder(const juce::String& name)
{
    const auto* root = std::getenv("PRYX_TEST_ROOT");
    const juce::File base = root != nullptr ? juce::File(root) : juce::File::getSpecialLocation(juce::File::tempDirectory);
    auto folder = base.getNonexistentChildFile(name, "", false);
    folder.createDirectory();
    return folder;
}
} // namespace UlvoTest
