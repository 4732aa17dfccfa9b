// The download of a stored recording into an MP4 file: the camera's parts, read here, go through
// the demultiplexer straight into the encoder (download_file.cpp), without a graph.
#include <new>
#include <string>

#include "core/strings.h"
#include "platform/diagnostics.h"
#include "platform/win32.h"
#include "stream/cam_sock.h"
#include "stream/download_file.h"
#include "stream/multipart/json_fields.h"
#include "stream/multipart/part_reader.h"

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
    // ParseMp4BoxHead refuses a size smaller than the head or larger than what remains, so the
    // position grows with each round and can only stop exactly at the end. In a file of 1000
    // bytes, boxes of 24, 700 and 276 bytes put it at 0, 24, 724 and 1000. An empty file skips the
    // loop and fails for want of both boxes.
    for (uint64_t at = 0; at < end;) {
        LARGE_INTEGER position = {};
        position.QuadPart = static_cast<LONGLONG>(at);
        uint8_t bytes[kMp4BoxHeadBytes] = {};
        DWORD got = 0;
        if (!SetFilePointerEx(file.Get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(file.Get(), bytes, sizeof bytes, &got, nullptr)) {
            return false;
        }
        // Near the end of the file fewer bytes may come than were asked for, so the parser gets
        // only those that were read.
        const std::optional<Mp4BoxHead> head = ParseMp4BoxHead(ByteSpan(bytes, got), end - at);
        if (!head) return false;
        movie = movie || head->type == kMp4MoovType;
        media = media || head->type == kMp4MdatType;
        at += head->size;
    }
    return movie && media;
}

}  // namespace

// One run of the download, on the lane's thread. It reads a part, feeds it to the file,
// acknowledges it and reports progress, until a part or a stop ends the run. The lane and its
// request are held by reference, so neither may be replaced while the run lasts.
class CVKCamSock::Mp4Download final {
public:
    explicit Mp4Download(CVKCamSock& owner)
        : m_owner(owner), m_lane(owner.m_download), m_request(owner.m_download.request) {}

    DownloadEnd Run() {
        m_file = CDownloadFile::Create(m_request.path);
        if (!m_file) return DOWNLOAD_END_FAILED;
        // Both buffers get their full size once, before the first part. NextPart refuses longer
        // bodies by the same capacity.
        try {
            m_body.resize(kFrameCapacity);
            m_cipher.resize(kFrameCapacity);
        } catch (const std::bad_alloc&) {
            Diagnostic("No memory for the buffers of a download\n");
            return DOWNLOAD_END_FAILED;
        }
        std::optional<DownloadEnd> end;
        while (!end) end = m_lane.thread.Stopping() ? DOWNLOAD_END_STOPPED : NextPart();
        // Only a recording that came to its end releases the frames held back. Finish still
        // writes, so it can fail, and Failed() has to be asked after it.
        if (*end == DOWNLOAD_END_DONE) m_file->Finish();
        // Whatever the end, the file keeps what was written and can be played.
        m_file->Close();
        // A stop outranks the verdict on the file, even when it comes after the last part.
        if (m_lane.thread.Stopping()) return DOWNLOAD_END_STOPPED;
        // The file never opens when no picture told its format, so a stream that ended normally
        // can still be a failed download.
        if (*end != DOWNLOAD_END_DONE || m_file->Failed() || !m_file->IsOpen()) return DOWNLOAD_END_FAILED;
        return IsWholeMp4File(m_request.path) ? DOWNLOAD_END_DONE : DOWNLOAD_END_FAILED;
    }

private:
    // The socket is tied to the thread's stop event, so a read can fail because of a stop as well
    // as a lost connection. The thread's flag tells which.
    DownloadEnd Broken() { return m_lane.thread.Stopping() ? DOWNLOAD_END_STOPPED : DOWNLOAD_END_FAILED; }

    // The body must be taken off the connection even though nobody wants it, or the next header
    // would be read from the middle of it.
    std::optional<DownloadEnd> Drop(int32_t length) {
        if (m_lane.sock.Skip(static_cast<size_t>(length)) != SOCK_OK) return Broken();
        m_lane.thread.Pause(kDropPauseMs);
        return std::nullopt;
    }

    // Empty while the download goes on.
    std::optional<DownloadEnd> NextPart() {
        PartHeader header;
        if (ReadPartHeader(m_lane.sock, header) != SOCK_OK) return Broken();
        // The negative case is tested first, because the cast would turn it into a huge number.
        // The body stays unread, so the download cannot go on after this.
        if (header.contentLength < 0 || static_cast<size_t>(header.contentLength) > kFrameCapacity) {
            Diagnostic("A download part of %d bytes\n", header.contentLength);
            return DOWNLOAD_END_FAILED;
        }
        // Parts that name another session are skipped before their type is looked at, so neither
        // their news nor their media touch this file.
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
        // Text that cannot be read as JSON is passed over and the download goes on; any other
        // error ends it.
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
        // The end of the stream counts like the finished status: Run completes the file and then
        // checks that it is whole.
        case NEWS_STREAM_ENDED: return DOWNLOAD_END_DONE;
        case NEWS_ERROR: return DOWNLOAD_END_FAILED;
        case NEWS_NONE: return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<DownloadEnd> HandleMedia(const PartHeader& header) {
        const bool encrypted = header.encrypted != 0;
        // Without the password no encrypted part can be read, so the run ends before the body is
        // taken, and the reason is left in the lane's result.
        if (encrypted && m_lane.key.lacksFallbackPwd) {
            Diagnostic(
                "The camera encrypts the download for the user \"none\", and no fallback password is set\n");
            m_lane.result = STREAM_ERR_AUTH;
            return DOWNLOAD_END_FAILED;
        }
        const int32_t length =
            ReadPartBody(m_lane.sock, header.contentLength, encrypted, m_lane.key, m_cipher, m_body);
        if (length < 0) return Broken();
        // The length that ReadPartBody returned bounds the bytes, not the header's: the buffer is
        // larger and may still hold the tail of an earlier part.
        m_file->Feed(ByteSpan(m_body).first(static_cast<size_t>(length)));
        if (m_file->Failed()) return DOWNLOAD_END_FAILED;
        // This comes after the feed, so a part on which the file failed is not acknowledged.
        Acknowledge(header.sequence);
        Report();
        return std::nullopt;
    }

    void Acknowledge(int64_t sequence) {
        // Sequences are compared with the last one acknowledged, which starts at 0, so several
        // parts may share one acknowledgement.
        if (sequence - m_acked < kDownloadAckStep) return;
        m_acked = sequence;
        m_owner.SendSequenceAck(sequence, ACK_DOWNLOAD);
    }

    void Report() {
        const int32_t percent = DownloadPercent(m_file->Written(), m_request.size);
        // Only a changed figure is posted, and 0 is the starting value, so nothing is posted while
        // the frames still wait for the file to open.
        if (percent == m_percent) return;
        m_percent = percent;
        m_owner.PostDownloadProgress(percent);
    }

    CVKCamSock& m_owner;
    DownloadLane& m_lane;
    const DownloadRequest& m_request;
    std::unique_ptr<CDownloadFile> m_file;
    Bytes m_body;
    Bytes m_cipher;
    int64_t m_acked = 0;
    int32_t m_percent = 0;
};

CVKCamSock::DownloadEnd CVKCamSock::DownloadToMp4() { return Mp4Download(*this).Run(); }
