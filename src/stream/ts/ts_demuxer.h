// Turns the camera's transport stream into whole frames.
#pragma once

#include "core/frame.h"
#include "stream/frame_sink.h"
#include "stream/net/connection.h"
#include "stream/ts/ts_packet.h"

// What the demultiplexer tells its owner, on the thread that feeds it. None of the calls may feed
// the demultiplexer again.
class ITsSink : public IFrameSink {
public:
    // Once for each audio entry of a program map (TS_STREAM_G711A_8K to TS_STREAM_WAVE_AUDIO), in
    // the order listed: the owner's audio format follows it.
    virtual void OnAudioStreamType(TsStreamType type) = 0;

    // The stream's calendar time in seconds: the stamps of the frames that follow count from it.
    virtual void OnTimeBase(int64_t seconds) = 0;

protected:
    ~ITsSink() = default;
};

struct TsPids {
    uint16_t video = 0x44;
    uint16_t audio = 0x45;
    uint16_t pmt = 0x12;
};

enum TsSyncMode : uint8_t {
    // The bytes come in whole packets, as the parts of a multipart stream carry them: a packet that
    // does not begin with the sync byte is an error.
    TS_SYNC_STRICT,
    // The bytes come straight from a socket: what precedes a sync byte is skipped.
    TS_SYNC_SEARCH,
};

// Bytes that the search mode skips before it gives up.
inline constexpr size_t kMaxBytesBeforeSync = 2'919;

// A frame is the payload of the PES packets of one PID from one presentation time to the next, so
// it is handed on only when its successor begins (or on Flush). The program association and map
// tables move the PIDs; the video stamps advance a running total of milliseconds.
class CTsDemuxer {
public:
    explicit CTsDemuxer(ITsSink& sink, TsSyncMode mode = TS_SYNC_STRICT) : m_sink(sink), m_mode(mode) {}

    // Takes the next bytes of the stream, cut anywhere. SOCK_ERR_TS_FORMAT when a packet lost its
    // sync byte or a frame grew beyond kFrameCapacity, SOCK_ERR_PROTOCOL when the search mode found
    // no sync byte in time; either way the frames begun and the rest of these bytes are dropped.
    SockError Feed(ByteSpan bytes);

    // Hands on the frames begun, as at the end of a recording.
    void Flush();

    // Forgets the frames begun and any partial packet; the PIDs and the timeline stay.
    void DropPending();

    // Some of the stream was lost on its way: the next picture says so.
    void NoteLoss() { m_videoLost = true; }

    // Restarts the timeline, as a time-base packet does.
    void SetBaseTime(int64_t seconds);

    const TsPids& Pids() const { return m_pids; }
    bool PmtSeen() const { return m_pmtSeen; }
    bool HasAudio() const { return m_hasAudio; }
    int64_t BaseTime() const { return m_baseTime; }
    // The stream time of the latest picture while no time base has come.
    int64_t PlayTime() const { return m_playTime; }

private:
    struct Assembly {
        bool begun = false;  // packets that continue no unit are dropped
        std::optional<uint64_t> pts;
        FrameSlot frame;
    };

    SockError HandlePacket(std::span<const uint8_t, kTsPacketSize> bytes);
    SockError HandleMedia(Assembly& assembly, bool video, const TsPacket& packet);
    void HandlePat(const TsPacket& packet);
    void HandlePmt(const TsPacket& packet);
    void HandleTimeBase(ByteSpan payload);
    void Complete(Assembly& assembly, bool video);
    int64_t AdvanceTimeline(uint64_t pts);
    int64_t StreamTime() const;
    SockError Fail(SockError error);

    ITsSink& m_sink;
    TsSyncMode m_mode;
    TsPids m_pids;
    bool m_pmtSeen = false;
    bool m_hasAudio = false;

    Bytes m_partial;  // the start of a packet that the last bytes cut off
    size_t m_skipped = 0;
    Assembly m_video;
    Assembly m_audio;

    int64_t m_baseTime = 0;
    int64_t m_totalMs = 0;
    std::optional<uint64_t> m_lastVideoPts;
    int64_t m_playTime = 0;

    bool m_videoLost = false;  // since the last picture handed on
};
