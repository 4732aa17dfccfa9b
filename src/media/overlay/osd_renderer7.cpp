/*
 * Renders the clock, the titles and the labels as one-bit texts and draws them onto a picture's
 * surface. The page's state is kept in video pixels while texts are rendered in surface pixels, so
 * sizes and positions are converted between the two. The setters store and, where a box depends on
 * it and the surface is known, measure; Draw takes up the surface's size and blits what is shown.
 * Render keeps its last result in the cache it is given and repeats the work only when text,
 * height or spacing changes. SetVideoSize forgets the surface size, so the next Draw measures
 * again.
 */
#include "media/overlay/osd_renderer7.h"

#include <algorithm>

#include "media/overlay/text_placement.h"

namespace {

constexpr RgbColour kGlyphColour{0x10, 0x10, 0xB4};
constexpr RgbColour kBoxColour{0x10, 0x10, 0xEB};
constexpr RgbColour kIdleLabelColour{0xB4, 0xB4, 0xB4};
constexpr wchar_t kUntitled[] = L"NULL";
constexpr size_t kTimeLength = 19;  // YYYY-MM-DD hh:mm:ss
constexpr size_t kWeekDayLength = 7;
// GDI is asked for nothing taller: a page's size beyond it would only cost memory.
constexpr int kMostFontHeight = 1024;

// The result is cut toward zero: 101 from 1920 to 960 is 50. An unknown source size leaves the
// value alone.
int64_t Rescale(int64_t value, int64_t to, int64_t from) { return from > 0 ? value * to / from : value; }

}  // namespace

void COSDRenderer7::SetVideoSize(int width, int height) {
    Page& page = m_page;
    if (page.videoWidth > 0 && page.videoHeight > 0 && width > 0 && height > 0) {
        const auto rescale = [&](Slot& slot) {
            // Positions below 0 stay as they are; 960 in a width of 1920 becomes 640 in 1280.
            if (slot.at.x >= 0) slot.at.x = static_cast<int32_t>(Rescale(slot.at.x, width, page.videoWidth));
            if (slot.at.y >= 0)
                slot.at.y = static_cast<int32_t>(Rescale(slot.at.y, height, page.videoHeight));
        };
        rescale(page.time);
        for (Title& title : page.titles) rescale(title);
    }
    page.videoWidth = std::max(width, 0);
    page.videoHeight = std::max(height, 0);
    // The boxes follow at the next picture.
    m_nSurfaceWidth = m_nSurfaceHeight = 0;
}

void COSDRenderer7::TakePageFrom(const COSDRenderer7& other) {
    // Read before the page is copied over it; SetVideoSize then scales from the other page's size
    // to this one.
    const int width = m_page.videoWidth;
    const int height = m_page.videoHeight;
    m_page = other.m_page;
    SetVideoSize(width, height);
}

// Only with both sizes known: before the surface exists a text has no size.
int COSDRenderer7::FontHeight(int fontSize) const {
    if (m_page.videoWidth <= 0) return 0;
    // Size 32 in a video 1920 wide is 16 on a surface 960 wide; without a surface it is 0.
    return static_cast<int>(
        std::clamp<int64_t>(Rescale(fontSize, m_nSurfaceWidth, m_page.videoWidth), 0, kMostFontHeight));
}

const std::optional<MonoText>& COSDRenderer7::Render(Rendered& cache, std::wstring_view text,
                                                     int fontHeight) {
    if (cache.fontHeight != fontHeight || cache.text != text || cache.spacing != m_page.spacing ||
        cache.extraWidth != m_page.extraWidth) {
        // The assignment also empties the bits. A failed rendering stays cached as empty, so it is
        // tried again only when the key changes. The reference returned points into the cache.
        cache = {.text = std::wstring(text),
                 .fontHeight = fontHeight,
                 .spacing = m_page.spacing,
                 .extraWidth = m_page.extraWidth};
        if (m_render) cache.bits = m_render(text, fontHeight, m_page.spacing, m_page.extraWidth);
    }
    return cache.bits;
}

void COSDRenderer7::PullInside(Slot& slot) const {
    const Point inside =
        KeepBlockInside(slot.at, slot.width, slot.height, m_page.videoWidth, m_page.videoHeight);
    slot.at = inside;
}

void COSDRenderer7::Measure(Slot& slot, std::wstring_view text, Rendered& cache) {
    if (m_nSurfaceWidth <= 0 || m_nSurfaceHeight <= 0) return;
    const std::optional<MonoText>& rendered = Render(cache, text, FontHeight(slot.fontSize));
    // The box keeps its old size and place when nothing was rendered.
    if (!rendered) return;
    slot.width = static_cast<int>(Rescale(rendered->width, m_page.videoWidth, m_nSurfaceWidth));
    // The converse of FontHeight: 16 rows on a surface 540 high are 32 in a video 1080 high.
    slot.height = static_cast<int>(Rescale(m_page.videoHeight, rendered->height, m_nSurfaceHeight));
    PullInside(slot);
}

std::wstring COSDRenderer7::TimeTemplate() const {
    return m_page.week ? L"0000-00-00 星期五 00:00:00" : L"0000-00-00 00:00:00";
}

int COSDRenderer7::ShowTime(bool show, Point at, int fontSize) {
    m_page.time.shown = show;
    m_page.time.at = at;
    m_page.time.fontSize = fontSize;
    // The template goes through m_measure, so that measuring doesn't push the drawn text out of
    // m_time.
    Measure(m_page.time, TimeTemplate(), m_measure);
    return 0;
}

