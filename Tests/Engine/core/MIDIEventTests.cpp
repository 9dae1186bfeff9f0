#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/ByteStreamUtils.h"
#include "core/MIDIEvent.h"
#include "Engine/core/ReportCounter.h"

using zbtest::ReportCounter;

namespace
{
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

std::string written(const MIDIEvent& e)
{
    std::ostringstream out;
    e.write(out);
    return out.str();
}

TEST(ByteStreams, VariableLengthNumbers)
{
    struct Case
    {
        uint32_t value;
        std::string encoded;
    };
    const Case cases[] = {
        { 0, bytes({ 0x00 }) },
        { 127, bytes({ 0x7F }) },
        { 128, bytes({ 0x81, 0x00 }) },
        { 0x0FFFFFFF, bytes({ 0xFF, 0xFF, 0xFF, 0x7F }) },
        { 0xFFFFFFFF, bytes({ 0x8F, 0xFF, 0xFF, 0xFF, 0x7F }) },
    };
    for (const auto& c : cases)
    {
        std::ostringstream out;
        writeVarLen(out, c.value);
        EXPECT_EQ(out.str(), c.encoded) << c.value;
        std::istringstream in(c.encoded);
        EXPECT_EQ(readVarLen(in), c.value);
    }

    std::istringstream six(bytes({ 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x55 }));
    try
    {
        readVarLen(six);
        FAIL() << "six-byte number accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Variable-length number should never have more than 5 bytes, numBytes:6");
    }
    EXPECT_EQ(readUInt8(six), 0x55);
}

TEST(ByteStreams, IntegersChunksAndTempo)
{
    std::istringstream in(bytes({ 0x12, 0x34 }));
    EXPECT_EQ(readUInt16BE(in), 0x1234);
    try
    {
        readUInt16BE(in);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "readUInt8");
    }

    std::ostringstream file;
    writeUInt32BE(file, 0x4D546864); // MThd
    writeUInt32BE(file, 6);
    file << std::string(6, '\0');
    writeUInt32BE(file, 0x4D54726B); // MTrk
    writeUInt32BE(file, 77);
    std::istringstream chunks(file.str());
    EXPECT_EQ(findChunk(chunks, 0x4D54726B), 77u);
    EXPECT_EQ(chunks.tellg(), 22);
    std::istringstream none(file.str());
    EXPECT_EQ(findChunk(none, 0x41424344), 0u);

    EXPECT_EQ(bpmToMicrosPerQuarter(120.0), 500000);
    EXPECT_DOUBLE_EQ(microsPerQuarterToBpm(500000), 120.0);
}

TEST(MIDIEventRead, ChannelMessagesAndRunningStatus)
{
    std::istringstream in(bytes({ 0x90, 0x3C, 0x64, 0x3C, 0x00, 0x42 }));
    MIDIEvent on;
    ASSERT_TRUE(on.read(in, 0));
    EXPECT_EQ(on.getEventType(), MIDIEvent::NOTE_ON);
    EXPECT_EQ(on.getNoteNumber(), 60);
    EXPECT_EQ(on.getVelocity(), 100);

    MIDIEvent running;
    ASSERT_TRUE(running.read(in, 0x90));
    EXPECT_EQ(running.getNoteNumber(), 60);
    EXPECT_EQ(running.getVelocity(), 0);
    EXPECT_EQ(running.getEventType(), MIDIEvent::NOTE_OFF);
    EXPECT_EQ(running.getEventType(false), MIDIEvent::NOTE_ON);
    EXPECT_EQ(readUInt8(in), 0x42);

    std::istringstream wheel(bytes({ 0xE3, 0x01, 0x40 }));
    MIDIEvent pw;
    ASSERT_TRUE(pw.read(wheel, 0));
    EXPECT_EQ(pw.get14BitValue(), 0x40 * 128 + 1);
    EXPECT_EQ(pw.getChannel(), 3);
    EXPECT_EQ(written(pw), bytes({ 0xE3, 0x01, 0x40 }));

    testing::internal::CaptureStdout();
    std::istringstream badRunning(bytes({ 0x10 }));
    MIDIEvent bad;
    EXPECT_FALSE(bad.read(badRunning, 0x00));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AudioEngine: #### Unknown event type 0x00\n");
}

