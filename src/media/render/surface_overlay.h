// The overlays of the Video Mixing Renderer 7 path. The shared region and OSD models fill these
// tables as they fill the decoder's on the other path; the presenter draws them into every picture
// at the size of its drawing surface, in the colours of this path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/overlay/region_overlay.h"
#include "media/overlay/surface_drawing.h"
#include "platform/sync.h"
#include "platform/win32.h"

// Texts are rendered with GDI once for each text and surface size: on the caller's thread once the
// surface's size is known, on the presenting thread when it changes. One lock keeps the edits, the
// clock's text and the drawing apart. This path has no covers: the scene's calls keep only the size.
class CSurfaceOverlay final : public IOverlayTables, public ICoverScene {
public:
    void EditTables(const std::function<void(OverlayTables&)>& edit) override;
    void SetLabels(std::span<const LabelRecord> labels, int height) override;
    void SetText(int slot, std::wstring_view text, int height, Point at) override;
    void ReportGridSnap(GridKind, const PixelEdges&) override {}

    void SetCoversOn() override {}
    void SetCover(int, const std::array<Point, 4>&, bool) override {}
    void ClearCover(int) override {}
    void SetVideoSize(int width, int height) override;
    void SetCoverScale(int, int) override {}

    // The tools' shapes and labels turn grey while the page does not edit.
    void SetEditable(bool editable);
    SIZE VideoSize() const;
    // Into the locked drawing surface, on the presenting thread.
    void Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format);

private:
    // What to render, in video pixels.
    struct TextOrder {
        std::wstring text;
        int height = 0;
        Point at;
        uint64_t serial = 0;
    };
    // Which order a rendered text shows, and at which surface width.
    struct RenderStamp {
        int64_t surfaceWidth = 0;
        uint64_t serial = 0;

        bool Shows(const TextOrder& order, int64_t width) const {
            return surfaceWidth == width && serial == order.serial;
        }
    };

    // Under m_csLock.
    TextSlot Render(const TextOrder& order, int64_t surfaceWidth) const;
    void RenderMissing(int64_t surfaceWidth);
    Point ToSurface(Point at) const;

    mutable CCritSec m_csLock;  // guards all below
    OverlayTables m_tables;     // its text slots keep only the places and shown flags
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int64_t m_nSurfaceWidth = 0;  // of the last picture drawn; 0 before it
    int64_t m_nSurfaceHeight = 0;
    uint64_t m_nSerial = 0;
    std::array<std::optional<TextOrder>, kOSDTitleCount + 1> m_textOrders;  // the titles, then the clock
    // Rendered for the surface; their places are set for each picture.
    std::array<TextSlot, kOSDTitleCount + 1> m_texts;
    std::array<RenderStamp, kOSDTitleCount + 1> m_textStamps;
    std::vector<TextOrder> m_labelOrders;
    std::vector<TextSlot> m_labels;
    std::vector<RenderStamp> m_labelStamps;
    bool m_bEditable = true;
};
