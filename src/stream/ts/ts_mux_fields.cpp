/*
 * Fills in what follows the 4-byte header of a transport packet: an adaptation field, a program
 * table section with its CRC, or a piece of a PES packet. A frame's PES packet is made in two
 * stages: TsWritePesHead builds its head once in the stream, then TsWritePesPayload is called for
 * packet after packet and copies on from the stream's sent count, through the head and into the
 * frame. TsWritePesHead does not reset that count, so it must be 0 before the first payload of a
 * new frame. The frame itself must stay the same until its last byte is out.
 */
#include "stream/ts/ts_mux_fields.h"

#include <algorithm>

namespace {

constexpr uint32_t kCrcPolynomial = 0x04C11DB7;

// Entry i is the CRC register after the eight bits of i have been shifted through it, highest bit
// first. For i = 1 the set bit leaves at the eighth shift, so the entry is the polynomial itself.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ kCrcPolynomial : crc << 1;
        table[byte] = crc;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr uint64_t kTimeMask = (uint64_t{1} << 33) - 1;

constexpr uint8_t kPatTableId = 0x00;
constexpr uint8_t kPmtTableId = 0x02;
constexpr uint16_t kSectionSyntax = 0xB000;  // section syntax 1, reserved bits, no length yet
constexpr uint16_t kTransportStreamId = 0xD49F;
constexpr uint8_t kPatVersion = 0xDF;  // version 15, current
constexpr uint8_t kPmtVersion = 0xFD;  // version 30, current
// The three reserved bits above a 13-bit PID are sent as ones.
constexpr uint16_t kReservedPid = 0xE000;
constexpr uint16_t kNoProgramInfo = 0xF000;
// Each stream entry carries an ISO 639 language descriptor with no language in it.
constexpr uint8_t kLanguageDescriptor[] = {0x0A, 0x04, 0x00, 0x00, 0x00, 0x00};
constexpr uint16_t kEsInfoLength = 0xF000 | sizeof kLanguageDescriptor;
// Two bytes of transport stream id, one of version, two of section numbers and four of CRC.
constexpr uint16_t kPatFixedLength = 9;  // after section_length, CRC included
// As in the PAT, plus two bytes of clock PID and two of program info length.
constexpr uint16_t kPmtFixedLength = 13;
constexpr uint16_t kPatEntryLength = 4;
// Five bytes of type, PID and info length, then the six of the language descriptor; it must change
// along with the descriptor.
constexpr uint16_t kPmtEntryLength = 11;

constexpr uint8_t kPesStartCode[] = {0x00, 0x00, 0x01};
constexpr uint8_t kPesMarker = 0x80;
constexpr uint8_t kPtsPrefix = 0x21;
constexpr uint8_t kPtsBeforeDtsPrefix = 0x31;
constexpr uint8_t kDtsPrefix = 0x11;
constexpr uint8_t kPtsOnly = 2;
constexpr uint8_t kPtsAndDts = 3;
constexpr size_t kPesLengthCounted = 3;  // the bytes after PES_packet_length up to the header data
constexpr size_t kMaxPesLength = 0xFFFF;
constexpr uint8_t kAccessUnitDelimiter[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0xF0};

constexpr size_t kAdtsHeaderSize = 7;
constexpr size_t kMaxAdtsFrame = 0x1FFF;  // 13 bits of frame length

// Writes into a packet from a position on.
struct PacketWriter {
    // Checks no bounds: the caller must make sure that what it puts fits behind the position.
    std::span<uint8_t> bytes;
    size_t at;

