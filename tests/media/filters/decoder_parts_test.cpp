/*
 * Checks the pieces of the video decoder without a filter graph: ParseDecoderInput, which strips
 * what stands before an access unit, CopyToYv12, which lays a picture out in a renderer's buffer,
 * and VideoDecoder between them. The first two are tested with bytes and pictures made by hand.
 * The decoder gets streams that the ffmpeg program encodes during the test, split by AccessUnits
 * into one unit for each Send.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "core/strings.h"
#include "media/filters/access_units.h"
#include "media/filters/decoder_input.h"
#include "media/filters/video_decoder.h"
#include "media/filters/yv12_picture.h"

namespace {

// The prefix is the four bytes 0 0 DE CC and the delimiter the six bytes 0 0 0 1 09 F0, so the
// first case skips 4 + 6 = 10. A prefix behind the delimiter counts as data, and one that is cut
// short is left in place.
TEST(DecoderInput, TakesOffTheDecodeOnlyPrefixThenOneDelimiter) {
    const struct {
        Bytes sample;
        size_t skipped;
        bool decodeOnly;
    } cases[] = {
        {{0, 0, 0xDE, 0xCC, 0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x41}, 10, true},
        {{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x41}, 6, false},
        {{0, 0, 0, 1, 0x67, 0x42}, 0, false},
        {{0, 0, 0xDE, 0xCC, 0, 0, 0, 1, 0x67}, 4, true},
        {{0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0xDE, 0xCC}, 6, false},  // the order is fixed
        {{0, 0, 0xDE}, 0, false},
        {{0, 0, 0, 1, 0x09}, 0, false},
    };
    for (const auto& c : cases) {
        const DecoderInput input = ParseDecoderInput(c.sample);
        // Compares addresses: the access unit is a view into the sample and not a copy, so the
        // sample has to outlive it.
        EXPECT_EQ(input.accessUnit.data(), c.sample.data() + c.skipped);
        EXPECT_EQ(input.accessUnit.size(), c.sample.size() - c.skipped);
        EXPECT_EQ(input.decodeOnly, c.decodeOnly);
    }
    EXPECT_TRUE(IsFillerSample(Bytes(1)));
    // A short unit with a three-byte start code is still a picture's data and must not be dropped
    // as filler.
    EXPECT_FALSE(IsFillerSample(Bytes{0, 0, 1, 0x41, 0x9A}));
}

// A picture of w x h whose samples tell their plane, row and column apart.
struct TestPicture {
    int width, height;
    std::array<Bytes, 3> planes;
    // Points into the planes of this object, so the view must not outlive it. Chroma sizes round
    // up: 31 x 17 has chroma planes of 16 x 9.
    PlanarPicture View() const {
        return {{planes[0].data(), planes[1].data(), planes[2].data()},
                {width, (width + 1) / 2, (width + 1) / 2},
                width,
                height};
    }
    // Neighbours differ by 1 along a row and by 7 down a column, so a shifted or wrongly strided
    // copy shows. The sum wraps at 256: plane 2, row 10, column 30 gives 260, stored as 4.
    static uint8_t Sample(int plane, int row, int column) {
        return static_cast<uint8_t>(plane * 80 + row * 7 + column);
    }
    TestPicture(int w, int h) : width(w), height(h) {
        for (int plane = 0; plane < 3; ++plane) {
            const int pw = plane ? (w + 1) / 2 : w;
            const int ph = plane ? (h + 1) / 2 : h;
            for (int row = 0; row < ph; ++row)
                for (int column = 0; column < pw; ++column)
                    planes[plane].push_back(Sample(plane, row, column));
        }
    }
};

TEST(Yv12Picture, WritesEveryByteOfTheLayoutAndReadsOnlyThePicture) {
    const struct {
        int width, height;
        Yv12Layout layout;
    } cases[] = {
        {320, 180, {320, 180}},  // as connected
        {320, 180, {384, 180}},  // a renderer's wider stride
        {640, 360, {320, 180}},  // a picture larger than the connection
        {160, 90, {320, 180}},   // and a smaller one
        {31, 17, {32, 18}},      // odd sizes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.layout.stride);
        const TestPicture picture(c.width, c.height);
        // One byte more than the layout needs; it must still hold 0xEE after the copy, or the copy
        // ran past its buffer.
        Bytes buffer(c.layout.Bytes() + 1, 0xEE);
        const auto planes = c.layout.PlanesIn(std::span(buffer).first(c.layout.Bytes()));
        ASSERT_TRUE(planes);
        CopyToYv12(picture.View(), *planes);
        EXPECT_EQ(buffer.back(), 0xEE);
        // Planes in the order YV12 stores them, with their index in the source picture, where Cb
        // is 1 and Cr is 2.
        const std::pair<std::span<uint8_t>, int> order[] = {{planes->y, 0}, {planes->cr, 2}, {planes->cb, 1}};
        for (const auto& [plane, index] : order) {
            const int stride = index ? c.layout.stride / 2 : c.layout.stride;
            const int width = index ? (c.width + 1) / 2 : c.width;
            const int height = index ? (c.height + 1) / 2 : c.height;
            const uint8_t blank = index ? 128 : 16;
            for (size_t i = 0; i < plane.size(); ++i) {
                const int row = static_cast<int>(i) / stride;
                const int column = static_cast<int>(i) % stride;
                // Pictures are neither scaled nor centred: a larger one is cut to its top left
                // part, and a smaller one leaves black to the right and below. 160 x 90 in 320 x
                // 180 makes luma 16 from column 160 or row 90 on.
                const uint8_t wanted =
                    row < height && column < width ? TestPicture::Sample(index, row, column) : blank;
                ASSERT_EQ(plane[i], wanted) << index << " " << row << " " << column;
            }
        }
    }
    // One byte too few is refused, and so is an empty layout, however much room there is.
    Bytes small(Yv12Layout{320, 180}.Bytes() - 1);
    EXPECT_FALSE((Yv12Layout{320, 180}.PlanesIn(small)));
    EXPECT_FALSE((Yv12Layout{0, 0}.PlanesIn(small)));
}

// The arguments must end in "-", so that ffmpeg writes to the pipe. Output past 8 MiB would be cut
// off without an error; the raw reference below takes 864,000 bytes.
Bytes RunFfmpeg(const std::string& arguments) {
    const UniqueHandle<FILE*, pclose> pipe(popen(("ffmpeg -v error " + arguments).c_str(), "r"));
    Bytes bytes(8 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), pipe.Get()));
    return bytes;
}

// Pictures of other pixel formats come out as 8-bit 4:2:0, one for each unit as soon as it is sent.
TEST(VideoDecoder, GivesEachPictureAtOnceInEightBitFourTwoZero) {
    const std::string source = "-f lavfi -i testsrc2=size=320x180:rate=25:duration=0.4 ";
    const struct {
        VideoCodecType codec;
        std::string options;
    } cases[] = {
        {VIDEO_CODEC_H264, "-c:v libx264 -tune zerolatency -bf 0 -pix_fmt yuv422p -f h264"},
        {VIDEO_CODEC_H265,
         "-c:v libx265 -x265-params log-level=error:bframes=0 -pix_fmt yuv420p10le -f hevc"},
    };
    // 0.4 s at 25 frames a second are 10 pictures of 86,400 bytes, the first encoded frame's
    // counterpart at offset 0.
    const Bytes reference = RunFfmpeg(source + "-f rawvideo -pix_fmt yuv420p -");
    ASSERT_EQ(reference.size(), 10u * 320 * 180 * 3 / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Bytes stream = RunFfmpeg(source + c.options + " -");
        VideoDecoder decoder(c.codec, 320, 180);
        ASSERT_TRUE(decoder.IsOpen());
        int pictures = 0;
        for (const Bytes& unit : AccessUnits(c.codec, stream)) {
            ASSERT_TRUE(decoder.Send({unit}));
            // Asked once after each Send: a decoder that held pictures back would return null on
            // the first unit.
            const PlanarPicture* picture = decoder.NextPicture();
            ASSERT_TRUE(picture) << pictures;
            ASSERT_EQ(picture->width, 320);
            ASSERT_EQ(picture->height, 180);
            // Close to the source, read row by row as the copy reads them.
            int64_t difference = 0;
            for (int row = 0; row < 180; ++row)
                for (int column = 0; column < 320; ++column)
                    difference += std::abs(picture->planes[0][row * picture->lineSizes[0] + column] -
                                           reference[pictures * 320 * 180 * 3 / 2 + row * 320 + column]);
            // The codecs are lossy, so the mean luma difference may reach 5 levels. Ten-bit
            // samples that were not scaled down would be about four times too large and fail by
            // far.
            EXPECT_LT(difference / (320 * 180), 6) << pictures;
            ++pictures;
        }
        EXPECT_EQ(pictures, 10);
    }
}

TEST(VideoDecoder, PassesOverThePicturesOfDecodeOnlyUnits) {
    const Bytes stream =
        RunFfmpeg("-f lavfi -i testsrc2=size=160x96:rate=25:duration=0.2 -c:v libx264 -bf 0 -f h264 -");
    VideoDecoder decoder(VIDEO_CODEC_H264, 160, 96);
    std::vector<bool> shown;
    for (const Bytes& unit : AccessUnits(VIDEO_CODEC_H264, stream)) {
        // The size of the list is the number of the current unit, so units 1 and 3 of the five are
        // decode-only. They must be decoded all the same, because the pictures after them may
        // refer to them.
        ASSERT_TRUE(decoder.Send({unit, shown.size() % 2 == 1}));
        shown.push_back(decoder.NextPicture() != nullptr);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));
    // A codec that this decoder does not handle leaves it closed.
    EXPECT_FALSE(VideoDecoder(VIDEO_CODEC_MJPEG, 0, 0).IsOpen());
}

}  // namespace
