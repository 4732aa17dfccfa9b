/*
 * Checks the text overlay from the rendering of a title up to its use in a filter graph. Expected
 * sizes are measured through GDI with the same font class rather than fixed, since they depend on
 * the fonts of the machine. The controller is tested alone first: its text becomes one-bit rows,
 * and its colour goes into a frame through the pixel writer it creates. The last test connects the
 * filter to a small source defined here and reads back the format it derived from the media type.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "media/overlay/gdi_font.h"
#include "media/overlay/text_overlay.h"

namespace {

OverlaySize MeasuredExtent(std::wstring_view text, int fontHeight) {
    const MemoryDC dc(CreateCompatibleDC(nullptr));
    CGdiFont font;
    font.SetHeight(fontHeight);
    font.SelectInto(dc.Get());
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size);
    return {size.cx, size.cy};
}

// Glyph pixels are colour 0; rows are counted from the bottom.
bool IsGlyph(const COverlayController& title, int x, int y) {
    // The leftmost pixel of a byte is its highest bit: x = 10 reads byte 1 of the row with mask
    // 0x20. A clear bit is ink.
    const uint8_t byte = title.Bits()[static_cast<size_t>(y) * title.Stride() + x / 8];
    return !(byte & (0x80 >> (x % 8)));
}

// Counts ink over the full height in columns fromX up to, but not including, toX, so two ranges
// that share a boundary count no column twice.
int GlyphPixels(const COverlayController& title, int fromX, int toX) {
    int count = 0;
    for (int y = 0; y < title.TextSize().cy; ++y) {
        for (int x = fromX; x < toX; ++x) count += IsGlyph(title, x, y);
    }
    return count;
}

TEST(TitleOverlay, RendersTheTitleIntoOneBitRows) {
    const struct {
        std::wstring_view text;
        int fontHeight;
    } cases[] = {{L"Camera 7", 0}, {L"Camera 7", -32}, {L"前门", -24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "height " << c.fontHeight << ", " << c.text.size() << " characters");
        COverlayController title;
        title.SetFontHeight(c.fontHeight);
        // Characters beyond the length are not part of the title.
        const std::wstring longer = std::wstring(c.text) + L"XYZ";
        title.SetTitle(longer.c_str(), static_cast<int>(c.text.size()));

        ASSERT_EQ(title.Title(), c.text);
        ASSERT_TRUE(title.IsDrawable());
        const OverlaySize size = title.TextSize();
        const OverlaySize measured = MeasuredExtent(c.text, c.fontHeight);
        EXPECT_EQ(size.cx, measured.cx);
        EXPECT_EQ(size.cy, measured.cy);
        // A negative height asks for characters of that many pixels, so -32 needs at least 32
        // rows. For 0 the check holds for every size.
        EXPECT_GE(size.cy, -c.fontHeight);
        // Rows are padded to whole 32-bit units: 32 pixels take 4 bytes, 33 take 8.
        EXPECT_EQ(title.Stride(), ((size.cx + 31) / 32) * 4);
        // Must stop the test on failure, because IsGlyph indexes the bytes without a bounds check.
        ASSERT_EQ(title.Bits().size(), static_cast<size_t>(title.Stride()) * size.cy);

        // Ink in both halves, on a background that is mostly blank.
        const int left = GlyphPixels(title, 0, size.cx / 2);
        const int right = GlyphPixels(title, size.cx / 2, size.cx);
        EXPECT_GT(left, 0);
        EXPECT_GT(right, 0);
        // Blank bits are ones, so bits of the opposite sense would push the count above half the
        // area.
        EXPECT_LT(left + right, size.cx * size.cy / 2);
    }
}

// A drawable title is set first, so the empty one has to discard bits that already exist.
TEST(TitleOverlay, AnEmptyTitleCannotBeDrawn) {
    COverlayController title;
    title.SetTitle(L"Gate", 4);
    ASSERT_TRUE(title.IsDrawable());
    title.SetTitle(L"", 0);
    EXPECT_FALSE(title.IsDrawable());
    EXPECT_TRUE(title.Bits().empty());
    // A null text leaves no title even though the length says 4.
    title.SetTitle(nullptr, 4);
    EXPECT_FALSE(title.Title());
}

TEST(TitleOverlay, PixelWritersFollowThePixelKind) {
    constexpr uint8_t kUntouched = 0xAA;
    const struct {
        PixelKind kind;
        // Bytes in memory order, blue first. An empty vector marks a kind for which no writer is
        // created.
        std::vector<uint8_t> red;  // the title's first colour
        std::vector<uint8_t> mixed;
    } cases[] = {
        {PIXEL_RGB24, {0, 0, 255}, {30, 20, 10}},
        {PIXEL_RGB32, {0, 0, 255, 0}, {30, 20, 10, 0}},
        {PIXEL_RGB565, {}, {}},
        {PIXEL_RGB8, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        COverlayController title;
        title.SetPixelKind(c.kind);
        title.CreatePixel();
        CBasePixel* const pixel = title.Pixel();
        if (c.red.empty()) {
            EXPECT_FALSE(pixel);
            continue;
        }
        ASSERT_TRUE(pixel);
        ASSERT_EQ(pixel->BytesPerPixel(), static_cast<int>(c.red.size()));

        // Longer than the largest pixel of 4 bytes, so the last byte shows a write that runs too
        // far.
        std::vector<uint8_t> frame(6, kUntouched);
        const auto written = [&] { return std::vector(frame.begin(), frame.begin() + c.red.size()); };
        pixel->SetPixel(frame);
        EXPECT_EQ(written(), c.red);
        EXPECT_EQ(frame.back(), kUntouched);

        // The writer created before this call must use the new colour without another CreatePixel.
        title.SetColour(10, 20, 30);
        pixel->SetPixel(frame);
        EXPECT_EQ(written(), c.mixed);
        pixel->InvertPixel(frame);
        // The complement is taken as an int, so it is cut back to a byte: 10 becomes 245. The
        // fourth byte of a 32-bit pixel is inverted too, from 0 to 255.
        for (size_t i = 0; i < c.mixed.size(); ++i) EXPECT_EQ(frame[i], static_cast<uint8_t>(~c.mixed[i]));
        EXPECT_EQ(frame.back(), kUntouched);

        // Too short a pixel is left alone.
        std::vector<uint8_t> shortPixel(c.red.size() - 1, kUntouched);
        pixel->SetPixel(shortPixel);
        EXPECT_EQ(shortPixel, std::vector<uint8_t>(c.red.size() - 1, kUntouched));
    }
}

// A source that offers one uncompressed type.
class CFrameSource final : public CBaseFilter {
public:
    explicit CFrameSource(CMediaType type) : CBaseFilter(GUID_NULL), m_pin(*this, std::move(type)) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

private:
    class OutputPin final : public CBaseOutputPin {
    public:
        OutputPin(CFrameSource& owner, CMediaType type)
            : CBaseOutputPin(owner, L"Out"), m_type(std::move(type)) {}
        HRESULT CheckMediaType(const CMediaType& type) override {
            // S_FALSE is a refusal here although it is not a failure code, so callers have to
            // compare with S_OK.
            return m_type.Matches(type) ? S_OK : S_FALSE;
        }
        std::optional<CMediaType> GetMediaType() override { return m_type; }

    private:
        // One buffer of a whole frame; its size is the type's lSampleSize, which has to be set
        // before the source is made.
        BufferRequest DecideBufferSize() override { return {1, static_cast<long>(m_type.lSampleSize)}; }
        CMediaType m_type;
    };

    OutputPin m_pin;
};

TEST(TitleOverlay, FilterTakesTheConnectedFormat) {
    // Declared first so that it outlives the filters made in the loop.
    const ComApartment com;
    const struct {
        GUID subtype;
        WORD bits;
        int width, height;
        // In units of 100 ns: 400'000 gives 10'000'000 / 400'000 = 25 frames a second. With 0 the
        // format reports 20 while HasFrameRate is false.
        REFERENCE_TIME frameDuration;
        PixelKind kind;
        // Bytes of a row rounded up to a multiple of 4: 322 pixels of 3 bytes are 966, stored as
        // 968.
        int stride;
        bool bottomUp;
        double frameRate;
    } cases[] = {
        {MEDIASUBTYPE_RGB32, 32, 320, 240, 400'000, PIXEL_RGB32, 1280, true, 25.0},
        {MEDIASUBTYPE_RGB32, 32, 176, -144, 0, PIXEL_RGB32, 704, false, 20.0},
        {MEDIASUBTYPE_RGB24, 24, 322, 100, 333'333, PIXEL_RGB24, 968, true, 10'000'000.0 / 333'333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const BITMAPINFOHEADER header{.biWidth = c.width, .biHeight = c.height, .biBitCount = c.bits};
        CMediaType type = CMediaType::Video(c.subtype, header);
        VideoInfoOf(type)->AvgTimePerFrame = c.frameDuration;
        type.lSampleSize = VideoInfoOf(type)->bmiHeader.biSizeImage;
        const auto source = MakeCom<CFrameSource>(type);
        const auto overlay = MakeCom<CFilterTextOverlay>();
        IPin* const input = overlay->GetPin(0);

        EXPECT_EQ(overlay->SetupController(), -1);  // not in the title mode
        overlay->SetOverlayMode(OVERLAY_TITLE);
        // The mode is right but no input is connected yet, which gives a different code from the
        // wrong mode.
        EXPECT_EQ(overlay->SetupController(), E_FAIL);
        EXPECT_FALSE(overlay->SetTitleText(L"Gate", 4));

        ASSERT_EQ(source->GetPin(0)->Connect(input, nullptr), S_OK);
        ASSERT_EQ(overlay->SetupController(), S_OK);
        const auto format = overlay->FrameFormat();
        ASSERT_TRUE(format);
        EXPECT_EQ(format->width, c.width);
        // The sign of the height only tells the row order, negative being top-down; it is reported
        // through bottomUp.
        EXPECT_EQ(format->height, std::abs(c.height));
        EXPECT_EQ(format->stride, c.stride);
        EXPECT_EQ(format->bitsPerPixel, c.bits);
        EXPECT_EQ(format->bottomUp, c.bottomUp);
        EXPECT_DOUBLE_EQ(format->frameRate, c.frameRate);
        EXPECT_EQ(overlay->HasFrameRate(), c.frameDuration > 0);
        EXPECT_EQ(overlay->GetPixelKind(), c.kind);
        EXPECT_TRUE(overlay->SetTitleText(L"Gate", 4));
        EXPECT_TRUE(overlay->SetTitleColour(1, 2, 3));
        EXPECT_EQ(overlay->ResetTitle(), S_OK);

        // The pins hold each other.
        input->Disconnect();
        // Each end drops only its own reference, so both need the call before the filters can be
        // freed.
        source->GetPin(0)->Disconnect();
    }
}

}  // namespace
