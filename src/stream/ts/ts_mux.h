// Writes an MPEG transport stream in the dialect that the camera reads: the frames of a queue go out
// as PES packets, one 188-byte packet per call, and between them come the program tables and the
// camera's private packets on the time-base PID (a sync packet, a time packet with the calendar
// time, a count packet). The packets collect in a ring, from which the sender takes them.
#pragma once

#include <array>
#include <optional>

#include "stream/ts/ts_packet.h"

// What the calls of this file return.
enum TsResult : int {
    TS_OK = 0,
    TS_ERR_REFUSED = -1,     // no room, no free slot, an empty frame or an empty queue
    TS_ERR_NO_FRAME = -2,    // the stream that is due has no frame queued: nothing was written
    TS_ERR_BAD_CONFIG = -3,  // a configuration frame that cannot be used: it stays queued
    // TsMuxWritePacket: TS_OK when the packet ended no frame, else what it ended.
    TS_FIRST_FRAME_DONE = 1,
    TS_SECOND_FRAME_DONE = 2,
    TS_CONFIG_TAKEN = 3,  // a configuration frame was stored, and no packet written
};

// The packet ring. One byte always stays free, so a ring of n bytes holds n - 1 of them.
struct TsRing {
    Bytes buffer;
    // A packet that the space before the buffer's end cannot hold is built here and copied in.
    std::array<uint8_t, kTsPacketSize> scratch{};
    size_t read = 0;
    size_t write = 0;
    uint64_t bytesWritten = 0;
    uint64_t bytesRead = 0;
};

// TS_ERR_REFUSED when the size cannot hold a packet.
TsResult TsRingInit(TsRing& ring, size_t size);
// Releases the buffer and clears the indexes and counters.
void TsRingFree(TsRing& ring);
size_t TsRingUsed(const TsRing& ring);
// TS_ERR_REFUSED, and nothing written, when fewer than a packet's bytes are free.
TsResult TsRingPutPacket(TsRing& ring, std::span<const uint8_t, kTsPacketSize> packet);
// Appends every byte of the ring, oldest first, and empties it. Returns the count.
size_t TsRingDrain(TsRing& ring, Bytes& out);

inline constexpr size_t kTsFrameSlots = 128;
inline constexpr size_t kTsFrameQueueSize = 4'096;
inline constexpr int32_t kTsClockRate = 90'000;
inline constexpr int64_t kTsNoTime = -1;

// Bits 31 to 29 of the flags hold the frame kind, bit 28 marks a key frame.
inline constexpr uint32_t kTsFrameKindShift = 29;
inline constexpr uint32_t kTsConfigFrame = 1u << kTsFrameKindShift;
inline constexpr uint32_t kTsKeyFrame = 1u << 28;

struct TsFrameInfo {
    uint32_t flags = 0;
    int64_t pts = 0;  // 90 kHz
    int64_t dts = 0;  // kTsNoTime when the frame has none
};

inline bool IsConfigFrame(const TsFrameInfo& info) { return info.flags >> kTsFrameKindShift == 1; }
inline bool IsKeyFrame(const TsFrameInfo& info) { return (info.flags & kTsKeyFrame) != 0; }

// Maps the input clock onto a continuous output timeline: the input's last time and the output
// time at it, and the pair that held before the last wrap or jump. kTsNoTime until the first frame.
struct TsTimeMapping {
    int64_t lastIn = kTsNoTime;
    int64_t lastOut = kTsNoTime;
    int64_t previousIn = kTsNoTime;
    int64_t previousOut = kTsNoTime;
};

// The frames waiting to be multiplexed, each whole in one buffer. As in a ring, one slot stays
// empty and one byte stays free: a queue holds kTsFrameSlots - 1 frames of size - 1 bytes at most.
struct TsFrameQueue {
    Bytes data;
    std::array<size_t, kTsFrameSlots> starts{};
    std::array<size_t, kTsFrameSlots> ends{};
    std::array<TsFrameInfo, kTsFrameSlots> infos{};
    int32_t clockRate = 0;
    TsTimeMapping mapping;
    size_t read = 0;
    size_t write = 0;
};

TsResult TsFrameQueueInit(TsFrameQueue& queue, size_t size = kTsFrameQueueSize);
// Releases the buffer and clears the size, the indexes, the clock and the mapping.
void TsFrameQueueFree(TsFrameQueue& queue);
bool TsFrameQueueIsFull(const TsFrameQueue& queue);
// TS_ERR_REFUSED when the frame is empty, the queue full or its buffer without room.
TsResult TsFrameQueuePush(TsFrameQueue& queue, ByteSpan frame);
// Sets the information of the frame pushed last. The first frame's PTS starts the timeline.
TsResult TsFrameQueueSetInfo(TsFrameQueue& queue, const TsFrameInfo& info);
// The oldest frame's information with its times mapped, which may move the timeline on.
TsResult TsFrameQueueFront(TsFrameQueue& queue, TsFrameInfo& out);
// The oldest frame's length, 0 when the queue is empty.
size_t TsFrameQueueFrontLength(const TsFrameQueue& queue);
ByteSpan TsFrameQueueFrontBytes(const TsFrameQueue& queue);
TsResult TsFrameQueuePop(TsFrameQueue& queue);

