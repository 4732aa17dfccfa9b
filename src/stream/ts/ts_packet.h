// The layers of an MPEG transport stream that both TS readers share: packets, PES headers and the
// program tables.
#pragma once

#include <optional>
#include <vector>

#include "core/bytes.h"

inline constexpr size_t kTsPacketSize = 188;
inline constexpr uint8_t kTsSyncByte = 0x47;

inline constexpr uint16_t kPatPid = 0x0000;
// The camera sends its time base on the PID that the standard keeps for null packets.
inline constexpr uint16_t kTimeBasePid = 0x1FFF;

struct TsPacket {
    uint16_t pid;
    bool startsUnit;
    std::span<const uint8_t> payload;  // empty when the packet carries none
};

// Empty when the sync byte is missing or the adaptation field overruns the packet.
std::optional<TsPacket> ParseTsPacket(std::span<const uint8_t, kTsPacketSize> bytes);

// PTS values count a 90 kHz clock in 33 bits.
inline constexpr uint64_t kPtsModulus = uint64_t{1} << 33;
inline constexpr int64_t kPtsTicksPerMs = 90;

struct PesHeader {
    std::optional<uint64_t> pts;
    ByteSpan data;  // what follows the header in this packet
};

// Empty unless the payload begins with a PES start code and holds the whole header.
std::optional<PesHeader> ParsePesHeader(ByteSpan payload);

struct PatProgram {
    uint16_t number;
    uint16_t pmtPid;
};

struct PmtStream {
    uint8_t type;
    uint16_t pid;
    ByteSpan esInfo;  // points into the section
};

// The stream types of a program map that the camera's devices send.
enum TsStreamType : uint8_t {
    TS_STREAM_H264 = 0x1B,
    TS_STREAM_H265 = 0x24,
    TS_STREAM_G711A_8K = 0x90,
    TS_STREAM_G711U_16K = 0x91,
    TS_STREAM_WAVE_AUDIO = 0x92,  // each frame tells its format: a WAVE header, or ADTS
};

// Each takes the payload that starts a section, pointer field first, and lists what a section
// whole within those bytes holds; a section that does not fit lists nothing. Its CRC is not checked.
// The program of number 0 names the network PID and is left out.
std::vector<PatProgram> ParsePat(ByteSpan payload);
std::vector<PmtStream> ParsePmt(ByteSpan payload);
