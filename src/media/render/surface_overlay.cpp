/*
 * Keeps the region and on-screen display tables in video pixels and draws them into each picture
 * at the surface's size. Edits store an order with a new serial number; a rendered text carries a
 * stamp of the serial and surface width it was made for. Draw renders whatever has no matching
 * stamp, places the texts and labels, and paints. The edits and the drawing share the tables,
 * orders and stamps under one lock.
 */
#include "media/render/surface_overlay.h"

#include <algorithm>

#include "media/overlay/text_slots.h"

namespace {

constexpr int kFontWeight = 400;
constexpr RgbColour kShapeColour{0x5E, 0xED, 0xFC};
constexpr RgbColour kIdleShapeColour{0x7C, 0x7C, 0x7C};
constexpr RgbColour kLabelColour{0x10, 0x10, 0xB4};
constexpr RgbColour kIdleLabelColour{0xB4, 0xB4, 0xB4};
constexpr RgbColour kOSDTextColour{0x10, 0x10, 0xB4};
constexpr RgbColour kOSDFrameColour{0x10, 0x10, 0xEB};

// Multiplies before it divides, in 64 bits, so that little precision is lost: a height of 24 from
// a video 1920 wide on a surface 1280 wide gives 24 * 1280 / 1920 = 16. With no source size yet,
// the value passes unchanged.
int64_t Rescale(int64_t value, int64_t to, int64_t from) { return from > 0 ? value * to / from : value; }

}  // namespace

void CSurfaceOverlay::EditTables(const std::function<void(OverlayTables&)>& edit) {
    CAutoLock lock(m_csLock);
    edit(m_tables);
}

void CSurfaceOverlay::SetVideoSize(int width, int height) {
    CAutoLock lock(m_csLock);
    // Setting the same size again keeps the rendered texts.
    if (width == m_nVideoWidth && height == m_nVideoHeight) return;
    m_nVideoWidth = width;
    m_nVideoHeight = height;
    // Their scale has changed.
    for (RenderStamp& stamp : m_textStamps) stamp = {};
    for (RenderStamp& stamp : m_labelStamps) stamp = {};
}

SIZE CSurfaceOverlay::VideoSize() const {
    CAutoLock lock(m_csLock);
    return {m_nVideoWidth, m_nVideoHeight};
}

void CSurfaceOverlay::SetEditable(bool editable) {
    CAutoLock lock(m_csLock);
    m_bEditable = editable;
}

// The font scales with the surface as the picture does. A text that cannot be rendered is drawn
// as nothing.
TextSlot CSurfaceOverlay::Render(const TextOrder& order, int64_t surfaceWidth) const {
    TextSlot rendered;
    // Height follows the ratio of the widths; the clamp below keeps even a tiny surface at a font
    // height of at least 1.
    const int64_t height = Rescale(order.height, surfaceWidth, m_nVideoWidth);
    if (!RenderTextSlot(rendered, order.text, static_cast<int>(std::clamp<int64_t>(height, 1, 512)),
                        kFontWeight))
        rendered = {};
    return rendered;
}

// The GDI work happens outside the lock once the surface's size is known; a text that changed
// meanwhile is rendered again by the next picture.
void CSurfaceOverlay::SetText(int slot, std::wstring_view text, int height, Point at) {
    if (slot < 0 || slot > kOSDClockSlot) return;
    TextOrder order{.text = std::wstring(text), .height = height, .at = at};
    int64_t surfaceWidth = 0;
    {
        CAutoLock lock(m_csLock);
        // The serial marks this order, so that a rendering finished later can be matched to it.
        order.serial = ++m_nSerial;
        m_textOrders[slot] = order;
        TextSlot& place = *m_tables.OSDSlot(slot);
        place.x = at.x;
        place.y = at.y;
        surfaceWidth = m_nSurfaceWidth;
    }
    // Before the first picture there is no width to render for; Draw will find the order without a
    // stamp.
    if (surfaceWidth <= 0) return;
    TextSlot rendered = Render(order, surfaceWidth);
    CAutoLock lock(m_csLock);
    // Another call may have replaced the order while the lock was free; its serial then differs
    // and this rendering is thrown away.
    if (m_textOrders[slot] && m_textOrders[slot]->serial == order.serial) {
        m_texts[slot] = std::move(rendered);
        m_textStamps[slot] = {surfaceWidth, order.serial};
    }
}

