#pragma once

// The arranger's model and its persistence as the project sees them. The arranger itself is not
// built yet: the model holds no sections, and its chunk stores empty lists. A file whose lists are
// not empty is refused rather than read into nothing.
#include "UlvoPersistDDX.h"
#include "UlvoPersistObject.h"

#include <cstdint>
#include <memory>

namespace Arranger
{
class PryxArrangerModel
{
public:
    uint32_t GetSectionCount() const noexcept { return 0; }
};

class PryxSectionManager
{
public:
    // Visits every section; there are none yet.
    void UpdateAll(bool) {}
};

class PryxArrangerController
{
public:
    void Start() { started = true; }
    void Stop() { started = false; }
    bool IsStarted() const noexcept { return started; }
    PryxArrangerModel& GetModel() noexcept { return model; }
    PryxSectionManager& GetSectionManager() noexcept { return sections; }

private:
    PryxArrangerModel model;
    PryxSectionManager sections;
    bool started = false;
};

class PryxArrangerModelPersist final : public pz::UlvoPersist::UlvoPersistObject<PryxArrangerModelPersist>
{
public:
    static constexpr const char* PersistClassName = "pryx::PryxArrangerModelPersist";
    static constexpr uint32_t ChunkId = 0x103D;

    explicit PryxArrangerModelPersist(PryxArrangerModel& arrangerModel) : model(arrangerModel) {}

    uint32_t GetChunkId() override { return ChunkId; }
    uint16_t GetMaxVersion() override { return 2; }
    bool IsUnindexed() override { return true; }

    // Each version adds one list: sections (0), arrangements (1), the section pool (2).
    pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override
    {
        if (version > 2)
            return pz::Result_Error;
        uint32_t count = 0;
        if (auto result = ddx.Xfer(count); result != pz::Result_Success)
            return result;
        return count == 0 ? pz::Result_Success : pz::Result_NotImpl;
    }

private:
    [[maybe_unused]] PryxArrangerModel& model;
};
} // namespace Arranger
