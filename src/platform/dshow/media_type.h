#pragma once

#include <dshow.h>

#include "platform/handle.h"

// Frees a media type that a COM method allocated.
void DeleteMediaType(AM_MEDIA_TYPE* type);
using MediaTypePtr = UniqueHandle<AM_MEDIA_TYPE*, DeleteMediaType>;

// Gives the target a format block of its own. What the target held before is not freed.
HRESULT CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);

// The format block, or null when the type has another kind or too short a one.
VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& type);
WAVEFORMATEX* WaveFormatOf(const AM_MEDIA_TYPE& type);

// The bytes of a bitmap whose rows are padded to four bytes.
DWORD GetBitmapSize(const BITMAPINFOHEADER& header);

// A media type that owns its format block. When memory is short it is left without one.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    explicit CMediaType(const AM_MEDIA_TYPE& other) { CopyMediaType(*this, other); }
    CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} { CopyMediaType(*this, other); }
    CMediaType& operator=(CMediaType other) noexcept;
    ~CMediaType();

    // Types with samples of varying size.
    static CMediaType Video(REFGUID subtype, const BITMAPINFOHEADER& header);
    static CMediaType Audio(REFGUID subtype, WORD formatTag, WORD channels, DWORD sampleRate, WORD bits);

    // True when every field that the other type names is the same here.
    bool Matches(const AM_MEDIA_TYPE& partial) const;

private:
    void SetFormat(REFGUID kind, const void* block, ULONG size);
};
