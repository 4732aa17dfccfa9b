#include "mp4/record_audio.h"

#include <algorithm>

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
                                              : Path::Aac),
      m_clock(format.sampleRate) {
    if (m_path == Path::LayerII) m_layerII = LayerIIToPcm::Create();
}

int RecordAudio::WriterAudioType() const { return m_path == Path::LayerII ? MP4_AUDIO_PCM16 : MP4_AUDIO_AAC; }

bool RecordAudio::Ready() const { return m_path != Path::LayerII || m_layerII; }

int RecordAudio::Put(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink) {
    if (chunk.empty() || chunk.size() > kMaxChunk) return AUDIO_REFUSED;
    switch (m_path) {
    case Path::Aac: return PutAac(chunk, timeMs, sink);
    case Path::LayerII: return PutLayerII(chunk, timeMs, sink);
    case Path::Transcoded: return PutTranscoded(chunk, timeMs, sink);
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
    if (!m_transcoder) return false;
    // The rate code of G.726 is its bits for each sample.
    const uint32_t bits = parameters.codec == G7_CODEC_G726  ? parameters.g726Rate
                          : parameters.codec == G7_CODEC_PCM ? 16
                                                             : 8;
    m_bitsPerSample = bits * parameters.channels;
    return true;
}

int RecordAudio::WriteFrames(ByteSpan chunk, const AudioFrameSink& sink) {
    ChunkOutcome outcome;
    const auto frameSamples = static_cast<int64_t>(m_transcoder->SamplesPerFrame());
    // The frames that do not fit the buffer at once come with the calls after.
    for (ByteSpan input = chunk;; input = {}) {
        const AacBatch batch = m_transcoder->Encode(input, m_aac);
        if (batch.frames == 0) return outcome.Result(AUDIO_REFUSED);
        // The encoder's first frames are its delay: they begin before the first sample given.
        if (!m_primingKnown) {
            m_priming = static_cast<uint32_t>(std::max<int64_t>(-batch.firstSample, 0));
            m_primingKnown = true;
        }
        ByteSpan frames = ByteSpan(m_aac).first(batch.bytes);
        for (int64_t sample = batch.firstSample; !frames.empty(); sample += frameSamples) {
            const ByteSpan frame = TakeAdtsFrame(frames);
            if (frame.empty()) break;
            // Each frame carries the time at which its first sample is heard once the file has cut
            // the delay off the front: the first frame's is the first chunk's own.
            const int64_t frameMs = m_clock.TimeOf(sample + m_priming);
            // A header alone carries no sound; the file takes none.
            if (frame.size() > kAdtsHeaderSize) outcome.Add(sink(frame, frameMs));
        }
    }
}

int RecordAudio::PutTranscoded(ByteSpan chunk, int64_t timeMs, const AudioFrameSink& sink) {
    // A transcoder that could not be made is tried again with the next chunk.
    if (!m_transcoder && !InitTranscoder()) return AUDIO_REFUSED;
    chunk = WithoutWaveHeader(chunk, m_format.waveHeader);
    if (m_adpcm && !chunk.empty()) {
        m_pcm.clear();
        if (!m_adpcm->Decode(chunk, m_pcm)) return AUDIO_REFUSED;
        chunk = m_pcm;
    }
    if (chunk.empty()) return AUDIO_REFUSED;
    // The chunk's time is that of its first whole sample: G.726 codes may straddle two chunks.
    const uint64_t firstSample = (m_inputBits + m_bitsPerSample - 1) / m_bitsPerSample;
    m_clock.OnChunk(static_cast<int64_t>(firstSample), timeMs);
    m_inputBits += uint64_t{chunk.size()} * 8;
    return WriteFrames(chunk, sink);
}
