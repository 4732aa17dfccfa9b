// The download of a stored recording into an MP4 file: the camera's parts, demultiplexed, go
// straight into the encoder, without a graph.
#include <new>
#include <string>

#include "core/strings.h"
#include "mp4/encoder_filter.h"
#include "platform/diagnostics.h"
#include "platform/win32.h"
#include "stream/cam_sock.h"
#include "stream/multipart/json_fields.h"
#include "stream/multipart/part_reader.h"
#include "stream/probe/video_format.h"

namespace {

constexpr uint32_t kDropPauseMs = 10;

// Whether the file's top-level boxes follow each other to its very end and hold the movie: what
// a writer that failed on the way, or at its close, leaves is not whole.
bool IsWholeMp4File(const std::wstring& path) {
    const KernelHandle file =
        OwnFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.Get(), &size)) return false;
    const uint64_t end = static_cast<uint64_t>(size.QuadPart);
    bool movie = false, media = false;
    for (uint64_t at = 0; at < end;) {
        LARGE_INTEGER position = {};
        position.QuadPart = static_cast<LONGLONG>(at);
        uint8_t bytes[kMp4BoxHeadBytes] = {};
        DWORD got = 0;
        if (!SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(file.Get(), bytes, sizeof bytes, &got, nullptr)) {
            return false;
        }
        const std::optional<Mp4BoxHead> head = ParseMp4BoxHead(ByteSpan(bytes, got), end - at);
        if (!head) return false;
        movie = movie || head->type == kMp4MoovType;
        media = media || head->type == kMp4MdatType;
        at += head->size;
    }
    return movie && media;
}

}  // namespace

class CVKCamSock::Mp4Download final : private ITsSink {
public:
    explicit Mp4Download(CVKCamSock& owner)
        : m_owner(owner), m_lane(owner.m_download), m_request(owner.m_download.request) {}

    DownloadEnd Run() {
        m_encoder = MakeCom<CFilterMP4Encoder>();
        if (!m_encoder) return DOWNLOAD_END_FAILED;
        m_encoder->SetFileName(m_request.path.c_str());
        m_encoder->SetNotifyWindow(nullptr);
        try {
            m_body.resize(kFrameCapacity);
            m_cipher.resize(kFrameCapacity);
        } catch (const std::bad_alloc&) {
            Diagnostic("No memory for the buffers of a download\n");
            return DOWNLOAD_END_FAILED;
        }
        std::optional<DownloadEnd> end;
        while (!end) end = m_lane.thread.Stopping() ? DOWNLOAD_END_STOPPED : NextPart();
        if (*end == DOWNLOAD_END_DONE) {
            // The demultiplexer holds the last frames until their successors begin: there are none.
            m_demuxer.Flush();
            Drain();
        }
        // Whatever the end, the file keeps what was written and can be played.
        m_encoder->CloseFile();
        m_encoder.Reset();
        if (m_lane.thread.Stopping()) return DOWNLOAD_END_STOPPED;
        if (*end != DOWNLOAD_END_DONE || m_failed || !m_fileOpen) return DOWNLOAD_END_FAILED;
        return IsWholeMp4File(m_request.path) ? DOWNLOAD_END_DONE : DOWNLOAD_END_FAILED;
    }

private:
    DownloadEnd Broken() { return m_lane.thread.Stopping() ? DOWNLOAD_END_STOPPED : DOWNLOAD_END_FAILED; }

    std::optional<DownloadEnd> Drop(int32_t length) {
        if (m_lane.sock.Skip(static_cast<size_t>(length)) != SOCK_OK) return Broken();
        m_lane.thread.Pause(kDropPauseMs);
        return std::nullopt;
    }

    // Empty while the download goes on.
    std::optional<DownloadEnd> NextPart() {
        PartHeader header;
        if (ReadPartHeader(m_lane.sock, header) != SOCK_OK) return Broken();
        if (header.contentLength < 0 || static_cast<size_t>(header.contentLength) > kFrameCapacity) {
            Diagnostic("A download part of %d bytes\n", header.contentLength);
            return DOWNLOAD_END_FAILED;
        }
        if (header.sessionId != m_lane.sessionId) return Drop(header.contentLength);
        switch (header.contentType) {
        case PART_JSON: return HandleJson(header);
        case PART_VIDEO_TS:
        case PART_AUDIO_TS: return HandleMedia(header);
        default: return Drop(header.contentLength);
        }
    }

