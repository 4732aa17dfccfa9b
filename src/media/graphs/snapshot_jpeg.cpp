// Snapshots of the preview graph: the decoder's next picture, written as a JPEG by GDI+.
#include <new>

#include "media/graphs/preview_graph.h"
#include "platform/gdiplus.h"

namespace {

// GDI+'s quality parameter of its JPEG encoder.
constexpr GUID kEncoderQuality = {
    0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};
constexpr ULONG kJpegQuality = 90;
constexpr size_t kLongestJpegPath = 256;
constexpr DWORD kSecondTryDelayMs = 200;

}  // namespace

int GetJpegEncoderClsid(CLSID* clsid) {
    using namespace Gdiplus::DllExports;
    UINT count = 0;
    UINT bytes = 0;
    // The byte count covers the records and their texts together, so it is more than count times
    // the record size, and the block must be allocated from it.
    if (!clsid || GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return -1;
    // ImageCodecInfo records, then the texts they point at.
    const std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
    if (!block) return -1;
    const auto codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.get());
    if (GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return -1;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, L"image/jpeg") == 0) {
            *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

HRESULT CPreviewGraph::GrabSnapshot() {
    if (!m_pVideoGraph || !m_pDecoder) return 1;
    m_pDecoder->RequestSnapshot();
    if (!m_bVideoRunning) return 1;
    const int width = m_videoFormat.width;
    const int height = m_videoFormat.height;
    if (width <= 0 || height <= 0) return E_FAIL;
    // Widening before the multiplication keeps the product out of int arithmetic: 1920 x 1080
    // gives 8,294,400 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (m_snapshot.size() != bytes) {
        try {
            m_snapshot.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            // An empty buffer makes SaveSnapshotJpeg return E_FAIL, and its size differs from the
            // next request's, so the next grab tries the allocation again.
            m_snapshot.clear();
            return 1;
        }
    }
    m_nSnapshotWidth = width;
    m_nSnapshotHeight = height;
    HRESULT result = m_pDecoder->GetCurrentImage(m_snapshot, width, height);
    // Only a result of 1 earns a second try, which blocks the calling thread for 200 ms first;
    // other results go straight back to the caller.
    if (result == 1) {
        Sleep(kSecondTryDelayMs);
        result = m_pDecoder->GetCurrentImage(m_snapshot, width, height);
    }
    return result;
}

// A path longer than the player's path members is not written.
HRESULT CPreviewGraph::SaveSnapshotJpeg(const wchar_t* path) {
    using namespace Gdiplus::DllExports;
    if (m_snapshot.empty()) return E_FAIL;
    // The bounded scan reads at most 257 characters: a path of 256 passes, one of 257 is refused.
    if (!path || wcsnlen(path, kLongestJpegPath + 1) > kLongestJpegPath) return 1;
    // Declared ahead of the bitmap, hence destroyed after it; the encoder lookup below also needs
    // GDI+ running.
    const GdiplusSession gdiplus;
    CLSID jpeg = {};
    if (!gdiplus || GetJpegEncoderClsid(&jpeg) < 0) return 1;

    GdiplusBitmap bitmap;
    // GDI+ reads the pixels in place, so m_snapshot must not be resized while the bitmap lives.
    // The positive stride, 7,680 bytes at a width of 1920, means top row first, and this format
    // ignores the fourth byte.
    if (GdipCreateBitmapFromScan0(m_nSnapshotWidth, m_nSnapshotHeight, m_nSnapshotWidth * 4,
                                  PixelFormat32bppRGB, m_snapshot.data(), bitmap.Put()) != Gdiplus::Ok) {
        return 1;
    }
    // The parameter block keeps only a pointer to this variable, which must therefore live until
    // the save returns.
    ULONG quality = kJpegQuality;
    Gdiplus::EncoderParameters parameters = {};
    parameters.Count = 1;
    parameters.Parameter[0].Guid = kEncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &quality;
    return GdipSaveImageToFile(bitmap.Get(), path, &jpeg, &parameters) == Gdiplus::Ok ? 0 : 1;
}
