/*
 * Checks FindVideoFormat, which must give the size and codec of a frame or nothing at all. H.264
 * and H.265 frames are put together from the parameter sets of the fixtures and a few fixed units,
 * then spoiled one property at a time. Further tests cut a parameter set short at successive
 * lengths and walk through the segments of JPEG pictures.
 */
#include "stream/probe/video_format.h"

#include <gtest/gtest.h>

#include "stream/probe/sps_fixtures.h"

namespace {

// The first byte carries the unit's type: 9, 8 and 5 in the low five bits for the H.264 units, and
// 32 above the lowest bit for the H.265 one.
const Bytes kAud = {0x09, 0xF0};
const Bytes kPps = {0x68, 0xCE, 0x38, 0x80};
const Bytes kSlice = {0x65, 0x88, 0x84, 0x00};
const Bytes kVps = {0x40, 0x01, 0x0C, 0x01};

// The bytes of the parameter set behind another unit's header.
Bytes Relabelled(Bytes unit, std::initializer_list<uint8_t> header) {
    // Overwrites as many leading bytes as the header has, so the unit must be at least that long.
    // The unit is a copy, and the caller's bytes stay as they were.
    std::ranges::copy(header, unit.begin());
    return unit;
}

// With the default 4:2:0 a bottom of 4 takes 8 lines, 1088 to 1080, while 600 would take 1200 and
// leave no picture.
H264Sps Cropped(H264Sps sps, uint32_t bottom) {
    sps.crop[3] = bottom;
    return sps;
}

TEST(VideoFormat, ReadsTheSequenceParameterSetAmongTheUnits) {
    // The scaling lists stand before the size, so a reader that skips them wrongly gets a wrong
    // size or none.
    H264Sps high{.profile = 100, .scalingMatrices = true};
    high.crop[3] = 4;
    // 34 map units of 32 lines make 1088, and the crop of 2 takes 4 lines each, leaving 1080.
    H264Sps interlaced{.heightInMapUnits = 34, .frameMbsOnly = false};
    interlaced.crop[3] = 2;                                    // in pairs of lines of a field pair
    // Constraints and level give two zero bytes. Ue(100) then begins with six zeros and two ones,
    // which is a byte of 3, so Unit() has to insert an escape before it.
    H264Sps escaped{.constraints = 0, .level = 0, .id = 100};  // these make the bytes need escaping
    // This chroma format adds a bit of its own to the syntax. The right crop of 8 counts fully
    // here: 1920 - 8 = 1912.
    H264Sps x444{.profile = 100, .chromaFormat = 3};
    x444.crop[1] = 8;  // in luma samples, with no subsampling
    H265Sps h265;
    h265.window[3] = 4;
    // Three sub-layers put profile and level data of uneven length before the size. In 4:2:2 the
    // left offset of 4 is 8 samples, so 1280 becomes 1272, and the height stays 720.
    H265Sps subLayers{.maxSubLayersMinus1 = 3, .chromaFormat = 2, .width = 1280, .height = 720};
    subLayers.window[0] = 4;

    const Bytes escapedUnit = escaped.Unit();
    ASSERT_FALSE(std::ranges::search(escapedUnit, Bytes{0, 0, 3}).empty());

    const VideoFormatInfo full264{1920, 1080, VIDEO_CODEC_H264};
    // The relabelled rows carry size-bearing bytes behind the header of another unit, so only the
    // unit type can reject them. The byte 0x28 reads as a PPS in H.264 and as an IDR slice in
    // H.265. The width of 2^32 macroblocks catches a reader that narrows to 32 bits before it
    // checks the range.
    const struct {
        const char* name;
        Bytes frame;
        std::optional<VideoFormatInfo> format;
    } cases[] = {
        {"cropped", FrameOf({Cropped({}, 4).Unit(), kPps, kSlice}), full264},
        {"scaling matrices", FrameOf({high.Unit(), kPps, kSlice}), full264},
        {"after a delimiter", FrameOf({kAud, Cropped({}, 4).Unit(), kPps, kSlice}), full264},
        {"after the PPS", FrameOf({kPps, Cropped({}, 4).Unit(), kSlice}, true), full264},
        {"field pairs", FrameOf({interlaced.Unit()}), full264},
        {"escaped", FrameOf({escaped.Unit()}), VideoFormatInfo{1920, 1088, VIDEO_CODEC_H264}},
        {"4:4:4", FrameOf({x444.Unit()}), VideoFormatInfo{1912, 1088, VIDEO_CODEC_H264}},
        {"poc type 1", FrameOf({H264Sps{.picOrderCntType = 1}.Unit()}),
         VideoFormatInfo{1920, 1088, VIDEO_CODEC_H264}},
        {"H.265", FrameOf({kVps, h265.Unit(), {0x44, 0x01, 0xC1}}),
         VideoFormatInfo{1920, 1080, VIDEO_CODEC_H265}},
        {"H.265 sub-layers", FrameOf({subLayers.Unit()}), VideoFormatInfo{1272, 720, VIDEO_CODEC_H265}},
        {"H.265 after a unit that reads as an H.264 PPS", FrameOf({{0x28, 0x01, 0xAF}, h265.Unit()}),
         VideoFormatInfo{1920, 1080, VIDEO_CODEC_H265}},
        // What the parameter set's bytes mean behind another header is nothing.
        {"IDR slice", FrameOf({Relabelled(Cropped({}, 4).Unit(), {0x65})}), {}},
        {"PPS", FrameOf({Relabelled(Cropped({}, 4).Unit(), {0x68})}), {}},
        {"H.265 IDR", FrameOf({Relabelled(Cropped({}, 4).Unit(), {0x28, 0x01})}), {}},
        {"H.265 PPS", FrameOf({Relabelled(h265.Unit(), {0x44, 0x01})}), {}},
        {"H.264 slice only", FrameOf({kAud, {0x41, 0x9A, 0x02}}), {}},
        {"no start code", Cropped({}, 4).Unit(), {}},
        {"luma and chroma depths differ", FrameOf({H264Sps{.profile = 100, .chromaDepth = 2}.Unit()}), {}},
        {"poc type 3", FrameOf({H264Sps{.picOrderCntType = 3}.Unit()}), {}},
        {"width beyond reason", FrameOf({H264Sps{.widthInMbs = 100'000}.Unit()}), {}},
        {"width of 2^32 macroblocks", FrameOf({H264Sps{.widthInMbs = uint64_t{1} << 32}.Unit()}), {}},
        {"cropped to nothing", FrameOf({Cropped({}, 600).Unit()}), {}},
        {"H.265 of no width", FrameOf({H265Sps{.width = 0}.Unit()}), {}},
        {"H.265 beyond reason", FrameOf({H265Sps{.height = 20'000}.Unit()}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindVideoFormat(c.frame), c.format) << c.name;
}

TEST(VideoFormat, StopsWhereAParameterSetEnds) {
    const Bytes unit = H264Sps{}.Unit();
    // The whole set is ten bytes, and nine already hold everything up to the cropping flag. The
    // loop therefore ends at eight, the longest cut that must still yield nothing.
    for (size_t size = 1; size < unit.size() - 1; ++size) {
        EXPECT_EQ(FindVideoFormat(FrameOf({Bytes(unit.begin(), unit.begin() + size)})), std::nullopt) << size;
    }
    const Bytes unit265 = H265Sps{}.Unit();
    for (size_t size = 1; size < unit265.size() - 2; ++size) {
        EXPECT_EQ(FindVideoFormat(FrameOf({Bytes(unit265.begin(), unit265.begin() + size)})), std::nullopt)
            << size;
    }
}

// Puts the start-of-image marker before the segments and adds no end marker, so a test decides
// itself whether and where the picture ends.
Bytes Jpeg(std::initializer_list<Bytes> segments) {
    Bytes picture = {0xFF, 0xD8};
    for (const Bytes& segment : segments) Append(picture, segment);
    return picture;
}

TEST(VideoFormat, WalksTheMarkersOfAJpegPicture) {
    // The segment length of 6 counts its own two bytes and the four letters, but not the marker.
    const Bytes app0 = {0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
    // Height comes before width: 0x01E0 = 480, then 0x0280 = 640.
    const Bytes sof0 = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03};
    const VideoFormatInfo vga{640, 480, VIDEO_CODEC_MJPEG};
    // An end marker hides a frame header behind it, and a segment that claims 0xFFF0 bytes must
    // not lead the walk past the picture. The short header keeps 8 bytes and so loses the second
    // byte of the width.
    const struct {
        const char* name;
        Bytes picture;
        std::optional<VideoFormatInfo> format;
    } cases[] = {
        {"baseline", Jpeg({app0, sof0}), vga},
        {"fill bytes", Jpeg({{0xFF, 0xFF}, app0, sof0}), vga},
        {"ended first", Jpeg({app0, {0xFF, 0xD9}, sof0}), {}},
        {"progressive", Jpeg({app0, Relabelled(sof0, {0xFF, 0xC2})}), {}},
        {"header cut short", Jpeg({app0, Bytes(sof0.begin(), sof0.begin() + 8)}), {}},
        {"segment beyond the picture", Jpeg({{0xFF, 0xE0, 0xFF, 0xF0}, sof0}), {}},
        {"no height", Jpeg({app0, {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x00, 0x02, 0x80}}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindVideoFormat(c.picture), c.format) << c.name;
}

}  // namespace
