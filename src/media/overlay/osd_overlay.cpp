/*
 * Holds what the clock and the titles show and where, and passes it to the decoder's text slots.
 * The Show calls set a slot's flag, then the font size, measure the box and draw; the moves change
 * only the position. Every text that is drawn passes through Render, which filters out those that
 * could not be seen. Without tables the calls still update the model, and SetTarget later replays
 * it into new ones. The private helpers expect m_csText to be held and don't take it themselves.
 */
#include "media/overlay/osd_overlay.h"

#include <algorithm>
#include <limits>

#include "media/overlay/text_measure.h"

namespace {

// The clock's box is measured once for any time, from these.
constexpr std::wstring_view kTimeTemplate = L"0000-00-00 00:00:00";
constexpr std::wstring_view kWeekTemplate = L"0000-00-00 星期五 00:00:00";
constexpr std::wstring_view kNoText = L"NULL";

int32_t Saturated(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Back inside the picture when the far edge is beyond it, but never before its start.
int32_t KeepInside(int32_t at, int64_t size, int32_t extent) {
    if (at + size <= extent) return at;
    // In a picture 1920 wide, a box of 304 at 1700 would end at 2004 and goes back to 1616; a box
    // of 2000 there goes to 0. A negative start whose far edge fits is returned as it is.
    return Saturated(std::max<int64_t>(extent - size, 0));
}

}  // namespace

// A new decoder starts without texts: it gets all that was shown, where it was in the picture.
void COSDOverlay::SetTarget(IOverlayTables* tables, int videoWidth, int videoHeight) {
    const std::lock_guard hold(m_csText);
    m_pTables = tables;
    // Detaching keeps the old video size, from which the next attach rescales the positions.
    if (!tables) return;
    const auto rescale = [&](Box& box) {
        if (m_nVideoWidth <= 0 || m_nVideoHeight <= 0) return;
        box.x = RescaleCoordinate(box.x, videoWidth, m_nVideoWidth);
        box.y = RescaleCoordinate(box.y, videoHeight, m_nVideoHeight);
    };
    // This has to come before the new size is stored. Only positions are scaled; box sizes and the
    // font size stay as they were.
    rescale(m_time);
    for (Title& title : m_titles) rescale(title.box);
    m_nVideoWidth = videoWidth;
    m_nVideoHeight = videoHeight;
    // Until a text was shown or hidden, a new decoder's slots are as they should be.
    if (!m_bTextsOn) return;
    m_pTables->EditTables([&](OverlayTables& target) {
        target.drawText = true;
        for (int index = 0; index < kOSDTitleCount; ++index) target.texts[index].shown = m_titles[index].show;
        target.clock.shown = m_bTimeShown;
    });
    DrawTime();
    for (int index = 0; index < kOSDTitleCount; ++index) DrawTitle(index);
}

int64_t COSDOverlay::MeasureWidth(std::wstring_view text) const {
    return MeasureText(text, m_nFontSize, m_nCharSpacing, m_nExtraWidth);
}

Box COSDOverlay::Place(Point at, int64_t width) const {
    return {KeepInside(at.x, width, m_nVideoWidth), KeepInside(at.y, m_nFontSize, m_nVideoHeight),
            Saturated(width), m_nFontSize};
}

void COSDOverlay::ShowSlot(int slot, bool show) {
    // Noted even without tables, so that the next SetTarget switches the text slots on.
    m_bTextsOn = true;
    if (!m_pTables) return;
    m_pTables->EditTables([&](OverlayTables& tables) {
        tables.drawText = true;
        tables.OSDSlot(slot)->shown = show;
    });
}

// The caller has checked that there are tables.
void COSDOverlay::MoveSlot(int slot, Point at) {
    if (at.x < 0 || at.y < 0) return;
    m_pTables->EditTables([&](OverlayTables& tables) {
        TextSlot& moved = *tables.OSDSlot(slot);
        moved.x = at.x;
        moved.y = at.y;
    });
}

// What could not be seen is not rendered: an empty text, one of no size, or one before the picture.
void COSDOverlay::Render(int slot, std::wstring_view text, Point at) const {
    if (!m_pTables || !m_bAnyShown || text.empty() || m_nFontSize <= 0 || MeasureWidth(text) <= 0) return;
    if (at.x < 0 || at.y < 0) return;
    m_pTables->SetText(slot, text, m_nFontSize, at);
}

std::wstring_view COSDOverlay::TimeTemplate() const { return m_bWeekShown ? kWeekTemplate : kTimeTemplate; }

// The week day goes before the time of day, or after the text when that has no such part.
std::wstring COSDOverlay::ComposeClock() const {
    if (!m_bWeekShown) return m_szTime;
    // With "Fri" as the week day, "2026-01-02 03:04:05" becomes "2026-01-02 Fri 03:04:05". The
    // last space splits the text; one at the very start counts as none.
    const size_t space = m_szTime.rfind(L' ');
    if (space == std::wstring::npos || space == 0) return m_szTime + L' ' + m_szWeek;
    return m_szTime.substr(0, space) + L' ' + m_szWeek + L' ' + m_szTime.substr(space + 1);
}

void COSDOverlay::DrawTime() {
    if (m_bTimeShown) Render(kOSDClockSlot, ComposeClock(), {m_time.x, m_time.y});
}

void COSDOverlay::DrawTitle(int index) {
    const Title& title = m_titles[index];
    if (!title.show || (!title.text && !m_bDrawsUntitled)) return;
    Render(index, title.text ? std::wstring_view(*title.text) : kNoText, {title.box.x, title.box.y});
}

bool COSDOverlay::ShowTime(bool show, Point at, int fontSize) {
    const std::lock_guard hold(m_csText);
    m_bTimeShown = show;
    ShowSlot(kOSDClockSlot, show);
    // MeasureWidth and Place read the font size, so it is set before them, and m_bAnyShown before
    // DrawTime, since Render tests it.
    m_nFontSize = std::clamp(fontSize, 0, kOSDMostFontSize);
    m_time = Place(at, MeasureWidth(TimeTemplate()));
    m_bAnyShown = m_bAnyShown || show;
    DrawTime();
    return m_pTables != nullptr;
}

// The wider box may reach beyond the right edge; a clock that stood in the picture stays in it.
void COSDOverlay::ShowWeek(bool on) {
    const std::lock_guard hold(m_csText);
    m_bWeekShown = on;
    const int64_t width = MeasureWidth(TimeTemplate());
    m_time.width = Saturated(width);
    m_time.height = m_nFontSize;
    // At size 32 without spacing, the week day widens the template from 304 to 416 pixels, so a
    // clock at 1616 in a picture 1920 wide moves to 1504. In a picture 400 wide, 400 - 416 = -16
    // is raised to 0. An x that was already negative is not raised.
    const int32_t inside = Saturated(std::min<int64_t>(m_time.x, m_nVideoWidth - width));
    m_time.x = m_time.x >= 0 ? std::max(inside, 0) : inside;
    DrawTime();
}

bool COSDOverlay::MoveTime(Point at) {
    const std::lock_guard hold(m_csText);
    // Not pulled back into the picture, unlike the position given to ShowTime.
    m_time.x = at.x;
    m_time.y = at.y;
    if (!m_pTables) return false;
    if (m_bTimeShown) MoveSlot(kOSDClockSlot, at);
    return true;
}

Box COSDOverlay::GetTimePos() const {
    const std::lock_guard hold(m_csText);
    return m_time;
}

void COSDOverlay::SetClockText(std::wstring_view time, std::wstring_view weekDay) {
    const std::lock_guard hold(m_csText);
    time = time.substr(0, kOSDTimeLength);
    weekDay = weekDay.substr(0, kOSDWeekDayLength);
    // Compared before the old texts are overwritten. A new week day that isn't shown causes no
    // drawing but is stored, ready for ShowWeek.
    const bool changed = time != m_szTime || (m_bWeekShown && weekDay != m_szWeek);
    m_szTime = time;
    m_szWeek = weekDay;
    if (changed) DrawTime();
}

// Stores the text only; ShowTitle, RedrawTitles or a new target draws it, and ShowTitle measures
// its box.
bool COSDOverlay::SetTitleText(int index, std::wstring_view text) {
    if (index < 0 || index >= kOSDTitleCount) return false;
    const std::lock_guard hold(m_csText);
    m_titles[index].text = std::wstring(text.substr(0, kOSDTitleLength));
    return true;
}

bool COSDOverlay::ShowTitle(int index, bool show, Point at, int fontSize) {
    if (index < 0 || index >= kOSDTitleCount) return false;
    const std::lock_guard hold(m_csText);
    Title& title = m_titles[index];
    title.show = show;
    ShowSlot(index, show);
    // The font size is shared: the clock and the other titles use it too when they are next drawn,
    // while their boxes keep the old measure.
    m_nFontSize = std::clamp(fontSize, 0, kOSDMostFontSize);
    title.box = Place(at, MeasureWidth(title.text ? std::wstring_view(*title.text) : kNoText));
    m_bAnyShown = m_bAnyShown || show;
    DrawTitle(index);
    return true;
}

bool COSDOverlay::MoveTitle(int index, Point at) {
    if (index < 0 || index >= kOSDTitleCount) return false;
    const std::lock_guard hold(m_csText);
    Title& title = m_titles[index];
    title.box.x = at.x;
    title.box.y = at.y;
    if (!m_pTables) return false;
    if (title.show) MoveSlot(index, at);
    return true;
}

std::optional<Box> COSDOverlay::GetTitlePos(int index) const {
    if (index < 0 || index >= kOSDTitleCount) return std::nullopt;
    const std::lock_guard hold(m_csText);
    return m_titles[index].box;
}

void COSDOverlay::SetDrawsUntitled(bool on) {
    const std::lock_guard hold(m_csText);
    m_bDrawsUntitled = on;
}

// Boxes already measured keep their widths until a later Show call measures them with the new
// values.
void COSDOverlay::SetSpacing(int characterSpacing, int extraWidth) {
    const std::lock_guard hold(m_csText);
    m_nCharSpacing = characterSpacing;
    m_nExtraWidth = extraWidth;
}

bool COSDOverlay::RedrawTime() {
    const std::lock_guard hold(m_csText);
    if (!m_pTables) return false;
    DrawTime();
    return true;
}

bool COSDOverlay::RedrawTitles() {
    const std::lock_guard hold(m_csText);
    if (!m_pTables) return false;
    for (int index = 0; index < kOSDTitleCount; ++index) DrawTitle(index);
    return true;
}
