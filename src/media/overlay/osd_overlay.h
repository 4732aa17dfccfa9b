// The on-screen display of the VMR9 path: six titles and the camera's clock, with or without the
// week day, where the page puts them. The decoder renders each text once into a slot of its own and
// burns it into every picture. Coordinates are video pixels. The window thread calls everything and
// the live video pump calls SetClockText, so every operation holds m_csText, the decoder's tables
// lock inside it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "media/overlay/region_overlay.h"

inline constexpr int kOSDMostFontSize = 150;
inline constexpr size_t kOSDTitleLength = 127;  // characters of a title that are kept
inline constexpr size_t kOSDTimeLength = 19;    // "2026-01-02 03:04:05"
inline constexpr size_t kOSDWeekDayLength = 6;

// Every text takes the last font size given, cut to 0 .. kOSDMostFontSize, and is measured at half
// of it a character, all of it for a wide glyph. A box that leaves the picture on the right or at
// the bottom is moved back in, as far as the left and top edges; a text at a negative position is
// kept but not drawn. Nothing is drawn before something was shown once.
class COSDOverlay {
public:
    // Null tables detach the model: from then on it reaches no decoder, whoever still calls it. The
    // tables of a new graph get all that was shown, and at a new picture size the texts keep their
    // place in the picture.
    void SetTarget(IOverlayTables* tables, int videoWidth, int videoHeight);

    // The clock's box is measured from a template, whatever the time. False without a decoder; the
    // position is kept all the same.
    bool ShowTime(bool show, Point at, int fontSize);
    // The wider box may move the clock to the left, but not out of the picture when it stood in it.
    void ShowWeek(bool on);
    // Moves what is drawn without measuring it again. False without a decoder.
    bool MoveTime(Point at);
    Box GetTimePos() const;
    // From the live video pump: "YYYY-MM-DD hh:mm:ss" and the week day's name. Only a change is
    // drawn.
    void SetClockText(std::wstring_view time, std::wstring_view weekDay);

    // False for an index outside 0 .. kOSDTitleCount - 1. A title is measured as "NULL" and drawn
    // not at all until it has a text, unless SetDrawsUntitled asks for it.
    bool SetTitleText(int index, std::wstring_view text);
    bool ShowTitle(int index, bool show, Point at, int fontSize);
    bool MoveTitle(int index, Point at);  // also false without a decoder
    std::optional<Box> GetTitlePos(int index) const;

    // Where the renderer draws them so, a shown title that has no text yet shows "NULL" itself.
    void SetDrawsUntitled(bool on);

    // Added to each character's width and once to each text's.
    void SetSpacing(int characterSpacing, int extraWidth);
    // False without a decoder.
    bool RedrawTime();
    bool RedrawTitles();

private:
    struct Title {
        bool show = false;
        Box box{-1, -1, 0, 0};
        std::optional<std::wstring> text;
    };

    // All under m_csText.
    int64_t MeasureWidth(std::wstring_view text) const;
    Box Place(Point at, int64_t width) const;
    void ShowSlot(int slot, bool show);
    void MoveSlot(int slot, Point at);
    void Render(int slot, std::wstring_view text, Point at) const;
    std::wstring_view TimeTemplate() const;
    std::wstring ComposeClock() const;
    void DrawTime();
    void DrawTitle(int index);

    // The model builds natively too, so its lock is the standard one; nothing takes it twice.
    mutable std::mutex m_csText;
    IOverlayTables* m_pTables = nullptr;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int m_nFontSize = 0;
    bool m_bAnyShown = false;  // nothing is drawn before something was shown once
    bool m_bTextsOn = false;   // the decoder draws its text slots once any was shown or hidden
    bool m_bTimeShown = false;
    Box m_time{-1, -1, 0, 0};  // the box of the template, not of the text
    std::wstring m_szTime = L"0000-00-00 00:00:00";
    bool m_bWeekShown = false;
    std::wstring m_szWeek = L"星期五";
    std::array<Title, kOSDTitleCount> m_titles;
    bool m_bDrawsUntitled = false;
    int m_nCharSpacing = 0;
    int m_nExtraWidth = 0;
};
