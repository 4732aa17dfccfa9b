#include "stream/rtsp/dummy_sink.h"

#include <utility>

#include "core/audio_headers.h"

namespace {

struct WaveCodec {
    std::string_view name;
    AudioCodecType formatTag;
    uint16_t bits;
};

constexpr WaveCodec kWaveCodecs[] = {
    {"PCMU", AUDIO_CODEC_G711U, 8},
    {"PCMA", AUDIO_CODEC_G711A, 8},
    {"G726-32", AUDIO_CODEC_G726, 4},
    {"DVI4", AUDIO_CODEC_IMA_ADPCM, 4},
};

// With this header the frame looks like the camera's HTTP audio to the probe and the decoders.
Bytes BuildWaveHeader(const WaveCodec& codec, uint32_t sampleRate, size_t dataSize) {
    constexpr uint32_t kChunkHeaderSize = 8;
    constexpr uint32_t kFormatChunkSize = 16;
    constexpr uint16_t kChannels = 1;
    constexpr uint16_t kBlockAlign = 1;

    Bytes header;
    header.reserve(kWaveHeaderSize + dataSize);
    Append(header, AsBytes("RIFF"));
    AppendLittleEndian(header, static_cast<uint32_t>(kWaveHeaderSize - kChunkHeaderSize + dataSize));
    Append(header, AsBytes("WAVEfmt "));
    AppendLittleEndian(header, kFormatChunkSize);
    AppendLittleEndian(header, static_cast<uint16_t>(codec.formatTag));
    AppendLittleEndian(header, kChannels);
    AppendLittleEndian(header, sampleRate);
    AppendLittleEndian(header, codec.bits * sampleRate / 8);
    AppendLittleEndian(header, kBlockAlign);
    AppendLittleEndian(header, codec.bits);
    Append(header, AsBytes("data"));
    AppendLittleEndian(header, static_cast<uint32_t>(dataSize));
    return header;
}

}  // namespace

DummySink::DummySink(const MediaDescription& media, SessionTimeline& timeline, IFrameSink& owner)
    : m_media(media), m_owner(owner), m_clock(timeline, media.clockRate, media.IsVideo()) {
    if (media.codec == "H264" || media.codec == "H265") {
        const VideoCodecType codec = media.codec == "H264" ? VIDEO_CODEC_H264 : VIDEO_CODEC_H265;
        m_video.emplace(Video{NalDepacketizer(codec), PictureAssembler(codec, media.parameterSets)});
    }
}

void DummySink::HandlePacket(const RtpPacket& packet) {
    // What was missing belonged to the picture at hand, to the next one, or to both.
    const bool lost = m_video && packet.lostBefore != 0;
    if (lost) {
        m_video->depacketizer.OnLoss();
        m_video->lost = true;
    }
    if (packet.payloadType != m_media.payloadType) return;

    if (packet.timestamp != m_timestamp) {
        FinishPicture();
        m_timestamp = packet.timestamp;
        m_arrival = packet.arrival;
        if (lost) m_video->lost = true;
    }
    if (m_video) {
        HandleVideo(packet);
    } else if (!packet.payload.empty()) {
        HandleAudio(packet.payload);
    }
}

void DummySink::FinishPicture() {
    if (!m_video) return;
    if (Bytes picture = m_video->assembler.TakePicture(); !picture.empty()) QueueFrame(std::move(picture));
}

void DummySink::HandleVideo(const RtpPacket& packet) {
    for (const Bytes& unit : m_video->depacketizer.Push(packet.payload)) m_video->assembler.Add(unit);
    if (packet.marker) FinishPicture();
}

void DummySink::HandleAudio(ByteSpan samples) {
    Bytes frame;
    const auto codec = std::ranges::find(kWaveCodecs, m_media.codec, &WaveCodec::name);
    if (codec != std::end(kWaveCodecs)) {
        frame = BuildWaveHeader(*codec, m_media.clockRate, samples.size());
    } else if (m_media.codec != "AAC") {
        return;
    }
    Append(frame, samples);
    QueueFrame(std::move(frame));
}

void DummySink::QueueFrame(Bytes payload) {
    const FrameTimes times = m_clock.Stamp(*m_timestamp, m_arrival);
    FrameSlot frame = {.payload = std::move(payload), .time = times.seconds, .ptsMs = times.ptsMs};
    if (m_media.IsVideo()) {
        if (m_video) frame.afterLoss = std::exchange(m_video->lost, false);
        m_owner.OnVideoFrame(std::move(frame));
    } else if (m_media.IsAudio()) {
        m_owner.OnAudioFrame(std::move(frame));
    }
}
