#include "mp4/mp4_recorder.h"

#include <cstdlib>
#include <utility>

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
    const ByteSpan whole{data, static_cast<size_t>(length)};
    if (m_ending == Ending::Ended) return Carry(true, whole, timeText);
    const ByteSpan unit = WithoutLeadingDelimiter(whole);
    const int64_t rawMs = ParseTimeText(timeText);
    if (!m_started) {
        if (!StartsRecording(m_codec, unit)) return RECORD_REFUSED;
        m_started = true;
    } else if (m_ending == Ending::AtNextStart && StartsRecording(m_codec, unit)) {
        EndFile(static_cast<int32_t>(m_clock.ElapsedMs() / 1000), rawMs);
        return Carry(true, whole, timeText);
    }
    const int32_t secondsBefore = static_cast<int32_t>(m_clock.ElapsedMs() / 1000);
    const VideoTime time = m_clock.OnVideo(rawMs);
    if (time.kind == VideoTimeKind::Jumped) {
        // The picture that shows the jump begins the next file, where its time fits.
        EndFile(secondsBefore, rawMs);
        return carriesSplit ? Carry(true, whole, timeText) : RECORD_REFUSED;
    }
    if (time.kind != VideoTimeKind::Accepted) return RECORD_REFUSED;
    m_lastRawMs = rawMs;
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
    // The unit just written stays in this file. Where the next file takes the frames on, this one
    // goes on to the next key picture: a new file that waited for it would lose the pictures between.
    if (!EndAtNextStart()) EndFile(static_cast<int32_t>(m_clock.ElapsedMs() / 1000), m_lastRawMs);
}

void Mp4Recorder::EndFile(int32_t seconds, int64_t endRawMs) {
    if (carriesSplit) m_ending = Ending::Ended;
    m_endRawMs = endRawMs;
    if (onSplit) onSplit(seconds);
}

bool Mp4Recorder::EndAtNextStart() {
    if (!carriesSplit || !m_writer || !m_started || m_ending == Ending::Ended) return false;
    m_ending = Ending::AtNextStart;
    return true;
}

int Mp4Recorder::Carry(bool video, ByteSpan data, std::string_view timeText) {
    if (m_carriedBytes + data.size() > kMaxCarriedBytes) return RECORD_REFUSED;
    m_carriedBytes += data.size();
    m_carried.push_back({video, Bytes(data.begin(), data.end()), std::string(timeText)});
    return RECORD_REFUSED;
}

std::vector<CarriedFrame> Mp4Recorder::TakeCarried() {
    m_carriedBytes = 0;
    return std::exchange(m_carried, {});
}

int Mp4Recorder::WriteAudio(const uint8_t* data, int length, std::string_view timeText) {
    if (!data || length < 0 || !m_writer || static_cast<size_t>(length) > RecordAudio::kMaxChunk ||
        !m_started)
        return RECORD_REFUSED;
    const int64_t rawMs = ParseTimeText(timeText);
    // Sound comes on a thread of its own, so some of this file's may follow the picture that ended
    // it: sound nearer in time to this file's last picture than to that one stays here.
    if (m_ending == Ending::Ended && std::abs(rawMs - m_endRawMs) <= std::abs(rawMs - m_lastRawMs)) {
        return Carry(false, {data, static_cast<size_t>(length)}, timeText);
    }
    const int64_t timeMs = m_clock.OnAudio(rawMs);
    const AudioFrameSink sink = [this](ByteSpan frame, int64_t frameMs) {
        const int result = mp4_write_audio(frame.data(), static_cast<int>(frame.size()),
                                           static_cast<int>(frameMs), m_writer);
        if (result == MP4_OK) m_bytes += frame.size();
        return result;
    };
    return m_audio->Put({data, static_cast<size_t>(length)}, timeMs, sink);
}

RecordClosed Mp4Recorder::Close() {
    RecordClosed closed;
    if (m_writer) {
        closed.hadWriter = true;
        closed.decodable = mp4_has_parameter_sets(m_writer);
        if (m_audio) mp4_set_audio_priming(m_writer, static_cast<int>(m_audio->PrimingSamples()));
        mp4_close(m_writer);
        m_writer = nullptr;
    }
    m_audio.reset();
    m_clock = {};
    m_started = false;
    m_bytes = 0;
    m_ending = Ending::None;
    TakeCarried();
    elapsedMs = 0;
    return closed;
}
