#include "stream/download_file.h"

#include "platform/diagnostics.h"
#include "stream/probe/video_format.h"

std::unique_ptr<CDownloadFile> CDownloadFile::Create(const std::wstring& path) {
    ComPtr<CFilterMP4Encoder> encoder = MakeCom<CFilterMP4Encoder>();
    if (!encoder) return nullptr;
    encoder->SetFileName(path.c_str());
    encoder->SetNotifyWindow(nullptr);
    return std::make_unique<CDownloadFile>(std::move(encoder));
}

CDownloadFile::CDownloadFile(ComPtr<CFilterMP4Encoder> encoder) : m_encoder(std::move(encoder)) {}

void CDownloadFile::Feed(ByteSpan stream) {
    if (!stream.empty()) m_demuxer.Feed(stream);
    Drain(SoundWait::Awaited);
}

void CDownloadFile::Finish() {
    // The demultiplexer holds the last frames until their successors begin: there are none.
    m_demuxer.Flush();
    Drain(SoundWait::Over);
}

void CDownloadFile::Close() {
    if (!m_encoder) return;
    m_encoder->CloseFile();
    m_encoder.Reset();
}

// A frame never waits for room: what the queue holds goes into the file first.
void CDownloadFile::OnVideoFrame(FrameSlot frame) {
    // Pictures that filled the queue while the file waited for sound wait no longer.
    if (m_video.IsFull()) Drain(SoundWait::Over);
    m_video.Push(std::move(frame));
}

void CDownloadFile::OnAudioFrame(FrameSlot frame) {
    if (m_probe.Audio().waveHeader) m_probe.ProbeAudioFrame(frame.payload);
    // Should the file still wait for its first usable picture, the oldest sound gives way: it is
    // older than any picture that the file can begin with, and such sound is dropped anyway.
    if (m_audio.IsFull()) Drain(SoundWait::Awaited);
    m_audio.Push(std::move(frame));
}

// Everything queued goes into the file once it is open; nothing waits for the next part.
void CDownloadFile::Drain(SoundWait wait) {
    if (!m_encoder || m_failed) return;
    if (!m_demuxer.PmtSeen()) {
        m_video.Clear();
        m_audio.Clear();
        return;
    }
    if (!m_fileOpen && !Open(wait)) return;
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

// The file opens at the first picture that tells its format, with the sound's format known; or
// without sound, when the sound that the program map names has not come by the time it must open.
bool CDownloadFile::Open(SoundWait wait) {
    const bool named = m_demuxer.HasAudio();
    while (m_video.GetCount() > 0 && (!named || m_audio.GetCount() > 0 || wait == SoundWait::Over)) {
        FrameSlot first = *m_video.Pop();
        const std::optional<VideoFormatInfo> format = FindVideoFormat(first.payload);
        if (!format) continue;
        m_encoder->SetVideoFormat(format->width, format->height, format->codec);
        const bool sound = named && m_audio.GetCount() > 0;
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
        // A file opened without the sound's format cannot take it: sound that comes later is dropped.
        m_soundGivenUp = named && !sound;
        WriteVideo(first);
        return true;
    }
    return false;
}

void CDownloadFile::WriteVideo(const FrameSlot& frame) {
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

void CDownloadFile::WriteAudio(const FrameSlot& frame) {
    if (m_soundGivenUp) return;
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
bool CDownloadFile::Fits(const FrameSlot& frame) {
    if (FitsDownloadFile(m_written, frame.payload.size())) return true;
    Diagnostic("The downloaded recording is too large for one file\n");
    m_failed = true;
    return false;
}
