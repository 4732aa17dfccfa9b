// Transport streams as the camera writes them, made to measure.
#pragma once

#include <optional>

#include "stream/ts/ts_packet.h"

inline constexpr size_t kTsRoom = kTsPacketSize - 4;

// One packet; a payload shorter than the room is padded with an adaptation field.
inline Bytes TsPacketOf(uint16_t pid, bool startsUnit, ByteSpan payload) {
    Bytes packet = {kTsSyncByte, static_cast<uint8_t>((startsUnit ? 0x40 : 0) | pid >> 8),
                    static_cast<uint8_t>(pid), 0x10};
    if (payload.size() < kTsRoom) {
        packet[3] = 0x30;
        const size_t spare = kTsRoom - payload.size();
        packet.push_back(static_cast<uint8_t>(spare - 1));
        if (spare > 1) packet.push_back(0);
        packet.resize(4 + spare, 0xFF);
    }
    Append(packet, payload);
    return packet;
}

// A video PES header, with a PTS or without, and no length: it runs as far as the packets of its
// unit.
inline Bytes PesHeaderOf(std::optional<uint64_t> pts) {
    if (!pts) return {0, 0, 1, 0xE0, 0, 0, 0x80, 0, 0};
    Bytes header = {0, 0, 1, 0xE0, 0, 0, 0x80, 0x80, 5};
    for (const uint64_t stamp :
         {0x21 | (*pts >> 30 & 7) << 1, *pts >> 22, *pts >> 14 | 1, *pts >> 7, *pts << 1 | 1}) {
        header.push_back(static_cast<uint8_t>(stamp));
    }
    return header;
}

// One PES packet holding the frame, in as many TS packets as it takes.
inline Bytes PesPacketsOf(uint16_t pid, std::optional<uint64_t> pts, ByteSpan frame) {
    Bytes unit = PesHeaderOf(pts);
    Append(unit, frame);
    Bytes packets;
    for (size_t at = 0; at < unit.size(); at += kTsRoom) {
        Append(packets,
               TsPacketOf(pid, at == 0, ByteSpan(unit).subspan(at, std::min(kTsRoom, unit.size() - at))));
    }
    return packets;
}

// A section with a pointer field in front and a CRC of zeros behind.
inline Bytes SectionOf(uint8_t tableId, uint16_t extension, ByteSpan body) {
    Bytes section = {0, tableId};
    AppendBigEndian<uint16_t>(section, static_cast<uint16_t>(0xB000 | (body.size() + 9)));
    AppendBigEndian(section, extension);
    Append(section, Bytes{0xC1, 0, 0});
    Append(section, body);
    AppendBigEndian<uint32_t>(section, 0);
    return section;
}

inline Bytes PatOf(uint16_t pmtPid) {
    Bytes body;
    for (const uint16_t program : {0, 1}) {
        AppendBigEndian(body, program);
        AppendBigEndian<uint16_t>(body, static_cast<uint16_t>(0xE000 | (program ? pmtPid : 0x10)));
    }
    return SectionOf(0, 1, body);
}

struct StreamEntry {
    uint8_t type;
    uint16_t pid;
};

inline Bytes PmtOf(std::initializer_list<StreamEntry> streams) {
    Bytes body = {0xE1, 0x00, 0xF0, 0x02, 0xAA, 0xBB};  // a PCR PID and two bytes of program info
    for (const StreamEntry& stream : streams) {
        body.push_back(stream.type);
        AppendBigEndian<uint16_t>(body, static_cast<uint16_t>(0xE000 | stream.pid));
        Append(body, Bytes{0xF0, 0x01, 0x0A});
    }
    return SectionOf(2, 1, body);
}

inline Bytes TimeBaseOf(uint8_t marker, int64_t seconds) {
    Bytes payload = {marker, 0, 0};
    AppendBigEndian(payload, seconds);
    payload.resize(kTsRoom, 0xFF);
    return TsPacketOf(kTimeBasePid, false, payload);
}
