#include "platform/dshow/media_type.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeContents(AM_MEDIA_TYPE& type) {
    CoTaskMemFree(type.pbFormat);
    if (type.pUnk) type.pUnk->Release();
}

BYTE* Duplicate(const void* block, ULONG size) {
    void* copy = block && size ? CoTaskMemAlloc(size) : nullptr;
    return static_cast<BYTE*>(copy ? std::memcpy(copy, block, size) : nullptr);
}

template <class Block>
Block* FormatOf(const AM_MEDIA_TYPE& type, REFGUID kind) {
    const bool fits = type.formattype == kind && type.cbFormat >= sizeof(Block);
    return fits ? reinterpret_cast<Block*>(type.pbFormat) : nullptr;
}

}  // namespace

void DeleteMediaType(AM_MEDIA_TYPE* type) {
    FreeContents(*type);
    CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
    target = source;
    target.pUnk = nullptr;
    target.pbFormat = Duplicate(source.pbFormat, source.cbFormat);
    if (!target.pbFormat) target.cbFormat = 0;
    return target.cbFormat == source.cbFormat ? S_OK : E_OUTOFMEMORY;
}

VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& type) {
    return FormatOf<VIDEOINFOHEADER>(type, FORMAT_VideoInfo);
}

WAVEFORMATEX* WaveFormatOf(const AM_MEDIA_TYPE& type) {
    return FormatOf<WAVEFORMATEX>(type, FORMAT_WaveFormatEx);
}

DWORD GetBitmapSize(const BITMAPINFOHEADER& header) {
    return (header.biWidth * header.biBitCount + 31) / 32 * 4 * std::abs(header.biHeight);
}

CMediaType& CMediaType::operator=(CMediaType other) noexcept {
    std::swap<AM_MEDIA_TYPE>(*this, other);
    return *this;
}

CMediaType::~CMediaType() { FreeContents(*this); }

CMediaType CMediaType::Video(REFGUID subtype, const BITMAPINFOHEADER& header) {
    VIDEOINFO info{};
    info.bmiHeader = header;
    info.bmiHeader.biSize = sizeof header;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biSizeImage = GetBitmapSize(header);

    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.SetFormat(FORMAT_VideoInfo, &info, sizeof info);
    return type;
}

CMediaType CMediaType::Audio(REFGUID subtype, WORD formatTag, WORD channels, DWORD sampleRate, WORD bits) {
    const WAVEFORMATEX format{
        .wFormatTag = formatTag,
        .nChannels = channels,
        .nSamplesPerSec = sampleRate,
        .nAvgBytesPerSec = sampleRate * channels * bits / 8,
        .nBlockAlign = static_cast<WORD>(DWORD{channels} * bits / 8),
        .wBitsPerSample = bits,
    };
    CMediaType type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = subtype;
    type.bTemporalCompression = formatTag != WAVE_FORMAT_PCM;
    type.SetFormat(FORMAT_WaveFormatEx, &format, sizeof format);
    return type;
}

bool CMediaType::Matches(const AM_MEDIA_TYPE& partial) const {
    const auto same = [](REFGUID wanted, REFGUID own) { return wanted == GUID_NULL || wanted == own; };
    return same(partial.majortype, majortype) && same(partial.subtype, subtype) &&
           same(partial.formattype, formattype);
}

void CMediaType::SetFormat(REFGUID kind, const void* block, ULONG size) {
    formattype = kind;
    pbFormat = Duplicate(block, size);
    cbFormat = pbFormat ? size : 0;
}
