#include "Engine/Source/ProcessorFactory.h"

#include "Engine/Source/DSPProcessor.h"
#include "Engine/Source/EffectRack.h"
#include "Engine/Source/InstrumentRack.h"
#include "Engine/Source/NativeDSPProcessor.h"
#include "Engine/Source/PluginProcessor.h"
#include "Engine/Source/ProcessorChain.h"
#include "UlvoPersistDDX.h"
#include "UlvoPersistStream.h"

namespace pryx::ProcessorFactory
{
namespace
{
struct HeaderAhead
{
    uint64_t start = 0;
    uint64_t size = 0;
    uint32_t id = 0;
};

bool IsIdCharacter(uint8_t c)
{
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads the header at the position and returns to it; false when there is no whole chunk.
bool PeekHeader(pz::UlvoPersist::IBasicStream& stream, HeaderAhead& header)
{
    if (stream.Tell(&header.start) != pz::Result_Success)
        return false;
    uint64_t left = 0;
    if (pz::UlvoPersist::BytesLeft(stream, &left) != pz::Result_Success || left < pz::UlvoPersist::ChunkHeaderSize)
        return false;
    const bool read = stream.Read(&header.size, sizeof header.size) == pz::Result_Success
                      && stream.Read(&header.id, sizeof header.id) == pz::Result_Success;
    stream.Seek(header.start);
    if (!read || header.size < pz::UlvoPersist::ChunkHeaderSize || header.size > left)
        return false;
    for (int shift = 0; shift < 32; shift += 8)
        if (!IsIdCharacter(uint8_t(header.id >> shift)))
            return false;
    return true;
}
} // namespace

std::shared_ptr<DSPProcessor> CreateForKind(int32_t kind, IEngineController& engine)
{
    switch (kind)
    {
        case NativeDSPProcessor::Kind: return std::make_shared<NativeDSPProcessor>(engine);
        case PluginProcessor::Kind: return std::make_shared<PluginProcessor>(engine);
        case ProcessorChain::Kind: return std::make_shared<ProcessorChain>(engine);
        case EffectRack::Kind: return std::make_shared<EffectRack>(engine);
        case InstrumentRack::Kind: return std::make_shared<InstrumentRack>(engine);
        default: return nullptr;
    }
}

std::shared_ptr<Processor> Clone(const Processor& source)
{
    switch (source.GetKind())
    {
        case NativeDSPProcessor::Kind:
            if (auto* native = dynamic_cast<const NativeDSPProcessor*>(&source))
                return std::make_shared<NativeDSPProcessor>(*native);
            return nullptr;
        case PluginProcessor::Kind:
            if (auto* plugin = dynamic_cast<const PluginProcessor*>(&source))
                return std::make_shared<PluginProcessor>(*plugin);
            return nullptr;
        case ProcessorChain::Kind:
            if (auto* chain = dynamic_cast<const ProcessorChain*>(&source))
                return std::make_shared<ProcessorChain>(*chain, false);
            return nullptr;
        case EffectRack::Kind:
            if (auto* rack = dynamic_cast<const EffectRack*>(&source))
                return std::make_shared<EffectRack>(*rack);
            return nullptr;
        case InstrumentRack::Kind:
            if (auto* rack = dynamic_cast<const InstrumentRack*>(&source))
                return std::make_shared<InstrumentRack>(*rack);
            return nullptr;
        default: return nullptr;
    }
}

bool KindHasRecord(int32_t kind)
{
    // Chains, plug-ins, built-in processors and the four rack kinds store a record; a latency
    // proxy (5) and "no kind" (13) store none.
    switch (kind)
    {
        case 2: case 6: case 7: case 8: case 9: case 10: case 11: return true;
        default: return false;
    }
}

pz::Result SkipChunk(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    auto* stream = ddx.GetStream();
    HeaderAhead header;
    if (stream == nullptr || !PeekHeader(*stream, header))
        return pz::Result_Error;
    return stream->Seek(header.start + header.size);
}

bool IsChunkAhead(pz::UlvoPersist::UlvoPersistDDX& ddx)
{
    HeaderAhead header;
    return ddx.GetStream() != nullptr && PeekHeader(*ddx.GetStream(), header);
}

pz::Result LoadMember(int32_t kind, IEngineController& engine, pz::UlvoPersist::UlvoPersistDDX& ddx,
                      std::shared_ptr<DSPProcessor>& loaded)
{
    loaded.reset();
    if (auto made = CreateForKind(kind, engine))
    {
        // A record of another chunk under this kind is stepped over rather than misread.
        HeaderAhead header;
        auto* stream = ddx.GetStream();
        if (stream != nullptr && PeekHeader(*stream, header) && header.id != made->GetPersistObject()->GetChunkId())
            return SkipChunk(ddx);
        // A failed record leaves the stream behind it; the member is dropped.
        if (ddx.Xfer(made->GetPersistObject()) == pz::Result_Success)
            loaded = std::move(made);
        return pz::Result_Success;
    }
    if (KindHasRecord(kind))
        return SkipChunk(ddx);
    // A kind this build does not know: step over a record if one follows.
    if (IsChunkAhead(ddx))
        return SkipChunk(ddx);
    return pz::Result_Success;
}
} // namespace pryx::ProcessorFactory
