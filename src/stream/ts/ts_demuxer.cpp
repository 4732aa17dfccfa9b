#include "stream/ts/ts_demuxer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

constexpr uint8_t kTimeBaseMarker = 1;
constexpr size_t kTimeBaseOffset = 3;

bool IsAudioType(uint8_t type) { return type >= TS_STREAM_G711A_8K && type <= TS_STREAM_WAVE_AUDIO; }

}  // namespace

SockError CTsDemuxer::Feed(ByteSpan bytes) {
    while (!bytes.empty()) {
        if (!m_partial.empty()) {
            const size_t take = std::min(kTsPacketSize - m_partial.size(), bytes.size());
            Append(m_partial, bytes.first(take));
            bytes = bytes.subspan(take);
            if (m_partial.size() < kTsPacketSize) break;
            std::array<uint8_t, kTsPacketSize> packet;
            std::ranges::copy(m_partial, packet.begin());
            m_partial.clear();
            if (const SockError error = HandlePacket(packet); error != SOCK_OK) return Fail(error);
            continue;
        }
        if (bytes[0] != kTsSyncByte) {
            if (m_mode == TS_SYNC_STRICT) return Fail(SOCK_ERR_TS_FORMAT);
            m_videoLost = true;
            const auto sync = std::ranges::find(bytes, kTsSyncByte);
            const auto skipped = static_cast<size_t>(sync - bytes.begin());
            m_skipped += skipped;
            if (m_skipped > kMaxBytesBeforeSync) return Fail(SOCK_ERR_PROTOCOL);
            bytes = bytes.subspan(skipped);
            continue;
        }
        m_skipped = 0;
        if (bytes.size() < kTsPacketSize) {
            m_partial.assign(bytes.begin(), bytes.end());
            break;
        }
        if (const SockError error = HandlePacket(bytes.first<kTsPacketSize>()); error != SOCK_OK) {
            return Fail(error);
        }
        bytes = bytes.subspan(kTsPacketSize);
    }
    return SOCK_OK;
}

void CTsDemuxer::Flush() {
    Complete(m_video, true);
    Complete(m_audio, false);
}

void CTsDemuxer::DropPending() {
    m_videoLost = true;
    m_partial.clear();
    m_skipped = 0;
    m_video = {};
    m_audio = {};
}

void CTsDemuxer::SetBaseTime(int64_t seconds) {
    m_baseTime = seconds;
    m_totalMs = 0;
    m_lastVideoPts.reset();
}

SockError CTsDemuxer::HandlePacket(std::span<const uint8_t, kTsPacketSize> bytes) {
    const std::optional<TsPacket> packet = ParseTsPacket(bytes);
    if (!packet) {
        // The payload of a broken packet is lost, and with it the frame that it belonged to.
        const uint16_t pid = ReadBigEndian<uint16_t>(bytes, 1) & 0x1FFF;
        if (pid == m_pids.video) {
            m_video = {};
            m_videoLost = true;
        }
        if (pid == m_pids.audio) m_audio = {};
        return SOCK_OK;
    }
    if (packet->pid == m_pids.video) return HandleMedia(m_video, true, *packet);
    if (packet->pid == m_pids.audio) return HandleMedia(m_audio, false, *packet);
    if (packet->pid == kPatPid) {
        HandlePat(*packet);
    } else if (packet->pid == m_pids.pmt) {
        HandlePmt(*packet);
    } else if (packet->pid == kTimeBasePid) {
        HandleTimeBase(packet->payload);
    }
    return SOCK_OK;
}

