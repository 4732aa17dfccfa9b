#include "mp4/mp4_recorder.h"

void Mp4Recorder::SetVideoFormat(int width, int height, VideoCodecType codec) {
    m_width = width;
    m_height = height;
    m_codec = codec;
}

bool Mp4Recorder::Begin(Mp4Handle* writer) {
    if (m_writer) Close();
    m_writer = writer;
    m_audio = std::make_unique<RecordAudio>(m_audioFormat);
    return m_audio->Ready();
}

int Mp4Recorder::WriteVideo(const uint8_t* data, int length, std::string_view timeText) {
    if (!data || length < 0 || static_cast<size_t>(length) > kMaxVideoUnit || !m_writer)
        return RECORD_REFUSED;
    const ByteSpan unit = WithoutLeadingDelimiter({data, static_cast<size_t>(length)});
    const int64_t rawMs = ParseTimeText(timeText);
    if (!m_started) {
        if (!StartsRecording(m_codec, unit)) return RECORD_REFUSED;
        m_started = true;
    }
    const int32_t secondsBefore = static_cast<int32_t>(m_clock.ElapsedMs() / 1000);
    const VideoTime time = m_clock.OnVideo(rawMs);
    if (time.kind == VideoTimeKind::Jumped) {
        if (onSplit) onSplit(secondsBefore);
        return RECORD_REFUSED;
    }
    if (time.kind != VideoTimeKind::Accepted) return RECORD_REFUSED;
    elapsedMs = static_cast<int32_t>(m_clock.ElapsedMs());
    if (!MakesFile()) return RECORD_WRITTEN;

    const int result = mp4_write_nalus(unit.data(), static_cast<int>(unit.size()),
                                       static_cast<int>(time.corrected), m_writer);
    CountBytes(unit.size());
    return result;
}

void Mp4Recorder::CountBytes(size_t bytes) {
    m_bytes += bytes;
    if (m_bytes <= kSplitBytes) return;
    m_bytes = 0;
    // The unit just written stays in this file.
    if (onSplit) onSplit(static_cast<int32_t>(m_clock.ElapsedMs() / 1000));
}

int Mp4Recorder::WriteAudio(const uint8_t* data, int length, std::string_view timeText) {
    if (!data || length < 0 || !m_writer || static_cast<size_t>(length) > RecordAudio::kMaxChunk ||
        !m_started)
        return RECORD_REFUSED;
    const int64_t timeMs = m_clock.OnAudio(ParseTimeText(timeText));
    const AudioFrameSink sink = [this](ByteSpan frame, int64_t frameMs) {
        const int result = mp4_write_audio(frame.data(), static_cast<int>(frame.size()),
                                           static_cast<int>(frameMs), m_writer);
        if (result == MP4_OK) m_bytes += frame.size();
        return result;
    };
    return m_audio->Put({data, static_cast<size_t>(length)}, timeMs, m_clock.BaseMs(), sink);
}

RecordClosed Mp4Recorder::Close() {
    RecordClosed closed;
    if (m_writer) {
        closed.hadWriter = true;
        closed.decodable = mp4_has_parameter_sets(m_writer);
        mp4_close(m_writer);
        m_writer = nullptr;
    }
    m_audio.reset();
    m_clock = {};
    m_started = false;
    m_bytes = 0;
    elapsedMs = 0;
    return closed;
}