    std::optional<DownloadEnd> HandleJson(const PartHeader& header) {
        std::string json;
        if (const SockError error = ReadJsonBody(m_lane.sock, header.contentLength, json)) {
            if (error != SOCK_ERR_JSON) return Broken();
            return std::nullopt;
        }
        if (IsFinishedStatus(json)) return DOWNLOAD_END_DONE;
        switch (ReadDeviceNews(json)) {
        case NEWS_KEY_CHANGED:
            // What came so far was read with the old key and stays; the rest never comes.
            m_lane.result = STREAM_ERR_KEY_CHANGED;
            return DOWNLOAD_END_FAILED;
        case NEWS_STREAM_ENDED: return DOWNLOAD_END_DONE;
        case NEWS_ERROR: return DOWNLOAD_END_FAILED;
        case NEWS_NONE: return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<DownloadEnd> HandleMedia(const PartHeader& header) {
        const bool encrypted = header.encrypted != 0;
        if (encrypted && m_lane.key.lacksFallbackPwd) {
            Diagnostic(
                "The camera encrypts the download for the user \"none\", and no fallback password is set\n");
            m_lane.result = STREAM_ERR_AUTH;
            return DOWNLOAD_END_FAILED;
        }
        const int32_t length =
            ReadPartBody(m_lane.sock, header.contentLength, encrypted, m_lane.key, m_cipher, m_body);
        if (length < 0) return Broken();
        // Broken packets lose the frames begun and the rest of the part; the download goes on.
        if (length > 0) m_demuxer.Feed(ByteSpan(m_body).first(static_cast<size_t>(length)));
        Drain();
        if (m_failed) return DOWNLOAD_END_FAILED;
        Acknowledge(header.sequence);
        Report();
        return std::nullopt;
    }

    // Frames arrive whole, on this thread, while a part is fed.
    void OnVideoFrame(FrameSlot frame) override { m_video.Append(std::move(frame)); }
    void OnAudioFrame(FrameSlot frame) override {
        if (m_probe.Audio().waveHeader) m_probe.ProbeAudioFrame(frame.payload);
        m_audio.Append(std::move(frame));
    }
    void OnAudioStreamType(TsStreamType type) override { m_probe.ApplyStreamType(type); }
    void OnTimeBase(int64_t) override {}

    // Everything queued goes into the file once it is open; nothing waits for the next part.
    void Drain() {
        if (!m_demuxer.PmtSeen()) {
            m_video.Clear();
            m_audio.Clear();
            return;
        }
        if (!m_fileOpen && !Open()) return;
        while (!m_failed) {
            std::optional<FrameSlot> frame = m_video.Pop();
            if (!frame) break;
            WriteVideo(*frame);
        }
        while (!m_failed) {
            std::optional<FrameSlot> frame = m_audio.Pop();
            if (!frame) break;
            WriteAudio(*frame);
        }
    }

    // The file opens at the first picture that tells its format, with the sound's format known.
    bool Open() {
        const bool sound = m_demuxer.HasAudio();
        while (m_video.GetCount() > 0 && (!sound || m_audio.GetCount() > 0)) {
            FrameSlot first = *m_video.Pop();
            const std::optional<VideoFormatInfo> format = FindVideoFormat(first.payload);
            if (!format) continue;
            m_encoder->SetVideoFormat(format->width, format->height, format->codec);
            if (sound) {
                const AudioFormatInfo audio = m_probe.Audio();
                m_encoder->SetAudioFormat(&audio);
            }
            m_encoder->OpenFile();
            if (!m_encoder->IsFileOpen()) {
                Diagnostic("The download's file cannot be made\n");
                m_failed = true;
                return false;
            }
            m_fileOpen = true;
            WriteVideo(first);
            return true;
        }
        return false;
    }

    void WriteVideo(const FrameSlot& frame) {
        if (!Fits(frame)) return;
        const DownloadTime at = m_timeline.Video(frame.ptsMs);
        if (!m_firstMs) m_firstMs = at.ms;
        const std::string time = std::to_string(at.ms);
        const auto write = [&] {
            return m_encoder->WriteVideo(frame.payload.data(), static_cast<int>(frame.payload.size()), time);
        };
        int result = write();
        // The encoder takes a jump for the end of its file and drops the picture that makes it. A
        // download keeps one file, so the picture goes again, now that the encoder's clock is there.
        if (at.jumped && result < 0) result = write();
        // Until the first picture is taken the encoder waits for one that a decoder can start at.
        if (result < 0 && m_videoWritten) {
            Diagnostic("The download's file cannot be written\n");
            m_failed = true;
        }
        m_videoWritten = m_videoWritten || result >= 0;
        m_written += frame.payload.size();
    }

    void WriteAudio(const FrameSlot& frame) {
        const std::optional<int64_t> time = m_timeline.Audio(frame.ptsMs);
        // Sound from before the first picture has nothing to go with.
        if (!time || !m_firstMs || (!m_audioStarted && *time < *m_firstMs)) return;
        if (!Fits(frame)) return;
        m_audioStarted = true;
        m_encoder->WriteAudio(frame.payload.data(), static_cast<int>(frame.payload.size()),
                              std::to_string(*time));
        m_written += frame.payload.size();
    }

    // The file ends, whole, before the writer's offsets would overflow.
    bool Fits(const FrameSlot& frame) {
        if (FitsDownloadFile(m_written, frame.payload.size())) return true;
        Diagnostic("The downloaded recording is too large for one file\n");
        m_failed = true;
        return false;
    }

    void Acknowledge(int64_t sequence) {
        if (sequence - m_acked < kDownloadAckStep) return;
        m_acked = sequence;
        m_owner.SendSequenceAck(sequence, ACK_DOWNLOAD);
    }

    void Report() {
        const int32_t percent = DownloadPercent(m_written, m_request.size);
        if (percent == m_percent) return;
        m_percent = percent;
        m_owner.PostDownloadProgress(percent);
    }

    CVKCamSock& m_owner;
    DownloadLane& m_lane;
    const DownloadRequest& m_request;
    ComPtr<CFilterMP4Encoder> m_encoder;
    Bytes m_body;
    Bytes m_cipher;
    CTsDemuxer m_demuxer{*this, TS_SYNC_STRICT};
    CFormatProbe m_probe;
    // Only this thread touches them: a part never waits for room.
    CFrameQueue m_video{kDownloadWindowSize};
    CFrameQueue m_audio{kDownloadWindowSize};
    DownloadTimeline m_timeline;
    std::optional<int64_t> m_firstMs;  // of the first picture on the file's line
    uint64_t m_written = 0;
    int64_t m_acked = 0;
    int32_t m_percent = 0;
    bool m_fileOpen = false;
    bool m_videoWritten = false;
    bool m_audioStarted = false;
    bool m_failed = false;
};

CVKCamSock::DownloadEnd CVKCamSock::DownloadToMp4() { return Mp4Download(*this).Run(); }
