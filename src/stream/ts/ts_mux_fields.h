// The parts of a packet that the muxer writes: adaptation field, program tables and PES packet.
// Each writes into the packet it is given and no further.
#pragma once

#include "stream/ts/ts_mux.h"

inline constexpr size_t kTsHeaderSize = 4;
inline constexpr size_t kTsPayloadRoom = kTsPacketSize - kTsHeaderSize;
inline constexpr uint8_t kTsPcrFlag = 0x10;
// The length of an adaptation field that holds a PCR and nothing else.
inline constexpr uint8_t kTsPcrFieldLength = 7;

struct TsAdaptationField {
    uint8_t length = 0;  // the bytes after the length byte; those that the flags leave are stuffing
    uint8_t flags = 0;
    uint64_t pcrBase = 0;  // 90 kHz, when the flags hold kTsPcrFlag
};

// Writes the field after the header and returns where the payload begins.
size_t TsWriteAdaptationField(std::span<uint8_t, kTsPacketSize> packet, const TsAdaptationField& field);

// Writes the PAT, or the PMT of the current program, after the header and stuffs the rest.
void TsWriteSection(std::span<uint8_t, kTsPacketSize> packet, const TsMux& mux, TsPacketKind kind);

// Builds the head of the PES packet of the stream's front frame: the PES header and whatever
// headers go in front of the frame.
void TsWritePesHead(TsProgram& program, size_t stream, const TsFrameInfo& info, size_t frameLength,
                    bool insertHeader);

// Fills the payload with the next bytes of the PES packet, head then frame.
void TsWritePesPayload(std::span<uint8_t> payload, TsStream& stream, ByteSpan frame);
