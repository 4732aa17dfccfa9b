// The video decoder of the preview graph: H.264 or H.265 access units in, pictures out in the rows
// and stride that the renderer asks for: YV12 with the overlays burnt in, or 32-bit RGB without
// them for a renderer whose presenter draws its own.
#pragma once

#include <optional>
#include <vector>

#include "media/filters/rgb_picture.h"
#include "media/filters/video_decoder.h"
#include "media/overlay/region_overlay.h"
#include "platform/dshow/transform_filter.h"
#include "platform/sync.h"

class CFilterH264Decoder final : public CTransformFilter, public IOverlayTables {
public:
    // Another codec gives a filter that connects and fails every sample.
    explicit CFilterH264Decoder(VideoCodecType codec);

    // A stream starts with a decoder of its own, threaded for the connected picture size.
    STDMETHODIMP Pause() override;

    // Chosen before the output connects: YV12 with the overlays (the default) or 32-bit RGB.
    void SetRgbOutput(bool rgb) { m_bRgbOutput = rgb; }

    // Paused playback shows the last picture again for each sample, under the overlays as they are
    // now; single-step playback does so for each filler. Ending either forgets the picture.
    void SetPaused(bool paused) { m_bPaused = paused; }
    void SetSingleFrame(bool single) { m_bSingleFrame = single; }
    bool HasLastPicture() const { return m_bLastPictureValid; }
    void EndPausedPlayback();
    // The graph's next start goes on with the stream that its stop interrupted, as a resumed
    // playback does, rather than a new one: the decoder keeps the parameter sets and the pictures
    // that the frames to come refer to.
    void ContinueAfterRestart() { m_bContinue = true; }

    // Snapshots: the window thread asks, and the streaming thread hands over the next picture that it
    // delivers (or delivers again), as decoded, without the overlays.
    void RequestSnapshot();
    // That picture scaled to width x height as 32-bit BGRA, top row first: S_OK, 1 when none came
    // within about 1.2 s, E_FAIL when the buffer does not hold that size.
    HRESULT GetCurrentImage(std::span<uint8_t> bgra, int width, int height);

    // The overlays: the window thread edits, the streaming thread draws.
    void EditTables(const std::function<void(OverlayTables&)>& edit) override;
    void SetLabels(std::span<const LabelRecord> labels, int height) override;
    void SetText(int slot, std::wstring_view text, int height, Point at) override;
    // Once given a window, a snap that moves a grid's rectangle is posted to it as
    // WM_PLAYER_AC_WB_CHANGED.
    void SetNotifyWindow(HWND window) { m_hNotifyWnd = window; }
    void ReportGridSnap(GridKind grid, const PixelEdges& edges) override;

private:
    HRESULT CheckInputType(const CMediaType& input) override;
    std::optional<CMediaType> GetMediaType(const CMediaType& input) override;
    BufferRequest DecideBufferSize(const CMediaType& input) override;
    HRESULT Transform(IMediaSample& input) override;
    void OnFlushed() override;

    // S_OK after the last picture went out again; empty when the sample is to be decoded.
    std::optional<HRESULT> DeliverLastPicture(IMediaSample& input, size_t length);
    HRESULT DeliverPicture(const PlanarPicture& picture, IMediaSample& input);
    // Keeps the decoder's references whole; the pictures are let go.
    void DecodeUnshown(ByteSpan data);
    // Fills the buffer in the output form; the bytes written, or empty when the layout does not fit.
    std::optional<size_t> WritePicture(const PlanarPicture& picture, std::span<uint8_t> buffer);
    // The renderer announces a new stride on a sample; until then the connection's holds.
    void FollowAnnouncedLayout(IMediaSample& output);
    // Keeps a copy of the decoded picture while paused or single-stepping; false otherwise.
    bool KeepLastPicture(const PlanarPicture& picture);
    void TakePendingSnapshot(const PlanarPicture& picture);
    // Where the region, line and OSD overlays go: into the planes just written, before they leave.
    void DrawOverlays(const Yv12Planes& planes);

    const VideoCodecType m_codec;
    CCritSec m_csFrame;        // held for the whole of a transform; guards the decoder and the layout
    CCritSec m_csLastPicture;  // guards m_lastPicture, which the window thread may let go
    std::optional<VideoDecoder> m_decoder;
    std::atomic<bool> m_bRgbOutput = false;
    Yv12Layout m_layout;
    RgbLayout m_rgbLayout;
    RgbConverter m_rgbConverter;
    std::atomic<bool> m_bPaused = false;
    std::atomic<bool> m_bSingleFrame = false;
    std::atomic<bool> m_bLastPictureValid = false;
    std::atomic<bool> m_bContinue = false;
    // The decoded picture, not the bytes that went out: it is shown again in either output form
    // and snapped without the overlays.
    AvFramePtr m_lastPicture;
    int m_nInWidth = 0;  // of the connected input; written under m_csFrame
    int m_nInHeight = 0;

    std::atomic<HWND> m_hNotifyWnd = nullptr;
    CCritSec m_csOverlay;  // guards m_overlay; a picture is drawn under it
    OverlayTables m_overlay;

    CCritSec m_csSnapshot;  // guards the request, the ready flag and m_snapshotFrame
    bool m_bSnapshotRequest = false;
    bool m_bSnapshotReady = false;
    AvFramePtr m_snapshotFrame;
    Signal m_snapshotTaken;
};