enum TsPacketKind : uint8_t {
    TS_PACKET_PES = 0,
    TS_PACKET_SYNC = 1,   // private, sub-type 0
    TS_PACKET_COUNT = 2,  // private, sub-type 2
    TS_PACKET_TIME = 3,   // private, sub-type 1
    TS_PACKET_PAT = 4,
    TS_PACKET_PMT = 5,
    TS_PACKET_PES_WITH_HEADER = 6,  // an ADTS header or the stored configuration goes in front
    TS_PACKET_NEXT_FRAME = 7,       // choose the program for the next frame, then as TS_PACKET_PES
};

// Which streams a program has. The first is the audio stream, the second the video stream; the
// second stream carries the clock of a program that has it.
enum TsProgramStreams : uint8_t {
    TS_PROGRAM_FIRST = 1,
    TS_PROGRAM_SECOND = 2,
    TS_PROGRAM_BOTH = 3,
};

inline constexpr uint8_t kTsStreamAacAdts = 0x0F;
inline constexpr size_t kTsConfigCapacity = 1'024;
inline constexpr size_t kTsMaxPrograms = 16;

struct TsStream {
    TsFrameQueue* queue = nullptr;  // the caller's
    uint16_t pid = 0;
    uint8_t type = 0;
    uint8_t streamId = 0;
    uint8_t continuity = 0;
    // An ADTS header in front of each frame of a first stream of type kTsStreamAacAdts; the stored
    // configuration in front of a second stream's frame that follows the program map; an access
    // unit delimiter in front of each frame of a stream of type TS_STREAM_H264.
    bool insertHeaders = false;
    Bytes config;     // the second stream's latest configuration frame
    Bytes head;       // the PES header and inserted headers of the frame being sent
    size_t sent = 0;  // bytes of the PES packet, head then frame, already written
};

struct TsProgram {
    TsProgramStreams layout = TS_PROGRAM_FIRST;
    std::array<TsStream, 2> streams;
    uint16_t number = 0;
    uint16_t pmtPid = 0;
    uint8_t pmtContinuity = 0;
    uint8_t aacRateIndex = 0;  // from the first stream's configuration frame
    uint8_t aacChannels = 0;
    uint64_t payloadPackets = 0;
};

// What the packet after the last one must be: the program tables follow a time packet in order.
enum TsPending : uint8_t {
    TS_PENDING_NONE,
    TS_PENDING_PAT,
    TS_PENDING_PMT,
    TS_PENDING_PAYLOAD,  // the tables are out: the frame may need its header inserted
    TS_PENDING_AFTER_HEADER,
};

struct TsMux {
    TsRing* ring = nullptr;  // the caller's
    std::vector<TsProgram> programs;
    size_t current = 0;
    size_t selected = 0;  // the stream of the current program that is being sent
    uint8_t patContinuity = 0;
    uint8_t continuity = 0;  // of the last packet: the private packets repeat it
    uint64_t totalPackets = 0;
    uint64_t payloadPackets = 0;
    int64_t lastTimeMark = -1;  // the total packet count at the last time packet
    uint64_t sinceSync = 0;     // a sync packet whenever this reaches a multiple of 1,024
    // When set, a count packet reports every 1,024 payload packets.
    bool countPackets = false;
    uint32_t countValue = 0;
    // When above 0, the sync period restarts each time the frames' clock has moved on this far.
    int64_t resyncSeconds = 0;
    int64_t lastResync = kTsNoTime;
    // When set, each sync packet carries these two values after its fixed bytes.
    std::optional<std::array<uint16_t, 2>> extendedSync;
    bool keepFrames = false;  // when set, the caller pops the frames that were sent
    TsPending pending = TS_PENDING_NONE;
    TsPacketKind kind = TS_PACKET_NEXT_FRAME;
    int lastCompleted = -1;  // the stream of the last frame ended
    int64_t baseTime = 0;    // the calendar second at the frames' time 0
};

// One program of one stream, every counter cleared. The caller sets the ring and the queues.
TsResult TsMuxOpen(TsMux& mux);
// One program for each entry, each with its PIDs, default stream types and ids and no queue.
// TS_ERR_REFUSED for no program or more than kTsMaxPrograms.
TsResult TsMuxSetupPrograms(std::span<const TsProgramStreams> layouts, TsMux& mux);
// Writes one packet, or none when it returns TS_ERR_NO_FRAME, TS_ERR_BAD_CONFIG or TS_CONFIG_TAKEN.
// A packet that finds the ring full is lost.
TsResult TsMuxWritePacket(TsMux& mux);

// CRC-32/MPEG-2: a section whose CRC is appended most significant byte first checks to 0.
uint32_t Crc32Mpeg2(ByteSpan bytes);
