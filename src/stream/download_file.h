// A downloaded recording on its way from the camera's transport stream into one MP4 file. The
// frames wait in two queues as deep as the camera's data window until the file can open, then go
// straight in: the queues never hold more than their slots, and nothing queued is lost.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/frame_queue.h"
#include "mp4/encoder_filter.h"
#include "stream/download_plan.h"
#include "stream/probe/format_probe.h"
#include "stream/ts/ts_demuxer.h"

// One thread's alone: frames arrive while a stream is fed, and go into the file on the same thread.
class CDownloadFile final : private ITsSink {
public:
    // Null when the encoder cannot be made. The encoder posts nothing to the player.
    static std::unique_ptr<CDownloadFile> Create(const std::wstring& path);
    explicit CDownloadFile(ComPtr<CFilterMP4Encoder> encoder);
    CDownloadFile(const CDownloadFile&) = delete;
    CDownloadFile& operator=(const CDownloadFile&) = delete;
    ~CDownloadFile() { Close(); }

    // The next bytes of the stream, in whole packets. Broken packets lose the frames begun and the
    // rest of the bytes; the file goes on.
    void Feed(ByteSpan stream);
    // The recording came whole: the frames held back go in, and sound that has not come never will.
    void Finish();
    // The file keeps what was written and can be played.
    void Close();

    bool IsOpen() const { return m_fileOpen; }
    // The file could not be made or written, or is full: nothing more goes in.
    bool Failed() const { return m_failed; }
    // The bytes of media given to the file.
    uint64_t Written() const { return m_written; }
    size_t QueuedPictures() const { return m_video.GetCount(); }
    size_t QueuedSounds() const { return m_audio.GetCount(); }

private:
    void OnVideoFrame(FrameSlot frame) override;
    void OnAudioFrame(FrameSlot frame) override;
    void OnAudioStreamType(TsStreamType type) override { m_probe.ApplyStreamType(type); }
    void OnTimeBase(int64_t) override {}

    // Over once no more sound can come, or no picture may wait for it any longer.
    enum class SoundWait : uint8_t { Awaited, Over };
    void Drain(SoundWait wait);
    bool Open(SoundWait wait);
    void WriteVideo(const FrameSlot& frame);
    void WriteAudio(const FrameSlot& frame);
    bool Fits(const FrameSlot& frame);

    ComPtr<CFilterMP4Encoder> m_encoder;
    CTsDemuxer m_demuxer{*this, TS_SYNC_STRICT};
    CFormatProbe m_probe;
    CFrameQueue m_video{kDownloadWindowSize};
    CFrameQueue m_audio{kDownloadWindowSize};
    DownloadTimeline m_timeline;
    std::optional<int64_t> m_firstMs;  // of the first picture on the file's line
    uint64_t m_written = 0;
    bool m_fileOpen = false;
    bool m_soundGivenUp = false;  // the program map named sound, but the file opened without it
    bool m_videoWritten = false;
    bool m_audioStarted = false;
    bool m_failed = false;
};
