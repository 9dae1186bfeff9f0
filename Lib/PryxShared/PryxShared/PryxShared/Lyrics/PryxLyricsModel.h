#pragma once

// The lyrics model and its persistence as the project sees them. The lyrics editor is not built
// yet: the model holds no lines, and its chunk stores empty lists. A file whose lists are not empty
// is refused rather than read into nothing.
#include "UlvoPersistDDX.h"
#include "UlvoPersistObject.h"

#include <cstdint>

namespace pz::Lyrics
{
class PryxLyricsModel
{
public:
    void Clear() {}
    uint32_t GetLineCount() const noexcept { return 0; }
};

class PryxLyricsLineManager
{
public:
    // Visits every lyric line; there are none yet.
    void UpdateAll(bool) {}
};

class PryxLyricsController
{
public:
    void Start() { started = true; }
    void Stop() { started = false; }
    bool IsStarted() const noexcept { return started; }
    PryxLyricsModel& GetModel() noexcept { return model; }
    PryxLyricsLineManager& GetLineManager() noexcept { return lines; }

private:
    PryxLyricsModel model;
    PryxLyricsLineManager lines;
    bool started = false;
};

class PryxLyricsModelPersist final : public pz::UlvoPersist::UlvoPersistObject<PryxLyricsModelPersist>
{
public:
    static constexpr const char* PersistClassName = "pryx::PryxLyricsModelPersist";

    PryxLyricsModelPersist(PryxLyricsModel& lyricsModel, PryxLyricsController& lyricsController)
        : model(lyricsModel), controller(lyricsController)
    {
    }

    uint32_t GetChunkId() override { return pz::UlvoPersist::MakeChunkId("lyrm"); }
    uint16_t GetMaxVersion() override { return 0; }
    bool IsUnindexed() override { return true; }

    pz::Result OnPersistBegin(pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (!ddx.IsSaving())
            model.Clear();
        return pz::Result_Success;
    }

    // The lines ("lyrs") and the song structure ("lyrS").
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (version != 0)
            return pz::Result_Error;
        for (int list = 0; list < 2; ++list)
        {
            uint32_t count = 0;
            if (auto result = ddx.Xfer(count); result != pz::Result_Success)
                return result;
            if (count != 0)
                return pz::Result_NotImpl;
        }
        return pz::Result_Success;
    }

private:
    PryxLyricsModel& model;
    [[maybe_unused]] PryxLyricsController& controller;
};
} // namespace pz::Lyrics