TEST(MIDIEventRead, SysExAndMeta)
{
    testing::internal::CaptureStdout();
    std::istringstream sysex(bytes({ 0xF0, 0x01, 0x02, 0x90 }));
    MIDIEvent e;
    ASSERT_TRUE(e.read(sysex, 0));
    EXPECT_EQ(e.getData(), (std::vector<uint8_t> { 1, 2 }));
    EXPECT_EQ(sysex.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AudioEngine: Missing SYS_EX_END on SYS_EX message\n");

    struct KeyCase
    {
        int sfByte;
        int sf;
    };
    for (const KeyCase c : { KeyCase { 9, -3 }, KeyCase { 0xF8, 4 }, KeyCase { 2, 2 } })
    {
        std::istringstream in(bytes({ 0xFF, 0x59, 0x02, c.sfByte, 0x05 }));
        MIDIEvent key;
        ASSERT_TRUE(key.read(in, 0));
        EXPECT_EQ(key.getKeySig().sf, c.sf);
        EXPECT_EQ(key.getKeySig().mi, 1);
    }

    std::istringstream wrongLength(bytes({ 0xFF, 0x51, 0x02, 0x07, 0xA1 }));
    MIDIEvent tempo;
    tempo.time = 99;
    EXPECT_FALSE(tempo.read(wrongLength, 0));
    EXPECT_EQ(tempo.status, 0);
    EXPECT_EQ(tempo.time, 0);

    std::istringstream unknownMeta(bytes({ 0xFF, 0x30, 0x00 }));
    EXPECT_FALSE(MIDIEvent().read(unknownMeta, 0));
}

TEST(MIDIEventRead, HugeMetaLengthAllocatesOnlyWhatIsThere)
{
    // Length 0x0FFFFFFF (256 MiB) with three payload bytes present.
    std::istringstream in(bytes({ 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c' }));
    MIDIEvent text;
    EXPECT_TRUE(text.read(in, 0));
    EXPECT_EQ(text.getDataAsString(), "abc");
}

TEST(MIDIEventRead, TruncatedStreamsFailCleanly)
{
    const std::string full = bytes({ 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08 });
    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        std::istringstream in(full.substr(0, cut));
        MIDIEvent e;
        EXPECT_FALSE(e.read(in, 0)) << cut;
        EXPECT_EQ(e.status, 0) << cut;
    }
}

TEST(MIDIEventWrite, RoundTripsEveryKind)
{
    MIDIEvent sysex;
    sysex.status = MIDIEvent::SYS_EX;
    sysex.setData(std::string("\x01\x02\x03", 3));
    const MIDIEvent events[] = {
        MIDIEvent::makeNoteOnEvent(64, 90),
        MIDIEvent::makeNoteOffEventWithVelocity(10, 20),
        MIDIEvent::makeControlChangeEvent(7, 100),
        MIDIEvent::makeProgramEvent(5),
        MIDIEvent::makeTempoEvent(120.0),
        MIDIEvent::makeTimeSignatureEvent(zb::TimeSignature { 6, 8 }),
        MIDIEvent::makeKeySignatureEvent(zb::KeySig { -3, 1 }),
        MIDIEvent::makeMarkerEvent("Verse"),
        MIDIEvent::makeTrackNameEvent("Drums"),
        MIDIEvent::makeEndOfTrackEvent(),
        sysex,
    };
    for (const MIDIEvent& e : events)
    {
        std::istringstream in(written(e));
        MIDIEvent back;
        ASSERT_TRUE(back.read(in, 0)) << e.to_string();
        EXPECT_EQ(written(back), written(e)) << e.to_string();
        EXPECT_EQ(back.to_string(), e.to_string());
    }
    EXPECT_EQ(written(MIDIEvent::makeTempoEvent(120.0)), bytes({ 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 }));

    const std::string longText(200, 'x');
    const std::string meta = written(MIDIEvent::makeMarkerEvent(longText));
    EXPECT_EQ(meta.substr(0, 4), bytes({ 0xFF, 0x06, 0x81, 0x48 }));
}

TEST(MIDIEventText, LogLines)
{
    EXPECT_EQ(MIDIEvent::makeNoteOnEvent(60, 100, 480).to_string(),
              "       480 0x90 NOTE_ON         ch:0  nn:60  vv:100");
    const std::string tempo = MIDIEvent::makeTempoEvent(120.0).to_string();
    EXPECT_TRUE(tempo.ends_with(" 500000 => 120.0")) << tempo;
    EXPECT_EQ(MIDIEvent::makeTimeSignatureEvent(6, 3).to_string(),
              "         0 0xFF META_EVENT      0x58 META_TIME_SIGNATURE     nn:6 dd:3 cc:24 bb:8 => 6/8");
    EXPECT_NE(MIDIEvent::makeKeySignatureEvent(-3, 1).to_string().find("sf:-3 mi:1 => C minor"), std::string::npos);
    EXPECT_NE(MIDIEvent::makeAllNotesOffEvent().to_string().find("ch:0  CTL_ALL_NOTES_OFF"), std::string::npos);

    MIDIEvent big;
    big.status = MIDIEvent::SYS_EX;
    big.setData(std::string(2000, '\x11'));
    EXPECT_EQ(big.to_string().size(), 1023u);

    ReportCounter reports;
    MIDIEvent unknown;
    unknown.status = 0xF9;
    unknown.to_string();
    EXPECT_EQ(written(unknown), bytes({ 0xF9 }));
    EXPECT_EQ(reports.finish(), 2u);
}

TEST(MIDIEventFactories, RangeChecksReportAndCarryOn)
{
    ReportCounter reports;
    const MIDIEvent zero = MIDIEvent::makeNoteOnEvent(60, 0, 7);
    EXPECT_EQ(reports.finish(), 1u);
    EXPECT_NE(reports.reportText().find("Just because you can doesn't mean you should.  \nCONDITION: velocity > 0"),
              std::string::npos);
    EXPECT_EQ(zero.getEventType(), MIDIEvent::NOTE_OFF);
    EXPECT_EQ(zero.time, 7);

    ReportCounter more;
    EXPECT_EQ(MIDIEvent::makeNoteOnEvent(200, 130).getNoteNumber(), 200);
    EXPECT_EQ(MIDIEvent::makeProgramEvent(-4).getDataByte(), 0);
    EXPECT_EQ(MIDIEvent::makeControlChangeEvent(1, 128).getControllerValue(), 128);
    EXPECT_EQ(more.finish(), 4u);
}

TEST(MIDIEventQueries, ValidityOrderAndClasses)
{
    EXPECT_TRUE(MIDIEvent::makeNoteKillEvent(60).isValid());
    EXPECT_FALSE(MIDIEvent::makeNoteOffEventWithVelocity(60, 200).isValid());
    EXPECT_TRUE(MIDIEvent::makeControlChangeEvent(7, 1).isPerformanceEvent());
    EXPECT_FALSE(MIDIEvent::makeControlChangeEvent(0, 1).isPerformanceEvent());
    EXPECT_FALSE(MIDIEvent::makeControlChangeEvent(121, 0).isPerformanceEvent());
    EXPECT_FALSE(MIDIEvent::makeProgramEvent(3).isPerformanceEvent());

    std::vector<MIDIEvent> events = {
        MIDIEvent::makeNoteOnEvent(64, 1, 10), MIDIEvent::makeControlChangeEvent(7, 1, 10),
        MIDIEvent::makeNoteOnEvent(60, 1, 10), MIDIEvent::makeNoteOffEvent(70, 10), MIDIEvent::makeNoteOnEvent(1, 1, 5),
    };
    std::stable_sort(events.begin(), events.end());
    EXPECT_EQ(events[0].time, 5);
    EXPECT_EQ(events[1].getEventType(), MIDIEvent::NOTE_OFF);
    EXPECT_EQ(events[2].getEventType(), MIDIEvent::CONTROL_CHANGE);
    EXPECT_EQ(events[3].getNoteNumber(), 60);
    EXPECT_EQ(events[4].getNoteNumber(), 64);

    MIDIEvent copy = MIDIEvent::makeMarkerEvent("abc");
    MIDIEvent other = copy;
    other.setData("zz");
    EXPECT_EQ(copy.getDataAsString(), "abc");
    copy.transpose(3);
    MIDIEvent note = MIDIEvent::makeNoteOnEvent(60, 1);
    note.transpose(-12);
    EXPECT_EQ(note.getNoteNumber(), 48);
}
} // namespace