// Labels change only with the window thread's edits: the next picture renders them.
void CSurfaceOverlay::SetLabels(std::span<const LabelRecord> labels, int height) {
    std::vector<TextOrder> orders;
    // Labels beyond the table's slots are dropped.
    for (const LabelRecord& label : labels.first(std::min<size_t>(labels.size(), kLabelSlotCount)))
        orders.push_back({.text = label.text, .height = height, .at = label.at});
    CAutoLock lock(m_csLock);
    for (TextOrder& order : orders) order.serial = ++m_nSerial;
    m_labelOrders = std::move(orders);
    m_labels.assign(m_labelOrders.size(), TextSlot{});
    // Serials start at 1, so an empty stamp with serial 0 matches no order and every label is
    // rendered by the next Draw. The three label lists must keep the same length, because they
    // share an index.
    m_labelStamps.assign(m_labelOrders.size(), RenderStamp{});
}

void CSurfaceOverlay::RenderMissing(int64_t surfaceWidth) {
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const std::optional<TextOrder>& order = m_textOrders[i];
        if (!order || m_textStamps[i].Shows(*order, surfaceWidth)) continue;
        m_texts[i] = Render(*order, surfaceWidth);
        m_textStamps[i] = {surfaceWidth, order->serial};
    }
    for (size_t i = 0; i < m_labels.size(); ++i) {
        if (m_labelStamps[i].Shows(m_labelOrders[i], surfaceWidth)) continue;
        m_labels[i] = Render(m_labelOrders[i], surfaceWidth);
        m_labelStamps[i] = {surfaceWidth, m_labelOrders[i].serial};
    }
}

Point CSurfaceOverlay::ToSurface(Point at) const {
    return {static_cast<int32_t>(Rescale(at.x, m_nSurfaceWidth, m_nVideoWidth)),
            static_cast<int32_t>(Rescale(at.y, m_nSurfaceHeight, m_nVideoHeight))};
}

void CSurfaceOverlay::Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format) {
    CAutoLock lock(m_csLock);
    if (canvas.width <= 0 || canvas.height <= 0 || m_nVideoWidth <= 0 || m_nVideoHeight <= 0) return;
    // Must be set before ToSurface is used below; SetText also reads the width to render ahead of
    // the next picture.
    m_nSurfaceWidth = canvas.width;
    m_nSurfaceHeight = canvas.height;
    RenderMissing(canvas.width);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const TextSlot& place = *m_tables.OSDSlot(static_cast<int>(i));
        TextSlot& text = m_texts[i];
        // The table keeps the place in video pixels and only the rendered copy gets surface
        // pixels, so repeated drawing never scales a place twice.
        const Point at = ToSurface({place.x, place.y});
        text.x = at.x;
        text.y = at.y;
        text.shown = m_textOrders[i] && place.shown && !text.bits.empty();
    }
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const Point at = ToSurface(m_labelOrders[i].at);
        m_labels[i].x = at.x;
        m_labels[i].y = at.y;
    }
    const SurfacePalette palette{.line = format.Pack(m_bEditable ? kShapeColour : kIdleShapeColour),
                                 .label = format.Pack(m_bEditable ? kLabelColour : kIdleLabelColour),
                                 .text = format.Pack(kOSDTextColour),
                                 .frame = format.Pack(kOSDFrameColour)};
    DrawSurfaceOverlays(canvas, m_tables, m_nVideoWidth, m_nVideoHeight, {m_labels, m_texts}, palette);
}
