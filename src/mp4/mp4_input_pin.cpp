#include "mp4/mp4_input_pin.h"

#include <cstring>
#include <string_view>

#include "core/frame.h"
#include "core/media_types.h"
#include "mp4/encoder_filter.h"

namespace {

// The length and the presentation-time text of the record that fills the buffer; the rest of the
// record is not needed. Empty when the buffer is too short for a record.
struct RecordView {
    ByteSpan payload;
    std::string_view ptsText;
};

std::optional<RecordView> ReadRecord(std::span<const uint8_t> buffer) {
    constexpr size_t kTextEnd = offsetof(FrameRecord, ptsText) + sizeof(FrameRecord::ptsText);
    if (buffer.size() < kTextEnd) return {};
    int32_t length = 0;
    std::memcpy(&length, buffer.data() + offsetof(FrameRecord, length), sizeof length);
    if (length <= 0 || static_cast<size_t>(length) > kFrameCapacity) return RecordView{};
    const auto* text = reinterpret_cast<const char*>(buffer.data() + offsetof(FrameRecord, ptsText));
    return RecordView{buffer.first(static_cast<size_t>(length)),
                      std::string_view(text, strnlen(text, sizeof(FrameRecord::ptsText)))};
}

}  // namespace

CMP4InputPin::CMP4InputPin(CFilterMP4Encoder& encoder, const wchar_t* name)
    : CBaseInputPin(encoder, name), m_encoder(encoder) {}

HRESULT CMP4InputPin::CheckMediaType(const CMediaType& type) {
    CAutoLock lock(m_filter.FilterLock());
    if (type.majortype == MEDIATYPE_Audio) return S_OK;
    // H.265 arrives from the same receivers as H.264 and is recorded the same way.
    const bool video =
        type.subtype == kSubtypeH264 || type.subtype == kSubtypeHevc || type.subtype == kSubtypeMjpg;
    return type.majortype == MEDIATYPE_Video && video ? S_OK : S_FALSE;
}

STDMETHODIMP CMP4InputPin::EndOfStream() {
    CAutoLock lock(m_filter.FilterLock());
    return CBaseInputPin::EndOfStream();
}

STDMETHODIMP CMP4InputPin::BeginFlush() {
    CAutoLock lock(m_filter.FilterLock());
    return CBaseInputPin::BeginFlush();
}

STDMETHODIMP CMP4InputPin::EndFlush() {
    CAutoLock lock(m_filter.FilterLock());
    return CBaseInputPin::EndFlush();
}

HRESULT CMP4InputPin::OnSample(IMediaSample& sample) {
    // One sample at a time, and never while the file opens or closes.
    CAutoLock lock(m_filter.FilterLock());
    const auto record = ReadRecord(SampleBuffer(sample));
    if (!record || record->payload.empty()) return S_FALSE;
    const auto length = static_cast<int>(record->payload.size());
    int result = 0;
    switch (m_nRole.load()) {
    case MP4_PIN_VIDEO: result = m_encoder.WriteVideo(record->payload.data(), length, record->ptsText); break;
    case MP4_PIN_AUDIO: result = m_encoder.WriteAudio(record->payload.data(), length, record->ptsText); break;
    default: break;
    }
    return result == 0 ? S_OK : S_FALSE;
}