int COSDRenderer7::ShowWeek(bool show) {
    m_page.week = show;
    Measure(m_page.time, TimeTemplate(), m_measure);
    return 0;
}

int COSDRenderer7::ShowTitle(int index, bool show, Point at, int fontSize) {
    if (index < 0 || index >= kOSDTitleCount) return 1;
    Title& title = m_page.titles[index];
    title.shown = show;
    title.at = at;
    title.fontSize = fontSize;
    Measure(title, title.text ? std::wstring_view(*title.text) : kUntitled, m_measure);
    return 0;
}

int COSDRenderer7::SetTitleText(int index, const wchar_t* text, size_t length) {
    if (index < 0 || index >= kOSDTitleCount || !text) return 1;
    // The box is measured at the next ShowTitle or new surface size, while a shown title is drawn
    // with the new text at the next picture.
    m_page.titles[index].text.emplace(text, length);
    return 0;
}

void COSDRenderer7::MoveTitle(int index, Point at) {
    // Stored as given; PullInside corrects it only when the title is next measured.
    if (index >= 0 && index < kOSDTitleCount) m_page.titles[index].at = at;
}

std::optional<Box> COSDRenderer7::GetTitlePos(int index) const {
    if (index < 0 || index >= kOSDTitleCount) return {};
    return BoxOf(m_page.titles[index]);
}

void COSDRenderer7::SetSpacing(int characterSpacing, int extraWidth) {
    m_page.spacing = characterSpacing;
    m_page.extraWidth = extraWidth;
}

void COSDRenderer7::SetLabelStatus(int status) {
    if (status == 0 || status == 1) m_page.labelsEditable = status == 1;
}

void COSDRenderer7::SetClockText(std::wstring_view time, std::wstring_view weekDay) {
    m_page.timeText = time.substr(0, kTimeLength);
    m_page.weekText = weekDay.substr(0, kWeekDayLength);
}

// The week day goes between the date and the time.
std::wstring COSDRenderer7::ClockText() const {
    const std::wstring& time = m_page.timeText;
    if (!m_page.week) return time;
    const size_t space = time.rfind(L' ');
    // The search from 1 passes over a leading space, so the date part is never empty: " 03:04"
    // gets the week day at its end, "2026-01-02 03:04:05" in the middle.
    if (time.find(L' ', 1) == std::wstring::npos || space == std::wstring::npos)
        return time + L" " + m_page.weekText;
    return time.substr(0, space) + L" " + m_page.weekText + L" " + time.substr(space + 1);
}

// A new surface gives every text a new size, and the page's boxes with it.
void COSDRenderer7::UseSurface(int64_t width, int64_t height) {
    if (width == m_nSurfaceWidth && height == m_nSurfaceHeight) return;
    // Stored first, because Measure and FontHeight read them.
    m_nSurfaceWidth = width;
    m_nSurfaceHeight = height;
    // The height of a label follows the surface width, so the old entries would no longer fit.
    m_labels.clear();
    if (m_page.time.shown) Measure(m_page.time, TimeTemplate(), m_measure);
    for (Title& title : m_page.titles) {
        if (title.shown) Measure(title, title.text ? std::wstring_view(*title.text) : kUntitled, m_measure);
    }
}

// One column left of the box, so that the frame's left edge sits just before it.
void COSDRenderer7::Blit(const SurfaceCanvas& canvas, const SurfaceFormat& format, const Slot& slot,
                         const std::optional<MonoText>& text) {
    if (!text) return;
    // An x of 100 in a video 1920 wide lands on 50 - 1 = 49 on a surface 960 wide.
    const int64_t column = Rescale(slot.at.x, canvas.width, m_page.videoWidth) - 1;
    const int64_t row = Rescale(slot.at.y, canvas.height, m_page.videoHeight);
    DrawSurfaceText(canvas, *text, {static_cast<int32_t>(column), static_cast<int32_t>(row)},
                    format.Pack(kGlyphColour), format.Pack(kBoxColour));
}

void COSDRenderer7::Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format) {
    if (canvas.width <= 0 || canvas.height <= 0 || m_page.videoWidth <= 0 || m_page.videoHeight <= 0) return;
    // Has to come before the Render calls below, since FontHeight depends on the surface width.
    UseSurface(canvas.width, canvas.height);
    if (m_page.time.shown)
        Blit(canvas, format, m_page.time, Render(m_time, ClockText(), FontHeight(m_page.time.fontSize)));
    for (size_t i = 0; i < m_page.titles.size(); ++i) {
        const Title& title = m_page.titles[i];
        if (!title.shown) continue;
        const std::wstring_view text = title.text ? std::wstring_view(*title.text) : kUntitled;
        Blit(canvas, format, title, Render(m_titles[i], text, FontHeight(title.fontSize)));
    }
}

// Unlike the other texts, a label is placed in surface pixels and gets its height from the surface
// alone: a width of 1024 gives 32. m_labels keeps an entry for each distinct text until UseSurface
// sees a new size.
void COSDRenderer7::DrawLabel(const SurfaceCanvas& canvas, const SurfaceFormat& format,
                              std::wstring_view text, Point at) {
    const int height = static_cast<int>(std::min<int64_t>(canvas.width * 64 / 2048, kMostFontHeight));
    const std::wstring key(text);
    const std::optional<MonoText>& rendered = Render(m_labels[key], key, height);
    if (!rendered) return;
    const Point corner = KeepBlockInside(at, rendered->width, rendered->height, canvas.width, canvas.height);
    const uint32_t colour = format.Pack(m_page.labelsEditable ? kGlyphColour : kIdleLabelColour);
    DrawSurfaceText(canvas, *rendered, corner, colour, colour);
}
