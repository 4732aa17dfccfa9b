/*
 * Camera audio goes in at any length and whole ADTS frames come out. Encode cuts the bytes into
 * chunks, DecodeChunk gathers their PCM into encoder frames, and HandOut copies out the encoded
 * frames that fit. Partial chunks, partial frames and waiting output stay in the object between
 * calls, so one object serves one stream, fed in order.
 */
#include "mp4/audio/g7_to_aac.h"

#include <algorithm>

#include "core/audio_headers.h"

std::unique_ptr<G7ToAac> G7ToAac::Create(const G7ToAacParam& parameters) {
    std::unique_ptr<G7ToAac> transcoder(new G7ToAac);
    if (!transcoder->Init(parameters)) return nullptr;
    return transcoder;
}

bool G7ToAac::Init(const G7ToAacParam& parameters) {
    m_parameters = parameters;
    if (!CreateDecoder() || !OpenAacEncoder()) return false;
    AllocBuffers();
    return true;
}

bool G7ToAac::CreateDecoder() {
    m_decoder = CreatePcmDecoder(m_parameters);
    return m_decoder != nullptr;
}

bool G7ToAac::OpenAacEncoder() {
    m_encoder = AacEncoderState::Open(m_parameters.sampleRate, m_parameters.channels);
    return m_encoder != nullptr;
}

// Runs after the decoder and the encoder exist, as their sizes set the buffers. The PCM size is in
// bytes and may be odd, so it rounds up: 1281 gives 641 samples.
void G7ToAac::AllocBuffers() {
    m_frame.assign(m_encoder->InputSamples(), 0);
    m_decoded.assign((m_decoder->GetPcmSize() + 1) / 2, 0);
    m_chunk.reserve(m_decoder->GetInputSize());
    m_ready.reserve(4 * m_encoder->MaxOutputBytes());
}

AacBatch G7ToAac::Encode(ByteSpan in, std::span<uint8_t> out) {
    TranscodeResult result = TRANSCODE_OK;
    // Input over the limit is dropped whole, but HandOut still runs, so frames already waiting
    // come out.
    if (in.size() > kAccumulatorSize - m_chunk.size()) {
        result = TRANSCODE_INPUT_DROPPED;
        in = {};
    }
    const size_t chunkSize = m_decoder->GetInputSize();
    while (!in.empty()) {
        const size_t taken = std::min(chunkSize - m_chunk.size(), in.size());
        Append(m_chunk, in.first(taken));
        in = in.subspan(taken);
        // An input of 400 bytes makes two chunks of 160 and leaves 80 here for the next call.
        if (m_chunk.size() < chunkSize) break;
        // A later good chunk does not clear an earlier error, and a failed chunk is cleared like
        // the others.
        if (const TranscodeResult chunk = DecodeChunk(); chunk != TRANSCODE_OK) result = chunk;
        m_chunk.clear();
    }
    AacBatch batch = HandOut(out);
    batch.result = result;
    return batch;
}

TranscodeResult G7ToAac::DecodeChunk() {
    std::ranges::fill(m_decoded, 0);
    const int decoded = m_decoder->Decode(m_decoded, m_chunk);
    if (decoded < 0) return TRANSCODE_CHUNK_DROPPED;

    TranscodeResult result = TRANSCODE_OK;
    std::span<const int16_t> pcm = std::span(m_decoded).first(static_cast<size_t>(decoded) / 2);
    // A frame that a chunk fills exactly waits for the next chunk.
    while (m_frame.size() - m_frameFill < pcm.size()) {
        // If a frame takes 1,024 samples and holds 960, a chunk of 160 gives it 64 and leaves 96
        // for the next.
        const size_t room = m_frame.size() - m_frameFill;
        std::ranges::copy(pcm.first(room), m_frame.begin() + static_cast<ptrdiff_t>(m_frameFill));
        pcm = pcm.subspan(room);
        m_frameFill = 0;
        int64_t firstSample = 0;
        const size_t before = m_ready.size();
        if (!m_encoder->Encode(m_frame, m_ready, firstSample)) {
            result = TRANSCODE_FRAME_DROPPED;
        } else if (!m_knowsFirstSample && m_ready.size() > before) {
            // Only the first output sets the position; after that HandOut moves it on by the
            // frames it gives.
            m_readySample = firstSample;
            m_knowsFirstSample = true;
        }
        std::ranges::fill(m_frame, 0);
    }
    std::ranges::copy(pcm, m_frame.begin() + static_cast<ptrdiff_t>(m_frameFill));
    m_frameFill += pcm.size();
    return result;
}

AacBatch G7ToAac::HandOut(std::span<uint8_t> out) {
    AacBatch batch;
    batch.firstSample = m_readySample;
    ByteSpan ready = m_ready;
    for (ByteSpan frame; !(frame = TakeAdtsFrame(ready)).empty();) {
        if (frame.size() > out.size() - batch.bytes) break;
        std::ranges::copy(frame, out.begin() + static_cast<ptrdiff_t>(batch.bytes));
        batch.bytes += frame.size();
        ++batch.frames;
    }
    // The frames are views into m_ready, so the erase has to wait until the copying is done.
    m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<ptrdiff_t>(batch.bytes));
    m_readySample += static_cast<int64_t>(batch.frames) * SamplesPerFrame();
    return batch;
}
