#include "mp4/record_audio.h"

#include "mp4/audio_chunks.h"
#include "mp4/writer/layer2_encoder.h"
#include "mp4/writer/mp4_writer.h"

namespace {

constexpr int64_t kAacFrameSamples = 1024;
constexpr size_t kLayerIIBlock = kLayerIIFrameSamples * 2;

bool IsTranscoded(const AudioFormatInfo& format) {
    switch (format.codec) {
    case AUDIO_CODEC_G711A:
    case AUDIO_CODEC_G711U:
    case AUDIO_CODEC_G726:
    case AUDIO_CODEC_IMA_ADPCM: return true;
    // An MP4 file carries no raw PCM: 16-bit PCM goes to AAC as well.
    case AUDIO_CODEC_PCM: return format.bits == 16;
    default: return false;
    }
}

std::optional<uint8_t> G726RateCode(const AudioFormatInfo& format) {
    switch (format.sampleRate * format.bits) {
    case 16000: return 2;
    case 24000: return 3;
    case 32000: return 4;
    case 40000: return 5;
    default: return {};
    }
}

// Keeps the first failure of a chunk, else whether anything was written.
struct ChunkOutcome {
    bool wrote = false;
    int failure = 0;

    void Add(int result) {
        if (result != 0 && failure == 0) failure = result;
        wrote = wrote || result == 0;
    }
    int Result(int nothing) const { return failure != 0 ? failure : wrote ? AUDIO_WRITTEN : nothing; }
};

}  // namespace

RecordAudio::RecordAudio(const AudioFormatInfo& format)
    : m_format(format),
      m_path(format.codec == AUDIO_CODEC_MPEG ? Path::LayerII
             : IsTranscoded(format)           ? Path::Transcoded
                                              : Path::Aac) {
    if (m_path == Path::LayerII) m_layerII = LayerIIToPcm::Create();
}

int RecordAudio::WriterAudioType() const { return m_path == Path::LayerII ? MP4_AUDIO_PCM16 : MP4_AUDIO_AAC; }

bool RecordAudio::Ready() const { return m_path != Path::LayerII || m_layerII; }

int RecordAudio::Put(ByteSpan chunk, int64_t timeMs, int64_t videoBaseMs, const AudioFrameSink& sink) {
    if (chunk.empty() || chunk.size() > kMaxChunk) return AUDIO_REFUSED;
    switch (m_path) {
    case Path::Aac: return PutAac(chunk, timeMs, sink);
    case Path::LayerII: return PutLayerII(chunk, timeMs, sink);
    case Path::Transcoded: return PutTranscoded(chunk, timeMs, videoBaseMs, sink);
    }
    return AUDIO_REFUSED;
}

int RecordAudio::PutAac(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink) {
    ChunkOutcome outcome;
    int64_t index = 0;
    for (ByteSpan frame; !(frame = TakeAdtsFrame(chunk)).empty(); ++index) {
        const uint32_t rate = ParseAdtsHeader(frame)->sampleRate;
        outcome.Add(sink(frame, timeMs + SamplesToMs(index * kAacFrameSamples, rate)));
    }
    return outcome.Result(AUDIO_REFUSED);
}

int RecordAudio::PutLayerII(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink) {
    if (!m_layerII) return AUDIO_NO_CONVERTER;
    bool decoded = false;
    for (ByteSpan frame; !(frame = TakeLayerIIFrame(chunk)).empty();)
        decoded = m_layerII->Decode(frame, m_layerIIPcm) || decoded;
    if (!decoded) return AUDIO_REFUSED;
    // The track's frames follow each other without gaps: only the first one's time counts.
    ChunkOutcome outcome;
    const size_t whole = m_layerIIPcm.size() / kLayerIIBlock * kLayerIIBlock;
    if (whole > 0) outcome.Add(sink(ByteSpan(m_layerIIPcm).first(whole), timeMs));
    m_layerIIPcm.erase(m_layerIIPcm.begin(), m_layerIIPcm.begin() + static_cast<ptrdiff_t>(whole));
    return outcome.Result(AUDIO_WRITTEN);
}

bool RecordAudio::InitTranscoder() {
    G7ToAacParam parameters{
        .codec = G7_CODEC_PCM,
        .channels = static_cast<uint8_t>(m_format.channels),
        .sampleRate = static_cast<int32_t>(m_format.sampleRate),
        .pcmBits = 16,
        .g726Rate = 0,
    };
    switch (m_format.codec) {
    case AUDIO_CODEC_G711A: parameters.codec = G7_CODEC_G711A; break;
    case AUDIO_CODEC_G711U: parameters.codec = G7_CODEC_G711U; break;
    case AUDIO_CODEC_G726: {
        const auto rate = G726RateCode(m_format);
        if (!rate) return false;
        parameters.codec = G7_CODEC_G726;
        parameters.g726Rate = *rate;
        break;
    }
    case AUDIO_CODEC_IMA_ADPCM:
        m_adpcm = ImaAdpcmToPcm::Create(static_cast<int>(m_format.sampleRate), m_format.channels);
        if (!m_adpcm) return false;
        break;
    default: break;
    }
    m_transcoder = G7ToAac::Create(parameters);
    return m_transcoder != nullptr;
}

size_t RecordAudio::TakeFrames(ByteSpan chunk) {
    m_batch.clear();
    size_t frames = 0;
    // The frames that do not fit the buffer at once come with the calls after.
    for (ByteSpan input = chunk;; input = {}) {
        const AacBatch batch = m_transcoder->Encode(input, m_aac);
        Append(m_batch, ByteSpan(m_aac).first(batch.bytes));
        frames += batch.frames;
        if (batch.frames == 0) return frames;
    }
}

int RecordAudio::WritePending(int64_t timeMs, const AudioFrameSink& sink) {
    const int64_t stepMs = (timeMs - *m_lastChunkMs) / static_cast<int64_t>(m_pendingFrames);
    const int64_t startMs = *m_lastChunkMs - m_offsetMs;
    ChunkOutcome outcome;
    ByteSpan frames = m_pending;
    for (int64_t i = 0; !frames.empty(); ++i) {
        const ByteSpan frame = TakeAdtsFrame(frames);
        if (frame.empty()) break;
        // A header alone carries no sound; the file takes none.
        if (frame.size() > kAdtsHeaderSize) outcome.Add(sink(frame, startMs + i * stepMs));
    }
    return outcome.Result(AUDIO_REFUSED);
}

int RecordAudio::PutTranscoded(ByteSpan chunk, int64_t timeMs, int64_t videoBaseMs,
                               const AudioFrameSink& sink) {
    // A transcoder that could not be made is tried again with the next chunk.
    if (!m_transcoder && !InitTranscoder()) return AUDIO_REFUSED;
    chunk = WithoutWaveHeader(chunk, m_format.waveHeader);
    if (m_adpcm && !chunk.empty()) {
        m_pcm.clear();
        if (!m_adpcm->Decode(chunk, m_pcm)) return AUDIO_REFUSED;
        chunk = m_pcm;
    }
    const size_t frames = TakeFrames(chunk);
    if (frames == 0) {
        // A chunk that gives no frames moves the frames that wait up to its own time.
        if (m_lastChunkMs) m_lastChunkMs = timeMs;
        return AUDIO_REFUSED;
    }
    int result = AUDIO_REFUSED;
    if (!m_lastChunkMs) {
        m_offsetMs = timeMs - videoBaseMs;
    } else if (m_pendingFrames > 0) {
        result = WritePending(timeMs, sink);
    }
    m_lastChunkMs = timeMs;
    m_pending.swap(m_batch);
    m_pendingFrames = frames;
    return result;
}
