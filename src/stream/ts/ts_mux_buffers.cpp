// The muxer's two buffers: the ring that its packets go to and the queue that its frames come from.
#include <new>

#include "stream/ts/ts_mux.h"

namespace {

// A time that lies further than this from the input's last time belongs to another stretch of
// the input clock.
constexpr int64_t kMappingWindowSeconds = 16;
// Input clocks wrap at a multiple of this: 2^33 for PTS, 2^32 for a 32-bit counter.
constexpr int64_t kClockWrapUnit = int64_t{1} << 27;

// One byte stays unused, so equal indexes can only mean an empty ring. With 1,000 bytes, read at
// 100 and write at 900, the free space is 1000 - 900 + 100 - 1 = 199.
size_t FreeBytes(const TsRing& ring) {
    if (ring.buffer.empty()) return 0;
    if (ring.write < ring.read) return ring.read - ring.write - 1;
    return ring.buffer.size() - ring.write + ring.read - 1;
}

size_t NextSlot(size_t slot) { return (slot + 1) % kTsFrameSlots; }
// Adds the slot count before subtracting because the index is unsigned: slot 0 gives 127.
size_t PreviousSlot(size_t slot) { return (slot + kTsFrameSlots - 1) % kTsFrameSlots; }
bool IsEmpty(const TsFrameQueue& queue) { return queue.read == queue.write; }

// Modular, so that no input time can overflow.
int64_t Plus(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Minus(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
// Subtracts as unsigned, since the gap between two signed times can exceed the range of int64_t.
uint64_t Distance(int64_t a, int64_t b) {
    return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                 : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

// Moves the input's last time to t, keeping the offset between the clocks.
void Advance(TsTimeMapping& mapping, int64_t t) {
    // The output must move first, while lastIn still holds the old input time.
    mapping.lastOut = Plus(mapping.lastOut, Minus(t, mapping.lastIn));
    mapping.lastIn = t;
}

void StartStretch(TsTimeMapping& mapping, int64_t t, int64_t outputAtT) {
    // The old pair is kept so that frames still arriving from before the break can be mapped with
    // its offset.
    mapping.previousIn = mapping.lastIn;
    mapping.previousOut = mapping.lastOut;
    mapping.lastIn = t;
    mapping.lastOut = outputAtT;
}

// Mapping the same frame again changes nothing, so any caller may map a fresh copy.
void TsMapTimestamps(TsFrameInfo& info, TsFrameQueue& queue) {
    TsTimeMapping& mapping = queue.mapping;
    const int64_t window = kMappingWindowSeconds * queue.clockRate;
    const int64_t t = info.pts;
    // A time near 0 after a larger one may be a wrap. It counts as one only if a multiple of 2^27
    // lies above lastIn and within the window of it. At 90 kHz the window is 1,440,000 ticks: with
    // lastIn 2^33 - 90,000 and t 3,000, wrap becomes 2^33 and the output moves on by 93,000 ticks,
    // as the input clock did.
    if (t < mapping.lastIn && t < window) {
        const int64_t wrap = Plus(mapping.lastIn, window) & ~(kClockWrapUnit - 1);
        if (wrap != 0 && mapping.lastIn < wrap) {
            StartStretch(mapping, t, Plus(Minus(mapping.lastOut, mapping.lastIn), Plus(t, wrap)));
        }
    }
    int64_t offset = 0;
    if (Distance(t, mapping.lastIn) <= static_cast<uint64_t>(window)) {
        // Only a later time moves the mapping. A reordered frame, whose time lies a little back,
        // takes the same offset and leaves lastIn alone.
        if (t > mapping.lastIn) Advance(mapping, t);
        offset = Minus(mapping.lastOut, mapping.lastIn);
    } else if (Distance(t, mapping.previousIn) <= static_cast<uint64_t>(window)) {
        offset = Minus(mapping.previousOut, mapping.previousIn);  // late from before the wrap
    } else {
        // The input jumped: the output goes on from there at the same offset.
        offset = Minus(mapping.lastOut, mapping.lastIn);
        StartStretch(mapping, t, Plus(t, offset));
    }
    info.pts = Plus(info.pts, offset);
    if (info.dts != kTsNoTime) info.dts = Plus(info.dts, offset);
}

}  // namespace

TsResult TsRingInit(TsRing& ring, size_t size) {
    TsRingFree(ring);
    // As one byte stays free, a ring of exactly 188 bytes could never take a packet; 189 is the
    // smallest size accepted.
    if (size <= kTsPacketSize) return TS_ERR_REFUSED;
    try {
        ring.buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return TS_ERR_REFUSED;
    }
    return TS_OK;
}

void TsRingFree(TsRing& ring) {
    ring.buffer = Bytes();
    ring.read = ring.write = 0;
    ring.bytesWritten = ring.bytesRead = 0;
}

size_t TsRingUsed(const TsRing& ring) {
    return ring.buffer.empty() ? 0 : ring.buffer.size() - 1 - FreeBytes(ring);
}

TsResult TsRingPutPacket(TsRing& ring, std::span<const uint8_t, kTsPacketSize> packet) {
    // This also stops a ring without a buffer, for which FreeBytes gives 0, before the modulo
    // below would divide by zero.
    if (FreeBytes(ring) < kTsPacketSize) return TS_ERR_REFUSED;
    const size_t size = ring.buffer.size();
    // With 1,000 bytes and write at 900, 100 bytes go to the end, 88 to the start, and write
    // becomes 88.
    const size_t first = std::min(kTsPacketSize, size - ring.write);
    std::copy_n(packet.begin(), first, ring.buffer.begin() + static_cast<ptrdiff_t>(ring.write));
    std::copy(packet.begin() + static_cast<ptrdiff_t>(first), packet.end(), ring.buffer.begin());
    ring.write = (ring.write + kTsPacketSize) % size;
    ring.bytesWritten += kTsPacketSize;
    return TS_OK;
}

size_t TsRingDrain(TsRing& ring, Bytes& out) {
    const size_t count = TsRingUsed(ring);
    if (count == 0) return 0;
    const ByteSpan buffer = ring.buffer;
    const size_t first = std::min(count, buffer.size() - ring.read);
    Append(out, buffer.subspan(ring.read, first));
    // Copies nothing when the used bytes do not run past the buffer's end, because first then
    // equals count.
    Append(out, buffer.first(count - first));
    ring.read = ring.write;
    ring.bytesRead += count;
    return count;
}

TsResult TsFrameQueueInit(TsFrameQueue& queue, size_t size) {
    TsFrameQueueFree(queue);
    if (size == 0) return TS_ERR_REFUSED;
    try {
        queue.data.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return TS_ERR_REFUSED;
    }
    queue.clockRate = kTsClockRate;
    return TS_OK;
}

void TsFrameQueueFree(TsFrameQueue& queue) {
    queue.data = Bytes();
    // The slot arrays can keep their old values: equal indexes mark the queue empty, and a push
    // rewrites its slot.
    queue.read = queue.write = 0;
    queue.clockRate = 0;
    queue.mapping = {};
}

bool TsFrameQueueIsFull(const TsFrameQueue& queue) { return NextSlot(queue.write) == queue.read; }

TsResult TsFrameQueuePush(TsFrameQueue& queue, ByteSpan frame) {
    if (frame.empty() || TsFrameQueueIsFull(queue)) return TS_ERR_REFUSED;
    const size_t size = queue.data.size();
    size_t room = size;
    size_t offset = 0;
    // An empty queue starts again at offset 0 with the whole buffer as room. Otherwise the frame
    // must fit in one piece: with 4,096 bytes, oldest 3,000 and newest 3,900, a frame of 500 does
    // not fit in the last 196 bytes and goes to offset 0, where 3,000 are free.
    if (!IsEmpty(queue)) {
        const size_t oldest = queue.starts[queue.read];
        const size_t newest = queue.ends[PreviousSlot(queue.write)];
        if (newest < oldest) {
            room = oldest - newest;
            offset = newest;
        } else {
            // Either after the newest frame or, when it is too short there, at the buffer's start.
            room = std::max(size - newest, oldest);
            offset = size - newest < frame.size() ? 0 : newest;
        }
    }
    // Refusing an exact fit of the room keeps the newest end from meeting the oldest start. A
    // queue without a buffer has room 0 and refuses here too.
    if (frame.size() >= room) return TS_ERR_REFUSED;
    std::ranges::copy(frame, queue.data.begin() + static_cast<ptrdiff_t>(offset));
    queue.starts[queue.write] = offset;
    queue.ends[queue.write] = offset + frame.size();
    queue.infos[queue.write] = {};
    queue.write = NextSlot(queue.write);
    return TS_OK;
}

TsResult TsFrameQueueSetInfo(TsFrameQueue& queue, const TsFrameInfo& info) {
    if (IsEmpty(queue)) return TS_ERR_REFUSED;
    // Reaches only the newest slot, so the call belongs between a frame's push and the next one.
    queue.infos[PreviousSlot(queue.write)] = info;
    if (queue.mapping.lastIn == kTsNoTime) {
        queue.mapping = {
            .lastIn = info.pts, .lastOut = info.pts, .previousIn = info.pts, .previousOut = info.pts};
    }
    return TS_OK;
}

TsResult TsFrameQueueFront(TsFrameQueue& queue, TsFrameInfo& out) {
    if (IsEmpty(queue)) return TS_ERR_REFUSED;
    // Maps a copy and leaves the stored times raw, so repeated calls do not add the offset twice.
    out = queue.infos[queue.read];
    TsMapTimestamps(out, queue);
    return TS_OK;
}

size_t TsFrameQueueFrontLength(const TsFrameQueue& queue) {
    return IsEmpty(queue) ? 0 : queue.ends[queue.read] - queue.starts[queue.read];
}

ByteSpan TsFrameQueueFrontBytes(const TsFrameQueue& queue) {
    if (IsEmpty(queue)) return {};
    // A view into the queue's buffer: once the frame is popped, a later push may overwrite these
    // bytes.
    return ByteSpan(queue.data).subspan(queue.starts[queue.read], TsFrameQueueFrontLength(queue));
}

TsResult TsFrameQueuePop(TsFrameQueue& queue) {
    if (IsEmpty(queue)) return TS_ERR_REFUSED;
    queue.read = NextSlot(queue.read);
    return TS_OK;
}
