// A view's own view-state chunk: a record made around each exchange, captured fresh for every
// save, kept after a load until the view applies it, and never failing the document around it.
#include "PryxShared/View/Persistence/ViewStatePersistObject.h"

#include "UlvoBasicStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pryx::test::view_state_persist
{
using pz::UlvoPersist::MakeChunkId;
using pz::UlvoPersist::UlvoMemoryStream;
using pz::UlvoPersist::UlvoPersistDDX;

struct PrompterState
{
    double position = -0.5;
};

// A view with one double; its exchange takes only version 0, as a view with one layout form does.
class PrompterView final
    : public pz::View::Persistence::ViewStatePersistObject<PrompterView, PrompterState, MakeChunkId("lvvw"), 0, 1>
{
public:
    static constexpr const char* PersistClassName = "pryx::test::PrompterView";

    void CaptureViewState(PrompterState& state) override { state.position = position; }
    void ApplyViewState(const PrompterState& state) override
    {
        position = state.position > -1.0 && state.position < 0.0 ? state.position : -0.5;
    }
    pz::Result persistViewState(uint16_t version, UlvoPersistDDX& ddx, PrompterState& state) override
    {
        if (version != 0 || failExchange)
            return pz::Result_Error;
        return ddx.Xfer(state.position);
    }
    pz::Result OnViewStatePersistEnd(UlvoPersistDDX&) override
    {
        ++ends;
        return pz::Result_Success;
    }

    double position = -0.5;
    bool failExchange = false;
    int ends = 0;
};

std::vector<uint8_t> Save(PrompterView& view)
{
    UlvoMemoryStream stream;
    UlvoPersistDDX ddx(&stream, true, true);
    EXPECT_EQ(ddx.Xfer(view), pz::Result_Success);
    return stream.GetBuffer();
}

double StoredPosition(const std::vector<uint8_t>& chunk)
{
    double value = 0;
    EXPECT_EQ(chunk.size(), 14u + 8u);
    if (chunk.size() >= 22)
        std::memcpy(&value, chunk.data() + 14, 8);
    return value;
}

pz::Result Load(PrompterView& view, UlvoMemoryStream& stream)
{
    UlvoPersistDDX ddx(&stream, false, true);
    return ddx.Xfer(view);
}

TEST(ViewStatePersistObject, EverySaveWritesTheValueTheViewShowsThen)
{
    PrompterView view;
    view.position = -0.25;
    EXPECT_EQ(StoredPosition(Save(view)), -0.25);
    view.position = -0.75;
    EXPECT_EQ(StoredPosition(Save(view)), -0.75);
    EXPECT_EQ(view.GetPersistedViewState(), nullptr);
    EXPECT_EQ(view.ends, 2);
}

TEST(ViewStatePersistObject, ALoadedRecordWaitsForTheViewAndOutOfRangeValuesBecomeTheDefault)
{
    const std::vector<std::pair<double, double>> cases = { { -0.25, -0.25 }, { 0.2, -0.5 }, { -1.5, -0.5 }, { 0.0, -0.5 } };
    for (const auto& [stored, shown] : cases)
    {
        SCOPED_TRACE(stored);
        PrompterView writer;
        writer.position = stored;
        UlvoMemoryStream stream(Save(writer));

        PrompterView reader;
        reader.position = -0.9;
        ASSERT_EQ(Load(reader, stream), pz::Result_Success);
        // Nothing reaches the view until it applies the record.
        EXPECT_EQ(reader.position, -0.9);
        ASSERT_NE(reader.GetPersistedViewState(), nullptr);
        EXPECT_EQ(reader.GetPersistedViewState()->position, stored);
        EXPECT_TRUE(reader.ApplyPersistedViewState());
        EXPECT_EQ(reader.position, shown);
    }
}

TEST(ViewStatePersistObject, AFailedExchangeOnLoadLeavesTheDefaultRecordAndTheStreamReadsOn)
{
    PrompterView writer;
    writer.position = -0.25;
    std::vector<uint8_t> bytes = Save(writer);
    const std::vector<uint8_t> first = bytes;
    bytes.insert(bytes.end(), first.begin(), first.end());
    UlvoMemoryStream stream(bytes);

    PrompterView reader;
    reader.failExchange = true;
    EXPECT_EQ(Load(reader, stream), pz::Result_Success);
    ASSERT_NE(reader.GetPersistedViewState(), nullptr);
    EXPECT_EQ(reader.GetPersistedViewState()->position, -0.5);

    uint64_t position = 0;
    stream.Tell(&position);
    EXPECT_EQ(position, first.size());
    reader.failExchange = false;
    EXPECT_EQ(Load(reader, stream), pz::Result_Success);
    EXPECT_EQ(reader.GetPersistedViewState()->position, -0.25);
}

TEST(ViewStatePersistObject, AnExchangeWithoutItsBeginHookFails)
{
    PrompterView view;
    view.position = -0.25;
    UlvoMemoryStream stream;
    // Saved directly, the begin hook never runs: there is no record to write.
    EXPECT_NE(view.SaveObject(&stream, true), pz::Result_Success);

    // A load through the exchange makes a record; its release leaves none for the next direct save.
    UlvoMemoryStream saved(Save(view));
    ASSERT_EQ(Load(view, saved), pz::Result_Success);
    view.ReleasePersistedViewState();
    EXPECT_FALSE(view.ApplyPersistedViewState());
    UlvoMemoryStream again;
    EXPECT_NE(view.SaveObject(&again, true), pz::Result_Success);
}

} // namespace pryx::test::view_state_persist
