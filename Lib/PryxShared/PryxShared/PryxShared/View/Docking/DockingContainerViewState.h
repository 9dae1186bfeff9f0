#pragma once

// A docking container's saved layout: one record per docked view, in docking order. It is written
// as the chunk "dcnt" (a count, then one nested "dkin" chunk per record); the records stay out of
// a file's table of contents.
#include "UlvoPersistObject.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace pz::View::Docking
{
struct DockingContainerViewState
{
    class DockInfo final : public pz::UlvoPersist::UlvoPersistObject<DockInfo>
    {
    public:
        static constexpr const char* PersistClassName = "pz::View::Docking::DockingContainerViewState::DockInfo";
        static constexpr uint32_t ChunkId = pz::UlvoPersist::MakeChunkId("dkin");
        // The smallest chunk a record can be read from: header, empty id text, the seven numbers.
        static constexpr uint64_t MinimumChunkSize = pz::UlvoPersist::ChunkHeaderSize + 4 + 4 + 4 + 1 + 4 * 4;

        DockInfo() = default;
        DockInfo(const juce::Uuid& id, int32_t dockPosition, int32_t dockState, bool isVisible, juce::Rectangle<int> bounds)
            : typeId(id), position(dockPosition), state(dockState), visible(isVisible), x(bounds.getX()),
              y(bounds.getY()), width(bounds.getWidth()), height(bounds.getHeight())
        {
        }

        uint32_t GetChunkId() override { return ChunkId; }
        // Id as 32 lower-case hex digits, then position, state, visible, x, y, width, height.
        pz::Result Persist(uint16_t version, pz::UlvoPersist::UlvoPersistDDX& ddx) override;

        bool operator==(const DockInfo& other) const noexcept
        {
            return typeId == other.typeId && position == other.position && state == other.state
                && visible == other.visible && x == other.x && y == other.y && width == other.width
                && height == other.height;
        }

        juce::Uuid typeId = juce::Uuid::null();
        int32_t position = 0; // the container's position code, stored unchanged
        int32_t state = 0;    // the container's state code, stored unchanged
        bool visible = true;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    std::vector<DockInfo> dockInfos;

    bool operator==(const DockingContainerViewState& other) const { return dockInfos == other.dockInfos; }
};
} // namespace pz::View::Docking
