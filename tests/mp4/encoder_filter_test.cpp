/*
 * Tests the MP4 encoder filter in two ways: inside a real filter graph, fed by two source filters
 * that push camera frames, and alone, by direct calls that open a file, write pictures and close
 * it. The clips are read from a folder beside the program, and the recordings go to another one
 * there. What the encoder posts to its window waits in the test thread's queue until the test
 * takes it, so each check of the messages comes after the calls that may post them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "camera_feed.h"
#include "core/frame.h"
#include "core/media_types.h"
#include "media/graphs/graph_ctrl.h"
#include "mp4/encoder_filter.h"
#include "platform/dshow/output_pin.h"
#include "vkcamera/messages.h"

namespace {

std::filesystem::path BuildFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
}

// A clip that cannot be opened gives empty bytes, not an error, so the graph test asserts that its
// clips are not empty before it uses them.
Bytes ReadClip(const char* name) {
    std::ifstream file(BuildFolder() / "encoder_clips" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// A record receiver as the record graph has it: every sample holds a whole frame record.
class CRecordSource final : public CBaseFilter {
public:
    explicit CRecordSource(bool video) : CBaseFilter(GUID_NULL), m_video(video) {}

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int index) override { return index == 0 ? &m_pin : nullptr; }

    // Delivers one frame on the caller's thread and returns the result of the delivery, by which
    // the test learns whether the encoder took the frame. Without a buffer to fill, nothing is
    // sent.
    HRESULT Push(const CameraFrame& frame) {
        const auto sample = m_pin.GetDeliveryBuffer();
        if (!sample) return VFW_E_NOT_COMMITTED;
        auto& record = *reinterpret_cast<FrameRecord*>(SampleBuffer(*sample).data());
        std::memcpy(record.payload, frame.bytes.data(), frame.bytes.size());
        record.length = static_cast<int32_t>(frame.bytes.size());
        // The text is cleared first because copy() adds no terminator, and a reused buffer may
        // still hold a longer text from an earlier frame. One byte is left out of the copy so that
        // a zero always ends it.
        std::memset(record.ptsText, 0, sizeof record.ptsText);
        frame.ptsText.copy(record.ptsText, sizeof record.ptsText - 1);
        // The sample's length is that of the whole record, however short the frame is; the frame's
        // own length travels in record.length.
        sample->SetActualDataLength(sizeof(FrameRecord));
        return m_pin.Deliver(*sample);
    }

private:
    class OutputPin final : public CBaseOutputPin {
    public:
        explicit OutputPin(CRecordSource& owner) : CBaseOutputPin(owner, L"Out"), m_owner(owner) {}
        HRESULT CheckMediaType(const CMediaType& type) override {
            return GetMediaType()->Matches(type) ? S_OK : S_FALSE;
        }
        // Both cases offer these same types, even with H.265 pictures or AAC sound. The real
        // formats reach the encoder through SetVideoFormat and SetAudioFormat.
        std::optional<CMediaType> GetMediaType() override {
            if (!m_owner.m_video) return CMediaType::Audio(MEDIASUBTYPE_CamAudio, 0x50, 1, 8000, 16);
            BITMAPINFOHEADER header{.biSize = sizeof header, .biWidth = 320, .biHeight = 180};
            return CMediaType::Video(kSubtypeH264, header);
        }

    private:
        BufferRequest DecideBufferSize() override { return {2, static_cast<long>(sizeof(FrameRecord))}; }
        CRecordSource& m_owner;
    };

    const bool m_video;
    OutputPin m_pin{*this};
};

// A window of the test's own thread, which the encoder's posts reach.
struct NotifyWindow {
    // A message-only window: it is never shown, and posts to it queue on the thread that made it.
    // Take must therefore run on that same thread.
    HWND handle = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~NotifyWindow() { DestroyWindow(handle); }
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> Take() const {
        std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> posted;
        // The range begins at WM_USER, which leaves the system's own messages out. Messages are
        // removed as they are read, so each call gives only what was posted since the last one.
        for (MSG message; PeekMessageW(&message, handle, WM_USER, 0x7FFF, PM_REMOVE);)
            posted.push_back({message.message, {message.wParam, message.lParam}});
        return posted;
    }
};

struct RecordGraph {
    std::unique_ptr<CGraphCtrl> graph = CGraphCtrl::Create();
    ComPtr<CRecordSource> video = MakeCom<CRecordSource>(true);
    ComPtr<CRecordSource> audio = MakeCom<CRecordSource>(false);
    ComPtr<CFilterMP4Encoder> encoder = MakeCom<CFilterMP4Encoder>();

    RecordGraph(const std::filesystem::path& file, VideoCodecType codec, const AudioFormatInfo& format,
                HWND window) {
        encoder->VideoPin().m_nRole = MP4_PIN_VIDEO;
        encoder->AudioPin().m_nRole = MP4_PIN_AUDIO;
        encoder->SetFileName(file.c_str());
        encoder->SetVideoFormat(320, 180, codec);
        encoder->SetAudioFormat(&format);
        encoder->SetNotifyWindow(window);
    }
    // All three filters join the graph before any are connected, as a graph connects only pins of
    // its own filters. The first failure ends the work and is returned.
    HRESULT Connect() {
        HRESULT result = S_OK;
        for (const auto& [filter, name] :
             {std::pair<IBaseFilter*, const wchar_t*>{video.Get(), L"Video Receiver"},
              {audio.Get(), L"Audio Receiver"},
              {encoder.Get(), L"MP4 Encoder"}}) {
            if (FAILED(result = graph->AddFilter(filter, name))) return result;
        }
        if (FAILED(result = graph->ConnectFilters(video.Get(), encoder.Get()))) return result;
        return graph->ConnectFilters(audio.Get(), encoder.Get());
    }
};

// The recordings that the native side then judges with ffmpeg, beside this program.
TEST(EncoderGraph, RecordsTheCameraFramesOfBothPins) {
    // Declared ahead of the graphs, so that COM is still initialised when each of them is
    // released.
    const ComApartment com;
    const NotifyWindow window;
    const struct {
        VideoCodecType codec;
        AudioCodecType audio;
        const char* clip;
        const char* sound;
        const char* output;
    } cases[] = {
        {VIDEO_CODEC_H264, AUDIO_CODEC_G711A, "h264.es", "tone.alaw", "h264_alaw.mp4"},
        {VIDEO_CODEC_H265, AUDIO_CODEC_AAC, "h265.es", "tone.adts", "h265_aac.mp4"},
    };
    const auto folder = BuildFolder() / "encoder_output";
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const AudioClip audio{.format = {.channels = 1,
                                         .sampleRate = c.audio == AUDIO_CODEC_AAC ? 44100u : 8000u,
                                         .bits = static_cast<uint16_t>(c.audio == AUDIO_CODEC_AAC ? 16 : 8),
                                         .codec = c.audio},
                              .bytes = ReadClip(c.sound)};
        const Bytes clip = ReadClip(c.clip);
        ASSERT_FALSE(clip.empty());
        ASSERT_FALSE(audio.bytes.empty());
        RecordGraph graph(folder / c.output, c.codec, audio.format, window.handle);
        ASSERT_TRUE(graph.graph);
        ASSERT_EQ(graph.Connect(), S_OK);
        ASSERT_TRUE(SUCCEEDED(graph.graph->RunGraph()));
        size_t refused = 0;
        // The clock starts 2,000 ms before its wrap. The first key picture, at 1,000 ms of the
        // clip, comes before the wrap, and the picture at 2,000 ms is stamped 0.
        for (const CameraFrame& frame : CameraFrames(c.codec, clip, audio, kClockPeriodMs - 2000)) {
            const HRESULT result = (frame.video ? graph.video : graph.audio)->Push(frame);
            ASSERT_TRUE(SUCCEEDED(result));
            // S_FALSE counts as success, so a refused picture passes the assertion above and is
            // counted here. These are the pictures at 880, 920 and 960 ms, ahead of the key
            // picture.
            refused += frame.video && result == S_FALSE;
        }
        EXPECT_EQ(refused, kLeadingPictures);
        // Of the clip's 75 pictures, 25 lie before the first one kept. The 50 that remain span 49
        // intervals of 40 ms, 1,960 ms, which also shows that the wrap was not taken for a jump.
        EXPECT_EQ(graph.encoder->m_nElapsedMs, 49 * kPictureMs);
        ASSERT_TRUE(SUCCEEDED(graph.graph->StopGraph()));
        EXPECT_TRUE(std::filesystem::file_size(folder / c.output) > 10'000);
        // Looked at after the stop, so that a message posted while the graph stops would be caught
        // as well.
        EXPECT_TRUE(window.Take().empty());
    }
}

TEST(Encoder, AsksForANewFileWhenTheTimeJumps) {
    const NotifyWindow window;
    const auto file = BuildFolder() / "encoder_output" / "jump.mp4";
    std::filesystem::create_directories(file.parent_path());
    const std::vector<Bytes> units = AccessUnits(VIDEO_CODEC_H264, ReadClip("h264.es"));
    const ComPtr<CFilterMP4Encoder> encoder = MakeCom<CFilterMP4Encoder>();
    encoder->SetFileName(file.c_str());
    encoder->SetVideoFormat(320, 180, VIDEO_CODEC_H264);
    encoder->SetNotifyWindow(window.handle);
    ASSERT_EQ(encoder->OpenFile(), MP4_OPEN_OK);
    for (int i = 0; i < 10; ++i) {
        const std::string time = std::to_string(i * 250);
        ASSERT_EQ(encoder->WriteVideo(units[i].data(), static_cast<int>(units[i].size()), time.c_str()), 0);
    }
    // The last picture was at 9 * 250 = 2,250 ms, so this one comes 3,050 ms later. It is refused,
    // and the message carries 2, the whole seconds recorded until then.
    EXPECT_EQ(encoder->WriteVideo(units[10].data(), static_cast<int>(units[10].size()), "5300"), -1);
    EXPECT_EQ(window.Take(), (decltype(window.Take()){{WM_PLAYER_SPLIT_RECORD, {SPLIT_ENCODER, 2}}}));
    encoder->CloseFile();
    // In contrast to the file of the next test, this one has pictures that can be decoded, and
    // closing keeps it.
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A recording that no decoder could begin is deleted, and the player hears of it unless it said
// it need not.
TEST(Encoder, DeletesAFileWithoutParameterSets) {
    const NotifyWindow window;
    const auto file = BuildFolder() / "encoder_output" / "empty.mp4";
    // One unit behind a start code, with no parameter sets before it. WriteVideo still accepts it,
    // so the lack of them shows only when the file is closed.
    const Bytes idr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x10};
    for (const int notify : {1, 0}) {
        const ComPtr<CFilterMP4Encoder> encoder = MakeCom<CFilterMP4Encoder>();
        encoder->SetFileName(file.c_str());
        encoder->SetNotifyWindow(window.handle);
        ASSERT_EQ(encoder->OpenFile(), MP4_OPEN_OK);
        // The writer keeps the picture, though no decoder could begin with it.
        EXPECT_EQ(encoder->WriteVideo(idr.data(), static_cast<int>(idr.size()), "1000"), 0);
        // Set before CloseFile, which deletes the file and posts the message. The deletion is
        // expected with either value; only the message depends on it.
        encoder->m_bNotifyEmpty = notify;
        encoder->CloseFile();
        EXPECT_FALSE(std::filesystem::exists(file));
        const auto posted = window.Take();
        if (notify) {
            EXPECT_EQ(posted, (decltype(posted){{WM_PLAYER_RECORD_STATE, {RECORD_EMPTY_FILE, 0}}}));
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
}

}  // namespace