    void Put(uint8_t value) { bytes[at++] = value; }
    void Put16(uint16_t value) {
        Put(static_cast<uint8_t>(value >> 8));
        Put(static_cast<uint8_t>(value));
    }
    void Put32(uint32_t value) {
        Put16(static_cast<uint16_t>(value >> 16));
        Put16(static_cast<uint16_t>(value));
    }
    void Put(ByteSpan values) {
        std::ranges::copy(values, bytes.begin() + static_cast<ptrdiff_t>(at));
        at += values.size();
    }
    void StuffToEnd() { std::fill(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.end(), uint8_t{0xFF}); }
};

std::span<const TsStream> ListedStreams(const TsProgram& program) {
    switch (program.layout) {
    case TS_PROGRAM_FIRST: return std::span(program.streams).first(1);
    case TS_PROGRAM_SECOND: return std::span(program.streams).last(1);
    case TS_PROGRAM_BOTH: break;
    }
    return program.streams;
}

void WritePat(PacketWriter& out, const TsMux& mux) {
    out.Put(kPatTableId);
    // One program gives a length of 9 + 4 = 13. With kTsMaxPrograms entries the section takes 76
    // bytes, so it still fits into one packet.
    out.Put16(
        static_cast<uint16_t>(kSectionSyntax | (kPatFixedLength + kPatEntryLength * mux.programs.size())));
    out.Put16(kTransportStreamId);
    out.Put(kPatVersion);
    out.Put(0);  // section_number
    out.Put(0);  // last_section_number
    for (const TsProgram& program : mux.programs) {
        out.Put16(program.number);
        out.Put16(kReservedPid | program.pmtPid);
    }
}

void WritePmt(PacketWriter& out, const TsProgram& program) {
    const std::span<const TsStream> listed = ListedStreams(program);
    const TsStream& clock = program.streams[program.layout == TS_PROGRAM_FIRST ? 0 : 1];
    out.Put(kPmtTableId);
    // Two streams give a length of 13 + 2 * 11 = 35.
    out.Put16(static_cast<uint16_t>(kSectionSyntax | (kPmtFixedLength + kPmtEntryLength * listed.size())));
    out.Put16(program.number);
    out.Put(kPmtVersion);
    out.Put(0);
    out.Put(0);
    out.Put16(kReservedPid | clock.pid);
    out.Put16(kNoProgramInfo);
    for (const TsStream& stream : listed) {
        out.Put(stream.type);
        out.Put16(kReservedPid | stream.pid);
        out.Put16(kEsInfoLength);
        out.Put(kLanguageDescriptor);
    }
}

// Splits the 33 bits into groups of 3, 15 and 15, each closed by a marker bit of 1; the prefix
// brings the first marker. Time 90,000 with prefix 0x21 becomes 21 00 05 BF 21. The mask makes
// times wrap at 2^33.
void PutTime(Bytes& head, uint8_t prefix, int64_t time) {
    const uint64_t t = static_cast<uint64_t>(time) & kTimeMask;
    head.push_back(static_cast<uint8_t>(prefix | (t >> 30) << 1));
    AppendBigEndian(head, static_cast<uint16_t>((t >> 15 & 0x7FFF) << 1 | 1));
    AppendBigEndian(head, static_cast<uint16_t>((t & 0x7FFF) << 1 | 1));
}

// AAC LC without CRC, buffer fullness 0x7FF, one raw data block.
void TsWriteAdtsHeader(Bytes& head, uint8_t rateIndex, uint8_t channels, size_t frameLength) {
    // The length field counts the header too: a frame of 200 bytes is written as 207, whose low
    // bits fill the fifth and sixth bytes with 0x19 and 0xFF.
    const size_t n = frameLength + kAdtsHeaderSize;
    const uint8_t header[kAdtsHeaderSize] = {
        0xFF,
        0xF1,
        static_cast<uint8_t>(0x40 | rateIndex << 2 | (channels >> 2 & 1)),
        static_cast<uint8_t>((channels & 3) << 6 | (n >> 11 & 3)),
        static_cast<uint8_t>(n >> 3),
        static_cast<uint8_t>((n & 7) << 5 | 0x1F),
        0xFC,
    };
    Append(head, header);
}

}  // namespace

uint32_t Crc32Mpeg2(ByteSpan bytes) {
    uint32_t crc = 0xFFFFFFFF;
    // The top byte of the register, combined with the next input byte, picks the table entry.
    // There is no final inversion, so no bytes at all give 0xFFFFFFFF.
    for (const uint8_t byte : bytes) crc = crc << 8 ^ kCrcTable[(crc >> 24 ^ byte) & 0xFF];
    return crc;
}

// The length must leave room for what the flags announce, as the PCR bytes are written without a
// check. A field with only a PCR has length 7, one byte of flags and six of PCR, and the payload
// begins at 12.
size_t TsWriteAdaptationField(std::span<uint8_t, kTsPacketSize> packet, const TsAdaptationField& field) {
    PacketWriter out{packet, kTsHeaderSize};
    out.Put(field.length);
    const size_t end = out.at + field.length;
    // Length 0 is a field of the length byte alone, without flags, which takes up a single byte of
    // the packet.
    if (field.length == 0) return end;
    out.Put(field.flags);
    if (field.flags & kTsPcrFlag) {
        const uint64_t base = field.pcrBase & kTimeMask;
        out.Put32(static_cast<uint32_t>(base >> 1));
        out.Put(static_cast<uint8_t>((base & 1) << 7 | 0x7E));  // six reserved bits, extension 0
        out.Put(0);
    }
    std::fill(packet.begin() + static_cast<ptrdiff_t>(out.at), packet.begin() + static_cast<ptrdiff_t>(end),
              uint8_t{0xFF});
    return end;
}

