#include "stream/ts/ts_mux.h"

#include <algorithm>

#include "stream/ts/ts_mux_fields.h"

namespace {

constexpr uint16_t kFirstPmtPid = 0x42;
constexpr uint16_t kFirstStreamPid = 0x44;
constexpr uint16_t kPidsPerProgram = 4;
constexpr uint8_t kFirstStreamId = 0xC0;
constexpr uint8_t kSecondStreamId = 0xE0;

constexpr uint64_t kSyncPeriod = 1'024;           // packets
constexpr uint32_t kCountPeriod = 1'024;          // payload packets
constexpr uint64_t kTimePeriod = 64;              // payload packets of a program of the first stream only
constexpr uint64_t kMaxSecondStreamLead = 3'000;  // ticks that the second stream's next frame may lie ahead

constexpr uint8_t kPayloadOnly = 1;
constexpr uint8_t kFieldAndPayload = 3;

enum PrivateType : uint8_t { PRIVATE_SYNC = 0, PRIVATE_TIME = 1, PRIVATE_COUNT = 2 };
constexpr uint8_t kExtendedSyncMarker = 0xC0;

// The sampling frequencies of AAC, by index.
constexpr int32_t kAacRates[] = {96'000, 88'200, 64'000, 48'000, 44'100, 32'000, 24'000,
                                 22'050, 16'000, 12'000, 11'025, 8'000,  7'350};
constexpr size_t kAudioConfigSize = 8;  // sample rate and channel count, two 32-bit values
constexpr int32_t kMaxAacChannels = 7;

size_t ClockStream(const TsProgram& program) { return program.layout == TS_PROGRAM_FIRST ? 0 : 1; }

bool Lists(const TsProgram& program, size_t stream) {
    return program.layout == TS_PROGRAM_BOTH || stream == ClockStream(program);
}

std::optional<TsFrameInfo> FrontOf(const TsStream& stream) {
    TsFrameInfo info;
    if (!stream.queue || TsFrameQueueFront(*stream.queue, info) != TS_OK) return {};
    return info;
}

bool InFrame(const TsProgram& program) {
    return program.streams[0].sent != 0 || program.streams[1].sent != 0;
}

bool IsLater(int64_t later, int64_t earlier, uint64_t by) {
    return later > earlier && static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier) > by;
}

// A configuration frame goes first; otherwise the earliest frame of all programs.
void TsSelectProgram(TsMux& mux) {
    const size_t count = mux.programs.size();
    std::optional<int64_t> earliest;
    size_t chosen = mux.current;
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (mux.current + step) % count;
        const TsProgram& program = mux.programs[index];
        for (size_t stream = 0; stream < program.streams.size(); ++stream) {
            if (!Lists(program, stream)) continue;
            const std::optional<TsFrameInfo> front = FrontOf(program.streams[stream]);
            if (!front) continue;
            if (IsConfigFrame(*front)) {
                mux.current = index;
                return;
            }
            if (!earliest || front->pts < *earliest) {
                earliest = front->pts;
                chosen = index;
            }
        }
    }
    mux.current = chosen;
}

// A program of both streams opens with the second, which carries its clock, and then keeps the
// first from falling behind.
size_t TsSelectStream(const TsProgram& program) {
    if (program.layout != TS_PROGRAM_BOTH) return ClockStream(program);
    if (program.payloadPackets == 0) return 1;
    const std::optional<TsFrameInfo> first = FrontOf(program.streams[0]);
    if (!first) return 1;
    const std::optional<TsFrameInfo> second = FrontOf(program.streams[1]);
    if (IsConfigFrame(*first) || !second || IsLater(second->pts, first->pts, kMaxSecondStreamLead)) return 0;
    return 1;
}

// The presentation time of the frame whose first packet carries the PCR.
uint64_t TsGetPcr(const TsProgram& program) {
    const std::optional<TsFrameInfo> front = FrontOf(program.streams[ClockStream(program)]);
    if (!front) return 0;
    const bool byDecodingTime = program.layout != TS_PROGRAM_FIRST && front->dts != kTsNoTime;
    return static_cast<uint64_t>(byDecodingTime ? front->dts : front->pts);
}

