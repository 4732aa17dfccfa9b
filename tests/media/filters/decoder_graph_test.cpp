/*
 * Runs recorded clips through a real filter graph, from the network receiver through the decoder
 * to a sink that collects the pictures, and compares these with reference pictures byte for byte.
 * Each test builds a DecoderGraph, connects it, runs it and delivers one access unit at a time.
 * Every delivery has to be preceded by a GetFrameBuffer, which fetches the buffer that the
 * delivery uses up. The tests also cover pausing, snapshots, buffer sizes and a graph that is
 * destroyed while a thread still feeds it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "core/frame.h"
#include "media/filters/access_units.h"
#include "media/filters/h264_decoder.h"
#include "media/filters/net_receiver.h"
#include "media/filters/picture_sink.h"
#include "media/graphs/graph_ctrl.h"
#include "platform/worker.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
// One 4:2:0 picture: 57,600 luma samples and two chroma planes of a quarter of that, 86,400 bytes
// in all.
constexpr size_t kPictureBytes = kWidth * kHeight * 3 / 2;

// Looks in the decoder_clips folder beside the test program, whatever the working directory. A
// file that is missing gives an empty result, which the callers' size checks catch.
Bytes ReadClip(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::ifstream file(std::filesystem::path(self).parent_path() / L"decoder_clips" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Polls about once a millisecond and gives up after ten seconds, so that a hang becomes a failed
// expectation. The condition runs on the calling thread, so what it reads from another thread has
// to be synchronized.
template <class Condition>
bool WaitUntil(Condition condition) {
    for (const ULONGLONG end = GetTickCount64() + 10'000; !condition(); Sleep(1)) {
        if (GetTickCount64() > end) return false;
    }
    return true;
}

// The YV12 rows at the stride hold the reference picture (Y, U, V planes), and black beyond it.
testing::AssertionResult ShowsPicture(ByteSpan sample, ByteSpan reference, int stride) {
    // The stride widens the rows but adds none: a stride of 384 makes 69,120 bytes of luma and
    // 103,680 in all.
    const size_t luma = static_cast<size_t>(stride) * kHeight;
    if (sample.size() != luma * 3 / 2) return testing::AssertionFailure() << "length " << sample.size();
    // YV12 stores Cr before Cb, while the reference has U (Cb) before V (Cr), so the chroma
    // offsets cross: Cr comes from 72,000 in the reference and Cb from 57,600. The blanks 16 and
    // 128 are black in limited-range video.
    const struct {
        size_t offset;
        size_t referenceOffset;
        int stride, width, height;
        uint8_t blank;
    } planes[] = {
        {0, 0, stride, kWidth, kHeight, 16},
        {luma, kWidth * kHeight * 5 / 4, stride / 2, kWidth / 2, kHeight / 2, 128},  // Cr
        {luma * 5 / 4, kWidth * kHeight, stride / 2, kWidth / 2, kHeight / 2, 128},  // Cb
    };
    for (const auto& plane : planes) {
        for (int row = 0; row < plane.height; ++row) {
            for (int column = 0; column < plane.stride; ++column) {
                const uint8_t shown = sample[plane.offset + row * plane.stride + column];
                const uint8_t wanted = column < plane.width
                                           ? reference[plane.referenceOffset + row * plane.width + column]
                                           : plane.blank;
                if (shown != wanted)
                    return testing::AssertionFailure()
                           << "plane at " << plane.offset << ", row " << row << ", column " << column;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Receiver, decoder and sink in a graph of the system's graph manager.
struct DecoderGraph {
    DecoderGraph(VideoCodecType codec, int announcedStride)
        : graph(CGraphCtrl::Create()),
          receiver(MakeCom<CFilterNetReceiver>()),
          decoder(MakeCom<CFilterH264Decoder>(codec)),
          sink(MakeCom<CPictureSink>(announcedStride)) {
        // Codec and size have to be set before Connect, because the pins agree on the media type
        // while they connect.
        receiver->SetVideoCodec(codec);
        receiver->Pin().m_nWidth = kWidth;
        receiver->Pin().m_nHeight = kHeight;
    }

    // Filters must be in the graph before it can connect them. The first failure is returned as it
    // is, and what was added or connected by then stays so.
    HRESULT Connect() {
        HRESULT result = S_OK;
        // The first pair spells out its type because the braced pairs after it take theirs from
        // it.
        for (const auto& [filter, name] :
             {std::pair<IBaseFilter*, const wchar_t*>{receiver.Get(), L"Video Receiver"},
              {decoder.Get(), L"H264 Decoder"},
              {sink.Get(), L"Sink"}}) {
            if (FAILED(result = graph->AddFilter(filter, name))) return result;
        }
        if (FAILED(result = graph->ConnectFilters(receiver.Get(), decoder.Get()))) return result;
        return graph->ConnectFilters(decoder.Get(), sink.Get());
    }

    // Members are destroyed in reverse order, so the struct drops its filter references first and
    // the graph goes last.
    std::unique_ptr<CGraphCtrl> graph;
    ComPtr<CFilterNetReceiver> receiver;
    ComPtr<CFilterH264Decoder> decoder;
    ComPtr<CPictureSink> sink;
};

TEST(DecoderGraph, ShowsEachPictureAsSoonAsItsFrameArrives) {
    const ComApartment com;
    const struct {
        VideoCodecType codec;
        const wchar_t* clip;
        const wchar_t* pictures;
        int announcedStride;  // 0: the renderer announces none, as Wine's VMR9
        FluencyMode fluency;
    } cases[] = {
        {VIDEO_CODEC_H264, L"h264.es", L"h264.yuv", 0, FLUENCY_REALTIME},
        {VIDEO_CODEC_H265, L"h265.es", L"h265.yuv", 0, FLUENCY_SMOOTH},
        {VIDEO_CODEC_H264, L"h264.es", L"h264.yuv", kWidth + 64, FLUENCY_REALTIME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " " << c.announcedStride);
        const std::vector<Bytes> frames = AccessUnits(c.codec, ReadClip(c.clip));
        const Bytes reference = ReadClip(c.pictures);
        ASSERT_EQ(frames.size(), 25u);
        ASSERT_EQ(reference.size(), 25 * kPictureBytes);

        DecoderGraph graph(c.codec, c.announcedStride);
        ASSERT_TRUE(graph.graph);
        ASSERT_EQ(graph.Connect(), S_OK);
        graph.receiver->SetFluencyMode(c.fluency);
        ASSERT_TRUE(SUCCEEDED(graph.graph->RunGraph()));

        // The frame after a key frame is decoded but not shown; the later ones need it.
        constexpr size_t kDecodeOnly = 11;
        // Holds the index in the clip of every picture that must appear; after the skipped frame
        // it runs one ahead of the position in the sink.
        std::vector<size_t> shown;
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(graph.receiver->GetFrameBuffer(), kFrameCapacity);
            const int timeMs = static_cast<int>(i) * 40;
            const HRESULT result = i == kDecodeOnly
                                       ? graph.receiver->DeliverPlaybackFrame(frames[i], timeMs, true)
                                       : graph.receiver->DeliverStreamFrame(frames[i], timeMs);
            EXPECT_EQ(result, S_OK) << i;
            if (i != kDecodeOnly) shown.push_back(i);
            ASSERT_EQ(graph.sink->Count(), shown.size()) << i;
            // A filler reaches neither the decoder nor the screen.
            ASSERT_GT(graph.receiver->GetFrameBuffer(), 0u);
            graph.receiver->DeliverStreamFrame(kFillerFrame, timeMs);
            ASSERT_EQ(graph.sink->Count(), shown.size()) << i;
        }
        // What does not fit a sample is refused whole; there is no delivery without a buffer.
        ASSERT_GT(graph.receiver->GetFrameBuffer(), 0u);
        // The frame alone is as long as the buffer, and the decode-only mark needs room besides.
        EXPECT_EQ(graph.receiver->DeliverPlaybackFrame(Bytes(kFrameCapacity), 0, true),
                  RECEIVER_FRAME_TOO_LONG);
        // The refusal has used up the buffer, and no new one was fetched.
        EXPECT_EQ(graph.receiver->DeliverStreamFrame(frames[0], 0), RECEIVER_NO_BUFFER);
        EXPECT_EQ(graph.sink->Count(), shown.size());
        graph.graph->StopGraph();

        const std::vector<Bytes> pictures = graph.sink->Pictures();
        const std::vector<REFERENCE_TIME> starts = graph.sink->StartTimes();
        // A renderer that announces no stride gets rows of exactly the picture's width.
        const int stride = c.announcedStride ? c.announcedStride : kWidth;
        for (size_t i = 0; i < shown.size(); ++i) {
            // Smooth mode shows the first frame 0.2 s into stream time, and the others after it.
            // Unstamped samples read -1; in REFERENCE_TIME, so that a 32-bit size_t cannot widen it.
            const REFERENCE_TIME start = c.fluency == FLUENCY_SMOOTH
                                             ? 2'000'000 + static_cast<REFERENCE_TIME>(shown[i]) * 400'000
                                             : -1;
            EXPECT_EQ(starts[i], start);
            EXPECT_TRUE(ShowsPicture(
                pictures[i], ByteSpan(reference).subspan(shown[i] * kPictureBytes, kPictureBytes), stride))
                << "frame " << shown[i];
        }
    }
}

TEST(DecoderGraph, OffersOneBufferThatHoldsAnyFrame) {
    const ComApartment com;
    DecoderGraph graph(VIDEO_CODEC_H264, 0);
    ASSERT_EQ(graph.Connect(), S_OK);
    ComPtr<IPin> decoderInput;
    // The allocator is asked of the decoder's input pin, where both sides of the connection meet.
    ASSERT_EQ(graph.receiver->Pin().ConnectedTo(decoderInput.Put()), S_OK);
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(Query<IMemInputPin>(decoderInput.Get())->GetAllocator(allocator.Put()), S_OK);
    ALLOCATOR_PROPERTIES properties{};
    ASSERT_EQ(allocator->GetProperties(&properties), S_OK);
    // With a single buffer, a sample must be released before the next GetFrameBuffer can get it.
    EXPECT_EQ(properties.cBuffers, 1);
    EXPECT_EQ(properties.cbBuffer, static_cast<long>(kFrameCapacity));

    const CMediaType output = graph.sink->GetPin(0)->CurrentMediaType();
    const BITMAPINFOHEADER& header = VideoInfoOf(output)->bmiHeader;
    EXPECT_EQ(output.subtype, MEDIASUBTYPE_YV12);
    EXPECT_EQ(header.biCompression, MAKEFOURCC('Y', 'V', '1', '2'));
    // 12 bits is the average for a pixel: 8 of luma, and 4 for its share of the two quarter-size
    // chroma planes.
    EXPECT_EQ(header.biBitCount, 12);
    EXPECT_EQ(header.biSizeImage, kPictureBytes);
    EXPECT_EQ(output.lSampleSize, static_cast<ULONG>(kPictureBytes));
}

// A paused playback shows its picture again for every sample, and its graph is stopped and run
// again on the resume; the pictures after it still have what they refer to.
TEST(DecoderGraph, APausedPlaybackGoesOnWhereItStood) {
    const ComApartment com;
    const std::vector<Bytes> frames = AccessUnits(VIDEO_CODEC_H264, ReadClip(L"h264.es"));
    const Bytes reference = ReadClip(L"h264.yuv");
    ASSERT_EQ(frames.size(), 25u);
    DecoderGraph graph(VIDEO_CODEC_H264, 0);
    ASSERT_EQ(graph.Connect(), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph.graph->RunGraph()));
    // An ASSERT in a lambda leaves the lambda and not the test; the failure is recorded all the
    // same.
    const auto deliver = [&](ByteSpan frame) {
        ASSERT_GT(graph.receiver->GetFrameBuffer(), 0u);
        EXPECT_EQ(graph.receiver->DeliverStreamFrame(frame, 0), S_OK);
    };

    constexpr size_t kHeld = 10;
    for (size_t i = 0; i < kHeld; ++i) deliver(frames[i]);
    graph.decoder->SetPaused(true);
    // This frame arrives after the pause began, yet it is still shown and becomes the held
    // picture.
    deliver(frames[kHeld]);
    ASSERT_TRUE(graph.decoder->HasLastPicture());
    // The held picture is shown in its place, but the frame must still be decoded, since later
    // frames may refer to it.
    deliver(frames[kHeld + 1]);  // was on its way when the pause came
    // While running a filler shows nothing; in a pause it brings the held picture up once more.
    deliver(kFillerFrame);
    graph.graph->StopGraph();
    // Both calls belong between the stop and the new run. The frames from 12 on are compared
    // exactly, so the decoder must keep its reference pictures across the restart.
    graph.decoder->EndPausedPlayback();
    graph.decoder->ContinueAfterRestart();
    ASSERT_TRUE(SUCCEEDED(graph.graph->RunGraph()));
    for (size_t i = kHeld + 2; i < frames.size(); ++i) deliver(frames[i]);
    graph.graph->StopGraph();

    // Frames 0 to 9, then frame 10 three times (itself, in place of frame 11, and for the filler),
    // then 12 to 24: 26 pictures. Frame 11 never appears.
    std::vector<size_t> wanted(kHeld + 3, kHeld);
    std::iota(wanted.begin(), wanted.begin() + kHeld, 0);
    for (size_t i = kHeld + 2; i < frames.size(); ++i) wanted.push_back(i);
    const std::vector<Bytes> pictures = graph.sink->Pictures();
    ASSERT_EQ(pictures.size(), wanted.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_TRUE(ShowsPicture(
            pictures[i], ByteSpan(reference).subspan(wanted[i] * kPictureBytes, kPictureBytes), kWidth))
            << "picture " << i;
    }
}

// A snapshot of the held picture is the decoded picture itself, in either output form, and not what
// the screen shows of it: the overlays are drawn over the picture shown again as they are now.
TEST(DecoderGraph, ASnapshotOfAHeldPictureIsTheDecodedPicture) {
    const ComApartment com;
    const std::vector<Bytes> frames = AccessUnits(VIDEO_CODEC_H264, ReadClip(L"h264.es"));
    ASSERT_EQ(frames.size(), 25u);
    for (const bool rgb : {false, true}) {
        SCOPED_TRACE(rgb ? "RGB" : "YV12");
        DecoderGraph graph(VIDEO_CODEC_H264, 0);
        // Has to come before Connect, which settles the output type.
        graph.decoder->SetRgbOutput(rgb);
        ASSERT_EQ(graph.Connect(), S_OK);
        ASSERT_TRUE(SUCCEEDED(graph.graph->RunGraph()));
        const auto deliver = [&](ByteSpan frame) {
            ASSERT_GT(graph.receiver->GetFrameBuffer(), 0u);
            EXPECT_EQ(graph.receiver->DeliverStreamFrame(frame, 0), S_OK);
        };
        for (size_t i = 0; i < 10; ++i) deliver(frames[i]);
        // The outline is set before the held frame arrives, so a snapshot taken from the drawn
        // picture would contain it.
        graph.decoder->EditTables([](OverlayTables& tables) {
            tables.drawMode = DRAW_OUTLINES;
            tables.SetOutline(0, {{{10, 10}, {300, 10}, {300, 170}, {10, 170}}}, true);
            tables.maxOutline = 0;
        });
        graph.decoder->SetPaused(true);
        // Four bytes a pixel, for either output form.
        std::vector<uint8_t> decoded(size_t{kWidth} * kHeight * 4);
        // The request comes before the delivery because the next sample is what fulfils it.
        graph.decoder->RequestSnapshot();
        deliver(frames[10]);
        ASSERT_EQ(graph.decoder->GetCurrentImage(decoded, kWidth, kHeight), S_OK);

        // Starts out as zeros, so it can equal the first snapshot only if the second one was
        // really written.
        std::vector<uint8_t> held(decoded.size());
        graph.decoder->RequestSnapshot();
        deliver(kFillerFrame);
        EXPECT_EQ(graph.decoder->GetCurrentImage(held, kWidth, kHeight), S_OK);
        EXPECT_TRUE(held == decoded);
        graph.graph->StopGraph();

        const std::vector<Bytes> pictures = graph.sink->Pictures();
        // Ten running frames, the held one, and the held one again for the filler.
        ASSERT_EQ(pictures.size(), 12u);
        if (!rgb) {
            // Row 90, column 10 lies on the left edge of the outline, which runs down column 10
            // from row 10 to 170. The index is a luma offset at stride 320 and means something
            // else in RGB, so that form is left out.
            EXPECT_EQ(pictures.back()[90 * kWidth + 10], 250) << "the outline over the held picture";
        }
    }
}

// The pump keeps its own reference; the graph may go while it delivers.
TEST(DecoderGraph, APumpOutlivesTheGraphItFeeds) {
    const ComApartment com;
    const std::vector<Bytes> frames = AccessUnits(VIDEO_CODEC_H264, ReadClip(L"h264.es"));
    ASSERT_FALSE(frames.empty());
    auto graph = std::make_unique<DecoderGraph>(VIDEO_CODEC_H264, 0);
    ASSERT_EQ(graph->Connect(), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph->graph->RunGraph()));
    // These references keep the receiver and the sink alive after the graph is gone; the thread
    // and the checks below use them.
    const ComPtr<CFilterNetReceiver> receiver = graph->receiver;
    const ComPtr<CPictureSink> sink = graph->sink;

    Worker pump;
    // Written by the pump's thread and read by the test's, hence atomic.
    std::atomic<bool> refused = false;
    ASSERT_TRUE(pump.Start([&] {
        for (size_t i = 0; !pump.Stopping(); ++i) {
            // Zero means there is no buffer to be had, which is how the pump learns that the graph
            // has gone. It pauses a little instead of spinning, and goes on asking until it is
            // stopped.
            if (receiver->GetFrameBuffer() == 0) {
                refused = true;
                pump.Pause(1);
            } else {
                receiver->DeliverStreamFrame(frames[i % frames.size()], 0);
            }
        }
    }));
    // Waits until pictures are really flowing, so that the graph is destroyed under a busy pump.
    EXPECT_TRUE(WaitUntil([&] { return sink->Count() > 30; }));
    graph.reset();
    EXPECT_TRUE(WaitUntil([&] { return refused.load(); }));
    const size_t shown = sink->Count();
    pump.Stop();
    // Once a buffer has been refused, no further picture may reach the sink.
    EXPECT_EQ(sink->Count(), shown);
}

}  // namespace
