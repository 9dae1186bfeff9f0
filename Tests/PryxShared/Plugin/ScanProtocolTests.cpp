#include "PryxShared/Plugin/ScanProtocol.h"

#include <gtest/gtest.h>

namespace
{
namespace Protocol = pz::plugin::ScanProtocol;
using Kind = Protocol::ScanEventKind;

TEST(ScanProtocol, MessagesCarryUtf8TextWithOneNul)
{
    const juce::String text = juce::String::fromUTF8("--*PATH*--/tmp/\xc3\xa9t\xc3\xa9/\xe6\x8f\x92\xe4\xbb\xb6.vst3");
    const auto block = Protocol::ToMessage(text);
    const auto* bytes = static_cast<const char*>(block.getData());
    ASSERT_EQ(block.getSize(), std::strlen(text.toRawUTF8()) + 1);
    EXPECT_EQ(bytes[block.getSize() - 1], '\0');
    EXPECT_EQ(Protocol::FromMessage(block), text);

    // Text ends at the first NUL; a block without one is read whole.
    const char withNul[] = { 'a', 'b', '\0', 'c' };
    EXPECT_EQ(Protocol::FromMessage(juce::MemoryBlock(withNul, sizeof(withNul))), "ab");
    EXPECT_EQ(Protocol::FromMessage(juce::MemoryBlock("xyz", 3)), "xyz");
    EXPECT_EQ(Protocol::FromMessage(juce::MemoryBlock()), "");
}

TEST(ScanProtocol, WorkerMessagesBecomeEvents)
{
    struct Case
    {
        const char* text;
        bool recognised;
        Kind kind;
        const char* payload;
        bool acknowledge;
    };
    const Case cases[] = {
        { "--*XML*--<PLUGIN name=\"A\"/>", true, Kind::description, "<PLUGIN name=\"A\"/>", true },
        { "--*XML*--", true, Kind::description, "", true },
        { "--*SCANNING*--Vendor\nName", true, Kind::scanning, "Vendor\nName", false },
        { "--*SCANNING*-- padded ", true, Kind::scanning, " padded ", false },
        { "--*DBG*--\nNo new plugin types added", true, Kind::debug, "\nNo new plugin types added", false },
        { "--*END*--", true, Kind::end, "", false },
        { "--*END*--ignored", true, Kind::end, "", false },
        { "--*ERROR*--anything", true, Kind::error, "", false },
        { "--*xml*--<PLUGIN/>", false, Kind::error, "", false },
        { "--*end*--", false, Kind::error, "", false },
        { " --*END*--", false, Kind::error, "", false },
        { "--*ACK*--", false, Kind::error, "", false },
        { "", false, Kind::error, "", false },
    };
    for (const auto& c : cases)
    {
        const auto m = Protocol::ParseWorkerMessage(c.text);
        EXPECT_EQ(m.recognised, c.recognised) << c.text;
        if (! c.recognised)
            continue;
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.payload, c.payload) << c.text;
        EXPECT_EQ(m.acknowledge, c.acknowledge) << c.text;
    }
}

TEST(ScanProtocol, ScannerTakesPathAndFormatInOrder)
{
    struct Case
    {
        std::vector<const char*> messages;
        const char* path;
        const char* format;
        bool complete;
        bool acknowledged;
    };
    const Case cases[] = {
        { { "--*PATH*--/a.vst3", "--*FORMAT*--VST3" }, "/a.vst3", "VST3", true, false },
        { { "--*PATH*--/a.vst3", "--*PATH*--/b.so", "--*FORMAT*--VST" }, "/b.so", "VST", true, false },
        { { "--*PATH*--/a.vst3", "--*FORMAT*--VST3", "--*PATH*--/late", "--*FORMAT*--VST" }, "/a.vst3", "VST3", true,
          false },
        // Format first: the path is never taken and the scanner keeps waiting.
        { { "--*FORMAT*--VST3", "--*PATH*--/a.vst3" }, "", "VST3", false, false },
        { { "--*PATH*--", "--*FORMAT*--VST3" }, "", "VST3", false, false },
        { { "--*path*--/a.vst3", "--*FORMAT*--VST3" }, "", "VST3", false, false },
        { { "--*ACK*--" }, "", "", false, true },
        { { "--*ack*--", "noise" }, "", "", false, false },
    };
    for (const auto& c : cases)
    {
        Protocol::ScanRequest request;
        for (const char* m : c.messages)
            request.HandleMessage(m);
        EXPECT_EQ(request.GetPath(), c.path) << c.messages.front();
        EXPECT_EQ(request.GetFormat(), c.format) << c.messages.front();
        EXPECT_EQ(request.IsComplete(), c.complete) << c.messages.front();
        EXPECT_EQ(request.IsAcknowledged(), c.acknowledged) << c.messages.front();
    }
}

TEST(ScanProtocol, NonAsciiPathSurvivesTheScannerSide)
{
    const auto path = juce::String::fromUTF8("/home/u/Pl\xc3\xbcg-ins/\xe6\x8f\x92\xe4\xbb\xb6 x.vst3");
    Protocol::ScanRequest request;
    request.HandleMessage(Protocol::FromMessage(Protocol::ToMessage(Protocol::pathTag + path)));
    request.HandleMessage(Protocol::FromMessage(Protocol::ToMessage(juce::String(Protocol::formatTag) + "VST3")));
    EXPECT_EQ(request.GetPath(), path);
}
} // namespace