bool WantsHeader(const TsProgram& program, size_t stream) {
    const TsStream& s = program.streams[stream];
    return s.insertHeaders && (stream == 1 || s.type == kTsStreamAacAdts);
}

TsPacketKind ChooseKind(const TsMux& mux, const TsProgram& program, const TsFrameInfo& front) {
    const size_t stream = mux.selected;
    const bool frameStart = program.streams[stream].sent == 0;
    if (mux.sinceSync % kSyncPeriod == 0) return TS_PACKET_SYNC;
    if (mux.countValue >= kCountPeriod) return TS_PACKET_COUNT;
    switch (mux.pending) {
    case TS_PENDING_PAT: return TS_PACKET_PAT;
    case TS_PENDING_PMT: return TS_PACKET_PMT;
    case TS_PENDING_PAYLOAD:
        return frameStart && WantsHeader(program, stream) ? TS_PACKET_PES_WITH_HEADER : TS_PACKET_PES;
    case TS_PENDING_AFTER_HEADER:
        if (!frameStart) return TS_PACKET_PES;
        break;
    case TS_PENDING_NONE: break;
    }
    if (stream == 1 && frameStart) return IsKeyFrame(front) ? TS_PACKET_TIME : TS_PACKET_PES;
    const bool firstOnly = program.layout == TS_PROGRAM_FIRST;
    if (firstOnly && program.payloadPackets % kTimePeriod == 0) return TS_PACKET_TIME;
    if (stream == 0 && frameStart && WantsHeader(program, 0)) return TS_PACKET_PES_WITH_HEADER;
    return TS_PACKET_PES;
}

// Sync and count packets slip in where they fall: what was pending stays pending.
TsPending PendingAfter(TsPacketKind kind, TsPending pending) {
    switch (kind) {
    case TS_PACKET_SYNC:
    case TS_PACKET_COUNT: return pending;
    case TS_PACKET_TIME: return TS_PENDING_PAT;
    case TS_PACKET_PAT: return TS_PENDING_PMT;
    case TS_PACKET_PMT: return TS_PENDING_PAYLOAD;
    case TS_PACKET_PES_WITH_HEADER: return TS_PENDING_AFTER_HEADER;
    case TS_PACKET_PES:
    case TS_PACKET_NEXT_FRAME: break;
    }
    return TS_PENDING_NONE;
}

TsResult TakeConfig(TsMux& mux, TsProgram& program, TsFrameQueue& queue) {
    const ByteSpan frame = TsFrameQueueFrontBytes(queue);
    if (mux.selected == 0) {
        if (frame.size() < kAudioConfigSize) return TS_ERR_BAD_CONFIG;
        const auto rate = static_cast<int32_t>(ReadLittleEndian<uint32_t>(frame, 0));
        const auto channels = static_cast<int32_t>(ReadLittleEndian<uint32_t>(frame, 4));
        const auto found = std::ranges::find(kAacRates, rate);
        const bool known = found != std::end(kAacRates) && channels >= 0 && channels <= kMaxAacChannels;
        if (!known) return TS_ERR_BAD_CONFIG;
        program.aacRateIndex = static_cast<uint8_t>(found - std::begin(kAacRates));
        program.aacChannels = static_cast<uint8_t>(channels);
    } else {
        if (frame.size() > kTsConfigCapacity) return TS_ERR_BAD_CONFIG;
        program.streams[1].config.assign(frame.begin(), frame.end());
    }
    if (!mux.keepFrames) TsFrameQueuePop(queue);
    return TS_CONFIG_TAKEN;
}

void NoteResync(TsMux& mux, const TsFrameInfo& front) {
    if (mux.resyncSeconds <= 0) return;
    const int64_t now = front.pts / kTsClockRate;
    if (mux.lastResync == kTsNoTime) {
        mux.lastResync = now;
    } else if (now - mux.lastResync >= mux.resyncSeconds) {
        mux.sinceSync = 0;
        mux.lastResync = now;
    }
}