SockError CTsDemuxer::HandleMedia(Assembly& assembly, bool video, const TsPacket& packet) {
    ByteSpan data = packet.payload;
    if (data.empty()) return SOCK_OK;
    if (packet.startsUnit) {
        const std::optional<PesHeader> pes = ParsePesHeader(data);
        // A picture may span several PES packets, which then share its presentation time; one
        // without a time of its own goes on with the frame begun, and so keeps the picture whole.
        const bool continues = assembly.begun && pes && (!pes->pts || pes->pts == assembly.pts);
        if (!continues) {
            const bool timed = pes && pes->pts;
            const int64_t time = video && timed ? AdvanceTimeline(*pes->pts) : StreamTime();
            // The older stream stamps a picture with the time at which its successor began.
            if (video && timed && m_mode == TS_SYNC_SEARCH) assembly.frame.time = time;
            Complete(assembly, video);
            if (!pes) return SOCK_OK;
            assembly.begun = true;
            assembly.pts = pes->pts;
            if (timed) assembly.frame.ptsMs = static_cast<int64_t>(*pes->pts) / kPtsTicksPerMs;
            if (video) assembly.frame.time = time;
        }
        data = pes->data;
    } else if (!assembly.begun) {
        return SOCK_OK;
    }
    // Nothing in a PES packet tells that its picture ends with it: a camera may cut any picture
    // into several, and change how it does so at any key picture. A picture is whole only when its
    // successor begins.
    if (assembly.frame.payload.size() + data.size() > kFrameCapacity) return SOCK_ERR_TS_FORMAT;
    Append(assembly.frame.payload, data);
    return SOCK_OK;
}

void CTsDemuxer::HandlePat(const TsPacket& packet) {
    if (!packet.startsUnit) return;
    const std::vector<PatProgram> programs = ParsePat(packet.payload);
    if (!programs.empty()) m_pids.pmt = programs.front().pmtPid;
}

void CTsDemuxer::HandlePmt(const TsPacket& packet) {
    if (!packet.startsUnit) return;
    const std::vector<PmtStream> streams = ParsePmt(packet.payload);
    for (const PmtStream& stream : streams) {
        if (stream.type == TS_STREAM_H264 || stream.type == TS_STREAM_H265) m_pids.video = stream.pid;
        if (IsAudioType(stream.type)) {
            m_hasAudio = true;
            m_pids.audio = stream.pid;
            m_sink.OnAudioStreamType(static_cast<TsStreamType>(stream.type));
        }
    }
    m_pmtSeen |= !streams.empty();
}

void CTsDemuxer::HandleTimeBase(ByteSpan payload) {
    if (payload.size() < kTimeBaseOffset + sizeof(int64_t) || payload[0] != kTimeBaseMarker) return;
    const auto seconds = ReadBigEndian<int64_t>(payload, kTimeBaseOffset);
    SetBaseTime(seconds);
    m_sink.OnTimeBase(seconds);
}

void CTsDemuxer::Complete(Assembly& assembly, bool video) {
    const bool whole = assembly.begun && !assembly.frame.payload.empty();
    FrameSlot frame = std::move(assembly.frame);
    assembly = {};
    if (!whole) return;
    if (video) {
        frame.afterLoss = std::exchange(m_videoLost, false);
        m_sink.OnVideoFrame(std::move(frame));
    } else {
        m_sink.OnAudioFrame(std::move(frame));
    }
}

// Steps back in time (a wrap of the clock, a jump) leave the total as it was.
int64_t CTsDemuxer::AdvanceTimeline(uint64_t pts) {
    if (m_lastVideoPts) {
        const int64_t stepMs =
            (static_cast<int64_t>(pts) - static_cast<int64_t>(*m_lastVideoPts)) / kPtsTicksPerMs;
        if (stepMs > 0) m_totalMs += stepMs;
    }
    m_lastVideoPts = pts;
    const int64_t time = StreamTime();
    if (m_baseTime == 0) m_playTime = time;
    return time;
}

int64_t CTsDemuxer::StreamTime() const {
    // The camera's time base can be any 64-bit number: the clock stops at the last one.
    const int64_t elapsed = m_totalMs / 1000;
    return std::min(m_baseTime, std::numeric_limits<int64_t>::max() - elapsed) + elapsed;
}

SockError CTsDemuxer::Fail(SockError error) {
    DropPending();
    return error;
}