void TsWriteSection(std::span<uint8_t, kTsPacketSize> packet, const TsMux& mux, TsPacketKind kind) {
    PacketWriter out{packet, kTsHeaderSize};
    out.Put(0);  // pointer_field
    const size_t start = out.at;
    if (kind == TS_PACKET_PAT) {
        WritePat(out, mux);
    } else {
        WritePmt(out, mux.programs[mux.current]);
    }
    // The CRC covers the section from its table_id and leaves out the pointer field. The argument
    // is computed before Put32 moves the position, so the range ends where the CRC begins.
    out.Put32(Crc32Mpeg2(ByteSpan(packet).subspan(start, out.at - start)));
    out.StuffToEnd();
}

void TsWritePesHead(TsProgram& program, size_t index, const TsFrameInfo& info, size_t frameLength,
                    bool insertHeader) {
    TsStream& stream = program.streams[index];
    // A DTS equal to the PTS says nothing new and is left out, which saves five bytes.
    const bool withDts = info.dts != kTsNoTime && info.dts != info.pts;
    const uint8_t dataLength = withDts ? 10 : 5;
    // Depends on the stream's own setting, not on the insertHeader argument, so the delimiter goes
    // in front of each H.264 frame.
    const bool delimiter = stream.insertHeaders && stream.type == TS_STREAM_H264;
    // A frame above 8,184 bytes goes out without an ADTS header, since its length would not fit
    // into 13 bits.
    const bool adts = insertHeader && index == 0 && frameLength + kAdtsHeaderSize <= kMaxAdtsFrame;
    const bool config = insertHeader && index == 1;
    const size_t inserted = (delimiter ? sizeof kAccessUnitDelimiter : 0) + (adts ? kAdtsHeaderSize : 0) +
                            (config ? stream.config.size() : 0);
    // A frame of 1,000 bytes with only a PTS and nothing inserted gives 3 + 5 + 1000 = 1008.
    const size_t pesLength = kPesLengthCounted + dataLength + inserted + frameLength;

    Bytes& head = stream.head;
    head.clear();
    Append(head, kPesStartCode);
    head.push_back(stream.streamId);
    // Length 0 marks a PES packet of unbounded length, used when the real one exceeds 16 bits.
    AppendBigEndian(head, static_cast<uint16_t>(pesLength <= kMaxPesLength ? pesLength : 0));
    head.push_back(kPesMarker);
    head.push_back(static_cast<uint8_t>((withDts ? kPtsAndDts : kPtsOnly) << 6));
    head.push_back(dataLength);
    PutTime(head, withDts ? kPtsBeforeDtsPrefix : kPtsPrefix, info.pts);
    if (withDts) PutTime(head, kDtsPrefix, info.dts);
    // The delimiter must open the access unit, ahead of the parameter sets.
    if (delimiter) Append(head, kAccessUnitDelimiter);
    if (adts) TsWriteAdtsHeader(head, program.aacRateIndex, program.aacChannels, frameLength);
    if (config) Append(head, stream.config);
}

// One call may finish the head and begin the frame. With a head of 14 bytes, a frame of 300 and
// payloads of 184, the first call writes 14 + 170 bytes and the second the remaining 130. Payload
// bytes beyond the frame's end are left as they were.
void TsWritePesPayload(std::span<uint8_t> payload, TsStream& stream, ByteSpan frame) {
    PacketWriter out{payload, 0};
    if (stream.sent < stream.head.size()) {
        const size_t take = std::min(stream.head.size() - stream.sent, payload.size());
        out.Put(ByteSpan(stream.head).subspan(stream.sent, take));
        stream.sent += take;
    }
    // Must come before the subtraction below, which would wrap below zero while part of the head
    // is still unsent.
    if (out.at == payload.size()) return;
    const size_t frameOffset = stream.sent - stream.head.size();  // the head is out
    const size_t take = std::min(payload.size() - out.at, frame.size() - frameOffset);
    out.Put(frame.subspan(frameOffset, take));
    stream.sent += take;
}