void WritePrivate(std::span<uint8_t, kTsPacketSize> packet, TsMux& mux, TsPacketKind kind,
                  const TsFrameInfo& front) {
    Bytes body;
    const int64_t sinceTime = static_cast<int64_t>(mux.totalPackets) - mux.lastTimeMark;
    switch (kind) {
    case TS_PACKET_TIME:
        body.push_back(PRIVATE_TIME);
        AppendBigEndian(body, static_cast<uint16_t>(sinceTime));
        AppendBigEndian(body, mux.baseTime + front.pts / kTsClockRate);
        body.push_back(0);
        mux.lastTimeMark = static_cast<int64_t>(mux.totalPackets);
        break;
    case TS_PACKET_COUNT:
        body.push_back(PRIVATE_COUNT);
        AppendBigEndian(body, static_cast<uint16_t>(mux.countValue));
        body.push_back(0);
        mux.countValue = 0;
        break;
    default:
        body.push_back(PRIVATE_SYNC);
        AppendBigEndian(body, static_cast<uint16_t>(sinceTime));
        body.push_back(0);
        if (mux.extendedSync) {
            body.push_back(kExtendedSyncMarker);
            for (const uint16_t value : *mux.extendedSync) AppendBigEndian(body, value);
        }
        break;
    }
    const auto payload = packet.subspan(kTsHeaderSize);
    std::ranges::copy(body, payload.begin());
    std::fill(payload.begin() + static_cast<ptrdiff_t>(body.size()), payload.end(), uint8_t{0xFF});
}

struct PacketHead {
    uint16_t pid = kTimeBasePid;
    bool unitStart = false;
    uint8_t continuity = 0;
    std::optional<TsAdaptationField> field;
    bool frameDone = false;
};

// Private packets repeat the continuity counter of the packet before them.
PacketHead PlanTableOrPrivate(TsMux& mux, TsProgram& program, TsPacketKind kind) {
    switch (kind) {
    case TS_PACKET_PAT: return {.pid = kPatPid, .unitStart = true, .continuity = mux.patContinuity++};
    case TS_PACKET_PMT:
        return {.pid = program.pmtPid, .unitStart = true, .continuity = program.pmtContinuity++};
    default: return {.continuity = mux.continuity};
    }
}

// A frame's first packet on the clock stream carries the PCR, and the packet that ends the PES
// packet is stuffed up to its end, whichever of its packets that is.
PacketHead PlanPayload(TsMux& mux, TsProgram& program, TsPacketKind kind, const TsFrameInfo& front,
                       ByteSpan frame) {
    TsStream& stream = program.streams[mux.selected];
    PacketHead head{.pid = stream.pid, .unitStart = stream.sent == 0, .continuity = stream.continuity++};
    if (head.unitStart) TsWritePesHead(program, mux.selected, front, frame.size(), kind != TS_PACKET_PES);
    const size_t remaining = stream.head.size() + frame.size() - stream.sent;
    size_t room = kTsPayloadRoom;
    if (head.unitStart && mux.selected == ClockStream(program)) {
        head.field = {.length = kTsPcrFieldLength, .flags = kTsPcrFlag, .pcrBase = TsGetPcr(program)};
        room -= 1 + kTsPcrFieldLength;
    }
    head.frameDone = remaining <= room;
    if (remaining < room) {
        if (!head.field) {
            head.field = TsAdaptationField{};
            --room;  // for the field's length byte
        }
        head.field->length = static_cast<uint8_t>(head.field->length + room - remaining);
    }
    return head;
}

// The contiguous bytes at the ring's write index that a packet may take.
size_t SpaceAtWrite(const TsRing& ring) {
    if (ring.write < ring.read) return ring.read - ring.write - 1;
    return ring.buffer.size() - ring.write - (ring.read == 0 ? 1 : 0);
}

}  // namespace

TsResult TsMuxOpen(TsMux& mux) {
    mux = {};
    constexpr TsProgramStreams kOneStream[] = {TS_PROGRAM_FIRST};
    return TsMuxSetupPrograms(kOneStream, mux);
}

