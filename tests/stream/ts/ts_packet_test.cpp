#include "stream/ts/ts_packet.h"

#include <gtest/gtest.h>

#include "stream/ts/ts_fixtures.h"

namespace {

std::optional<TsPacket> Parse(const Bytes& packet) {
    return ParseTsPacket(std::span<const uint8_t, kTsPacketSize>(packet.data(), kTsPacketSize));
}

TEST(TsPacket, ReadsTheHeaderAndKeepsTheAdaptationFieldInside) {
    const Bytes payload(100, 0x5A);
    const Bytes packet = TsPacketOf(0x1234, true, payload);
    const auto whole = Parse(packet);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pid, 0x1234);
    EXPECT_TRUE(whole->startsUnit);
    EXPECT_EQ(Bytes(whole->payload.begin(), whole->payload.end()), payload);

    const struct {
        uint8_t control;
        uint8_t adaptationLength;
        std::optional<size_t> payloadSize;
    } cases[] = {
        {0x10, 0, 184},  // the first byte is payload, not a length
        {0x30, 0, 183}, {0x30, 183, 0}, {0x20, 183, 0}, {0x30, 184, {}}, {0x20, 255, {}}, {0x00, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes changed = TsPacketOf(0x44, false, Bytes(kTsRoom));
        changed[3] = c.control;
        changed[4] = c.adaptationLength;
        const auto parsed = Parse(changed);
        ASSERT_EQ(parsed.has_value(), c.payloadSize.has_value()) << &c - cases;
        if (parsed) {
            EXPECT_EQ(parsed->payload.size(), *c.payloadSize) << &c - cases;
        }
    }

    Bytes lost = TsPacketOf(0x44, false, payload);
    lost[0] = 0x46;
    EXPECT_FALSE(Parse(lost));
}

TEST(PesHeader, FindsThePtsAndRefusesAHeaderBeyondThePacket) {
    const uint64_t largest = kPtsModulus - 1;
    Bytes pes = PesHeaderOf(largest);
    Append(pes, Bytes{7, 8});
    const auto header = ParsePesHeader(pes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->pts, largest);
    EXPECT_EQ(Bytes(header->data.begin(), header->data.end()), (Bytes{7, 8}));

    Bytes noPts = pes;
    noPts[7] = 0x00;
    EXPECT_EQ(ParsePesHeader(noPts)->pts, std::nullopt);
    Bytes shortPts = pes;
    shortPts[8] = 2;  // the flags promise a PTS that the header has no room for
    EXPECT_EQ(ParsePesHeader(shortPts)->pts, std::nullopt);

    Bytes overrun = pes;
    overrun[8] = 200;
    EXPECT_FALSE(ParsePesHeader(overrun));
    EXPECT_FALSE(ParsePesHeader(ByteSpan(pes).first(8)));
    Bytes noStartCode = pes;
    noStartCode[2] = 2;
    EXPECT_FALSE(ParsePesHeader(noStartCode));
}

TEST(ProgramTables, ListWhatTheSectionHolds) {
    const auto programs = ParsePat(PatOf(0x12));
    ASSERT_EQ(programs.size(), 1u);  // the network PID is not a program
    EXPECT_EQ(programs[0].number, 1);
    EXPECT_EQ(programs[0].pmtPid, 0x12);

    const Bytes twoStreams = PmtOf({{TS_STREAM_H265, 0x44}, {TS_STREAM_G711U_16K, 0x1FFE}});
    const auto streams = ParsePmt(twoStreams);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].type, TS_STREAM_H265);
    EXPECT_EQ(streams[0].pid, 0x44);
    EXPECT_EQ(streams[1].type, TS_STREAM_G711U_16K);
    EXPECT_EQ(streams[1].pid, 0x1FFE);
    EXPECT_EQ(Bytes(streams[1].esInfo.begin(), streams[1].esInfo.end()), (Bytes{0x0A}));

    // A pointer field, a section length or an ES info length that points past the bytes.
    Bytes farPointer = PatOf(0x12);
    farPointer[0] = 200;
    EXPECT_TRUE(ParsePat(farPointer).empty());
    const Bytes pmt = PmtOf({{TS_STREAM_H264, 0x44}});
    EXPECT_TRUE(ParsePmt(ByteSpan(pmt).first(pmt.size() - 1)).empty());
    Bytes longInfo = PmtOf({{TS_STREAM_H264, 0x44}, {TS_STREAM_G711A_8K, 0x45}});
    longInfo[1 + 14 + 6 + 4] = 0x20;  // the low byte of the second entry's ES info length
    EXPECT_EQ(ParsePmt(longInfo).size(), 1u);
    EXPECT_TRUE(ParsePmt({}).empty());
}

}  // namespace
