// A downloaded recording from the camera's transport stream into its MP4 file.
#include "stream/download_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "media/filters/access_units.h"
#include "stream/ts/ts_fixtures.h"

namespace {

constexpr uint16_t kPmtPid = 0x12;
constexpr uint16_t kVideoPid = 0x44;
constexpr uint16_t kAudioPid = 0x45;
constexpr size_t kQueueFrames = kDownloadWindowSize - 1;

std::filesystem::path BuildFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path();
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The bodies of the boxes of this type among those that fill `boxes`.
std::vector<ByteSpan> Boxes(ByteSpan boxes, std::string_view type) {
    std::vector<ByteSpan> found;
    for (size_t at = 0; at < boxes.size();) {
        const std::optional<Mp4BoxHead> head = ParseMp4BoxHead(boxes.subspan(at), boxes.size() - at);
        if (!head) break;
        if (head->type == ReadBigEndian<uint32_t>(AsBytes(type), 0))
            found.push_back(boxes.subspan(at + head->headLength, head->size - head->headLength));
        at += head->size;
    }
    return found;
}

ByteSpan Box(ByteSpan boxes, std::string_view type) {
    const std::vector<ByteSpan> found = Boxes(boxes, type);
    return found.empty() ? ByteSpan() : found.front();
}

// The samples of each track of the file, by the track's handler: "vide", "soun".
std::map<std::string, uint32_t> SamplesByTrack(const std::filesystem::path& path) {
    const Bytes file = ReadFile(path);
    std::map<std::string, uint32_t> samples;
    for (const ByteSpan track : Boxes(Box(file, "moov"), "trak")) {
        const ByteSpan media = Box(track, "mdia");
        const ByteSpan handler = Box(media, "hdlr");
        const ByteSpan sizes = Box(Box(Box(media, "minf"), "stbl"), "stsz");
        if (handler.size() < 12 || sizes.size() < 12) continue;
        samples[std::string(AsText(handler.subspan(8, 4)))] = ReadBigEndian<uint32_t>(sizes, 8);
    }
    return samples;
}

// A recording whose program map names G.711 sound: each picture in a stream of its own, so that
// the test can feed them one by one; sound in front of the pictures from `soundFrom` on.
std::vector<Bytes> Recording(size_t pictures, std::optional<size_t> soundFrom) {
    const std::vector<Bytes> clip =
        AccessUnits(VIDEO_CODEC_H264, ReadFile(BuildFolder() / "encoder_clips" / "h264.es"));
    std::vector<Bytes> streams(1, TsPacketOf(kPatPid, true, PatOf(kPmtPid)));
    Append(streams[0],
           TsPacketOf(kPmtPid, true, PmtOf({{TS_STREAM_H264, kVideoPid}, {TS_STREAM_G711A_8K, kAudioPid}})));
    for (size_t i = 0; i < pictures && !clip.empty(); ++i) {
        if (i > 0) streams.emplace_back();
        const uint64_t pts = 900'000 + i * 3'600;
        if (soundFrom && i >= *soundFrom)
            Append(streams.back(), PesPacketsOf(kAudioPid, pts, Bytes(320, 0xD5)));
        Append(streams.back(), PesPacketsOf(kVideoPid, pts, clip[i % clip.size()]));
    }
    return streams;
}

TEST(DownloadFile, KeepsEveryPictureWithinItsQueuesWhateverTheSoundDoes) {
    const struct {
        const char* name;
        size_t pictures;
        std::optional<size_t> soundFrom;
        bool onePart;  // all in one part, as a camera that packs many frames into each
        bool withSound;
    } cases[] = {
        {"sound never comes", 250, std::nullopt, false, false},
        {"sound never comes, one part", 250, std::nullopt, true, false},
        {"sound never comes, short", 30, std::nullopt, false, false},
        // The file opened without it: the sound cannot join.
        {"sound comes too late", 100, 60, false, false},
        {"sound comes", 100, 0, false, true},
        {"sound comes, one part", 100, 0, true, true},
    };
    const auto path = std::filesystem::temp_directory_path() / "download_file_test.mp4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        std::vector<Bytes> recording = Recording(c.pictures, c.soundFrom);
        ASSERT_EQ(recording.size(), c.pictures);
        if (c.onePart) {
            for (size_t i = 1; i < recording.size(); ++i) Append(recording[0], recording[i]);
            recording.resize(1);
        }
        std::unique_ptr<CDownloadFile> file = CDownloadFile::Create(path.wstring());
        ASSERT_TRUE(file);
        size_t mostQueued = 0;
        for (const Bytes& part : recording) {
            file->Feed(part);
            mostQueued = std::max({mostQueued, file->QueuedPictures(), file->QueuedSounds()});
        }
        file->Finish();
        file->Close();
        EXPECT_LE(mostQueued, kQueueFrames);
        EXPECT_FALSE(file->Failed());
        std::map<std::string, uint32_t> samples = SamplesByTrack(path);
        EXPECT_EQ(samples["vide"], c.pictures);
        EXPECT_EQ(samples.contains("soun"), c.withSound);
    }
    std::filesystem::remove(path);
}

}  // namespace