TsResult TsMuxSetupPrograms(std::span<const TsProgramStreams> layouts, TsMux& mux) {
    if (layouts.empty() || layouts.size() > kTsMaxPrograms) return TS_ERR_REFUSED;
    if (!std::ranges::all_of(layouts, [](TsProgramStreams layout) {
            return layout >= TS_PROGRAM_FIRST && layout <= TS_PROGRAM_BOTH;
        })) {
        return TS_ERR_REFUSED;
    }
    mux.programs.assign(layouts.size(), {});
    for (size_t k = 0; k < layouts.size(); ++k) {
        TsProgram& program = mux.programs[k];
        const auto pids = static_cast<uint16_t>(kPidsPerProgram * k);
        program.layout = layouts[k];
        program.number = static_cast<uint16_t>(k + 1);
        program.pmtPid = kFirstPmtPid + pids;
        program.streams[0] = {.pid = static_cast<uint16_t>(kFirstStreamPid + pids),
                              .type = kTsStreamAacAdts,
                              .streamId = kFirstStreamId};
        program.streams[1] = {.pid = static_cast<uint16_t>(kFirstStreamPid + pids + 1),
                              .type = TS_STREAM_H264,
                              .streamId = kSecondStreamId};
    }
    mux.current = 0;
    mux.selected = 0;
    mux.kind = TS_PACKET_NEXT_FRAME;
    return TS_OK;
}

TsResult TsMuxWritePacket(TsMux& mux) {
    if (!mux.ring || mux.ring->buffer.empty() || mux.programs.empty()) return TS_ERR_NO_FRAME;
    TsRing& ring = *mux.ring;
    const bool inPlace = SpaceAtWrite(ring) >= kTsPacketSize;
    const std::span<uint8_t, kTsPacketSize> packet =
        inPlace ? std::span<uint8_t, kTsPacketSize>(ring.buffer.data() + ring.write, kTsPacketSize)
                : ring.scratch;

    if (mux.kind == TS_PACKET_NEXT_FRAME) TsSelectProgram(mux);
    TsProgram& program = mux.programs[mux.current];
    if (!InFrame(program)) mux.selected = TsSelectStream(program);
    TsStream& stream = program.streams[mux.selected];
    const std::optional<TsFrameInfo> front = FrontOf(stream);
    if (!front) return TS_ERR_NO_FRAME;
    if (IsConfigFrame(*front)) return TakeConfig(mux, program, *stream.queue);

    const ByteSpan frame = TsFrameQueueFrontBytes(*stream.queue);
    // A caller that popped the frame under way starts its successor afresh.
    if (stream.sent > stream.head.size() + frame.size()) stream.sent = 0;
    NoteResync(mux, *front);
    const TsPacketKind kind = ChooseKind(mux, program, *front);
    mux.kind = kind;
    const bool payload = kind == TS_PACKET_PES || kind == TS_PACKET_PES_WITH_HEADER;
    const PacketHead head =
        payload ? PlanPayload(mux, program, kind, *front, frame) : PlanTableOrPrivate(mux, program, kind);

    packet[0] = kTsSyncByte;
    packet[1] = static_cast<uint8_t>((head.unitStart ? 0x40 : 0) | head.pid >> 8);
    packet[2] = static_cast<uint8_t>(head.pid);
    packet[3] =
        static_cast<uint8_t>((head.field ? kFieldAndPayload : kPayloadOnly) << 4 | (head.continuity & 0x0F));
    if (payload) {
        const size_t start = head.field ? TsWriteAdaptationField(packet, *head.field) : kTsHeaderSize;
        TsWritePesPayload(std::span(packet).subspan(start), stream, frame);
        ++program.payloadPackets;
        ++mux.payloadPackets;
        if (mux.countPackets) ++mux.countValue;
    } else if (kind == TS_PACKET_PAT || kind == TS_PACKET_PMT) {
        TsWriteSection(packet, mux, kind);
    } else {
        WritePrivate(packet, mux, kind, *front);
    }
    mux.continuity = head.continuity;
    mux.pending = PendingAfter(kind, mux.pending);

    if (inPlace) {
        ring.write = (ring.write + kTsPacketSize) % ring.buffer.size();
        ring.bytesWritten += kTsPacketSize;
    } else {
        TsRingPutPacket(ring, ring.scratch);  // a full ring loses the packet
    }
    ++mux.totalPackets;
    ++mux.sinceSync;
    if (!head.frameDone) return TS_OK;
    stream.sent = 0;
    stream.head.clear();
    if (!mux.keepFrames) TsFrameQueuePop(*stream.queue);
    mux.lastCompleted = static_cast<int>(mux.selected);
    mux.kind = TS_PACKET_NEXT_FRAME;
    return mux.selected == 0 ? TS_FIRST_FRAME_DONE : TS_SECOND_FRAME_DONE;
}
