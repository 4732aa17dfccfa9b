// The on-screen display of the VMR7 path: the clock (with the week day when asked), six titles and
// the presenter's region and line labels, rendered one bit a pixel and written into the locked
// drawing surface. Places and font sizes are in video pixels, as the page gives them; texts are
// rendered at the drawing surface's scale. The presenter owns it and guards it with its own lock.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "media/overlay/edit_rect.h"
#include "media/overlay/surface_drawing.h"

// Renders the text in the OSD font of that height (surface pixels), each character advancing by
// the spacing more than its cell and the last by the extra width too; empty when it cannot.
using MonoTextRenderer =
    std::function<std::optional<MonoText>(std::wstring_view text, int fontHeight, int spacing, int extra)>;

class COSDRenderer7 {
public:
    explicit COSDRenderer7(MonoTextRenderer render) : m_render(std::move(render)) {}

    // A known size that changes takes the places along.
    void SetVideoSize(int width, int height);
    // What the page placed and wrote goes over from another renderer, at this one's video size;
    // what it rendered does not.
    void TakePageFrom(const COSDRenderer7& other);

    // Each pulls its box inside the video once the drawing surface's size is known. 1 for an index
    // outside the titles, or a title text that is missing.
    int ShowTime(bool show, Point at, int fontSize);
    int ShowWeek(bool show);
    int ShowTitle(int index, bool show, Point at, int fontSize);
    int SetTitleText(int index, const wchar_t* text, size_t length);
    // Moves as they are: the page drags the box itself.
    void MoveTime(Point at) { m_page.time.at = at; }
    void MoveTitle(int index, Point at);
    Box GetTimePos() const { return BoxOf(m_page.time); }
    std::optional<Box> GetTitlePos(int index) const;
    void SetSpacing(int characterSpacing, int extraWidth);
    // Labels are grey while the page does not edit.
    void SetLabelStatus(int status);
    // The live video pump's: the camera's "YYYY-MM-DD hh:mm:ss" and the day's name.
    void SetClockText(std::wstring_view time, std::wstring_view weekDay);

    // The clock, then the shown titles; each text rendered again when it or its size changed.
    void Draw(const SurfaceCanvas& canvas, const SurfaceFormat& format);
    // A label of the presenter, its top left moved in until it fits the surface.
    void DrawLabel(const SurfaceCanvas& canvas, const SurfaceFormat& format, std::wstring_view text,
                   Point at);

private:
    struct Slot {
        bool shown = false;
        Point at{-1, -1};
        int fontSize = 0;  // video pixels
        int width = 0;     // the box, in video pixels
        int height = 0;
    };
    struct Title : Slot {
        std::optional<std::wstring> text;
    };
    struct Page {
        int videoWidth = 0;
        int videoHeight = 0;
        Slot time;
        bool week = false;
        std::wstring timeText = L"0000-00-00 00:00:00";
        std::wstring weekText = L"星期五";
        std::array<Title, kOSDTitleCount> titles;
        int spacing = 0;
        int extraWidth = 0;
        bool labelsEditable = true;
    };
    // What a slot showed last, so that an unchanged text is not rendered again.
    struct Rendered {
        std::wstring text;
        int fontHeight = -1;
        int spacing = 0;
        int extraWidth = 0;
        std::optional<MonoText> bits;
    };

    static Box BoxOf(const Slot& slot) { return {slot.at.x, slot.at.y, slot.width, slot.height}; }
    int FontHeight(int fontSize) const;
    const std::optional<MonoText>& Render(Rendered& cache, std::wstring_view text, int fontHeight);
    // The box from the text at the slot's size, and the slot pulled inside the video.
    void Measure(Slot& slot, std::wstring_view text, Rendered& cache);
    void PullInside(Slot& slot) const;
    std::wstring TimeTemplate() const;
    std::wstring ClockText() const;
    void UseSurface(int64_t width, int64_t height);
    void Blit(const SurfaceCanvas& canvas, const SurfaceFormat& format, const Slot& slot,
              const std::optional<MonoText>& text);

    MonoTextRenderer m_render;
    Page m_page;
    int64_t m_nSurfaceWidth = 0;
    int64_t m_nSurfaceHeight = 0;
    Rendered m_time;
    std::array<Rendered, kOSDTitleCount> m_titles;
    Rendered m_measure;  // templates and titles measured for their boxes
    std::map<std::wstring, Rendered> m_labels;
};
