#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "mp4/writer/mp4_front.h"
#include "mp4/writer/writer_support.h"

namespace {

constexpr uint64_t kMdatAt = 40;  // after ftyp and the empty free box
constexpr uint64_t kFixedHeaders = kMdatAt + 8;

// A box inside `bytes`: where its content begins and where it ends.
struct Box {
    uint64_t content = 0, end = 0;
};

std::optional<Box> FindChild(ByteSpan bytes, Box parent, std::string_view type, uint64_t skip = 0) {
    for (uint64_t at = parent.content + skip; at + 8 <= parent.end;) {
        const uint32_t size = ReadBigEndian<uint32_t>(bytes, at);
        if (size < 8 || at + size > parent.end) return {};
        if (AsText(bytes.subspan(at + 4, 4)) == type) return Box{at + 8, at + size};
        at += size;
    }
    return {};
}

std::optional<Box> FindPath(ByteSpan bytes, Box box, std::initializer_list<std::string_view> path) {
    std::optional<Box> found = box;
    for (const std::string_view type : path) {
        // The sample description holds its entries after a count; the entries hold their boxes
        // after fixed fields.
        if (found) found = FindChild(bytes, *found, type, type == "avc1" ? 8 : type == "avcC" ? 78 : 0);
    }
    return found;
}

// What a reader finds in the file as it stands.
struct Reading {
    bool playable = false;
    std::string why;
    uint64_t moovStart = 0, moovEnd = 0;
    uint64_t samplesEnd = 0;        // of the video samples that the moov describes
    size_t pictures = 0;            // that it describes, each as it went in
    std::vector<Box> hiddenBehind;  // contents of the boxes after the moov, which a reader skips
};

// Slices carry their picture's number, so that a sample can be told from any other; in digits
// without a zero byte, so that no start code appears inside.
std::array<uint8_t, 4> SliceHead(size_t picture) {
    std::array<uint8_t, 4> head = {static_cast<uint8_t>(picture % 50 == 0 ? 0x65 : 0x41)};
    for (size_t i = 1, digits = picture; i < head.size(); ++i, digits /= 255)
        head[i] = static_cast<uint8_t>(digits % 255 + 1);
    return head;
}

constexpr uint8_t kSliceFill = 0xAB;

Bytes SliceOf(size_t picture, size_t size) {
    const auto head = SliceHead(picture);
    Bytes slice(head.begin(), head.end());
    slice.resize(size, kSliceFill);
    return slice;
}

bool IsSliceOf(ByteSpan slice, size_t picture) {
    const auto head = SliceHead(picture);
    return StartsWith(slice, head) &&
           std::all_of(slice.begin() + head.size(), slice.end(), [](uint8_t b) { return b == kSliceFill; });
}

Reading Read(ByteSpan file, const std::vector<size_t>& sliceSizes) {
    Reading r;
    if (file.size() < kFixedHeaders) return r;
    const uint32_t mdatSize = ReadBigEndian<uint32_t>(file, kMdatAt);
    if (mdatSize == 0) return {.why = "no checkpoint yet"};
    r.moovStart = kMdatAt + mdatSize;
    if (r.moovStart + 8 > file.size() || AsText(file.subspan(r.moovStart + 4, 4)) != "moov")
        return {.why = "no moov where the mdat ends"};
    r.moovEnd = r.moovStart + ReadBigEndian<uint32_t>(file, r.moovStart);
    if (r.moovEnd > file.size() || r.moovEnd < r.moovStart + 8) return {.why = "a moov cut short"};
    const Box moov{r.moovStart + 8, r.moovEnd};
    const auto stbl = FindPath(file, moov, {"trak", "mdia", "minf", "stbl"});
    const auto stsz = stbl ? FindChild(file, *stbl, "stsz") : std::nullopt;
    const auto stco = stbl ? FindChild(file, *stbl, "stco") : std::nullopt;
    const auto avcC = stbl ? FindPath(file, *stbl, {"stsd", "avc1", "avcC"}) : std::nullopt;
    if (!stsz || !stco || !avcC || avcC->end == avcC->content) return {.why = "a moov without its tables"};

    // Each sample holds its picture's slice last, whole, where the tables say.
    const size_t count = ReadBigEndian<uint32_t>(file, stsz->content + 8);
    uint64_t at = ReadBigEndian<uint32_t>(file, stco->content + 8);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t size = ReadBigEndian<uint32_t>(file, stsz->content + 12 + 4 * i);
        if (i >= sliceSizes.size() || at + size > r.moovStart) return {.why = "a sample outside the mdat"};
        const size_t slice = sliceSizes[i];
        if (size < slice + 4 || !IsSliceOf(file.subspan(at + size - slice, slice), i) ||
            ReadBigEndian<uint32_t>(file, at + size - slice - 4) != slice)
            return {.why = "a sample that is not its picture"};
        at += size;
    }
    r.samplesEnd = at;
    r.pictures = count;

    // Behind the moov a reader must find nothing but boxes to skip, the last perhaps cut short.
    for (uint64_t box = r.moovEnd; box + 8 <= file.size();) {
        const uint32_t size = ReadBigEndian<uint32_t>(file, box);
        const std::string_view type = AsText(file.subspan(box + 4, 4));
        if (type != "free" && type != "moov")
            return {.why = "something behind the moov: " + std::string(type)};
        if (size == 0 || box + size >= file.size()) {
            r.hiddenBehind.push_back({box + 8, size == 0 ? UINT64_MAX : box + size});
            break;
        }
        if (size < 8) return {.why = "a box of less than its header behind the moov"};
        r.hiddenBehind.push_back({box + 8, box + size});
        box += size;
    }
    r.playable = true;
    return r;
}

// Whether writing these bytes leaves what a reader finds as it was: inside the mdat beyond the
// samples it plays, or inside a box that it skips.
bool Unseen(const Reading& r, uint64_t at, uint64_t size) {
    if (!r.playable) return false;
    if (at >= r.samplesEnd && at + size <= r.moovStart) return true;
    for (const Box& box : r.hiddenBehind) {
        if (at >= box.content && at + size <= box.end) return true;
    }
    return false;
}

struct Pace {
    int pictureMs;
    size_t quietSlice, busySlice;  // the busy pictures come in the last third
    int pictures;
    size_t audioFrame;  // ADTS frames of 1,024 samples at 16,000 Hz (index 8); none when 0
};

// Kill the writer after every one of its writes: from its first checkpoint on, the file always
// plays, and a later moment never plays fewer pictures. However long the file grows and whatever
// its bit rate, it holds no more than its media, the reserve and two moovs.
TEST(Mp4Writer, StaysPlayableAndWithinItsMediaTheReserveAndTwoMoovs) {
    const Bytes sps = {0x67, 0x4D, 0x40, 0x1F, 0xE8}, pps = {0x68, 0xEE, 0x3C, 0x80};
    const Pace paces[] = {
        // Ten minutes of a still picture: the moov soon outgrows the reserve many times.
        {200, 24, 24, 3000, 24},
        {40, 20, 20, 9000, 0},
        // The reserve outgrows the moov.
        {40, 1500, 1500, 3000, 200},
        // A quiet scene turns busy: the data overtakes the checkpoints before it.
        {40, 30, 3000, 4500, 60},
    };
    for (const Pace& pace : paces) {
        SCOPED_TRACE(testing::Message() << pace.pictureMs << " ms, " << pace.quietSlice << " bytes");
        auto file = std::make_shared<MemoryFile>();
        Mp4Handle* mp4 = mp4_create_on(MemoryOutput(file), MemoryOutput(std::make_shared<MemoryFile>()), 64,
                                       48, MP4_KIND_H264, MP4_AUDIO_AAC);
        ASSERT_TRUE(mp4);
        std::vector<size_t> sliceSizes;
        int64_t audioTime = 0;
        for (int i = 0; i < pace.pictures; ++i) {
            const int64_t time = int64_t{i} * pace.pictureMs;
            for (; pace.audioFrame && audioTime <= time; audioTime += 64) {
                const Bytes frame = AdtsFrame(8, 1, pace.audioFrame);
                ASSERT_EQ(mp4_write_audio(frame.data(), static_cast<int>(frame.size()),
                                          static_cast<int>(audioTime), mp4),
                          MP4_OK);
            }
            sliceSizes.push_back(i < pace.pictures * 2 / 3 ? pace.quietSlice : pace.busySlice);
            Bytes unit;
            if (i % 50 == 0) {
                for (const Bytes* set : {&sps, &pps}) {
                    Append(unit, Bytes{0, 0, 0, 1});
                    Append(unit, *set);
                }
            }
            Append(unit, Bytes{0, 0, 0, 1});
            Append(unit, SliceOf(i, sliceSizes.back()));
            ASSERT_EQ(
                mp4_write_nalus(unit.data(), static_cast<int>(unit.size()), static_cast<int>(time), mp4),
                MP4_OK);
        }
        const uint64_t reserve = uint64_t{mp4->writer->largestCheckpointAmount} * 3 / 2;
        ASSERT_EQ(mp4_close(mp4), MP4_OK);

        Bytes cut;
        Reading reading;
        size_t played = 0, checkpoints = 0;
        for (const MemoryFile::Write& write : file->log) {
            const uint64_t at = write.position;
            const ByteSpan bytes = file->Written(write);
            if (cut.size() < at + bytes.size()) cut.resize(at + bytes.size());
            std::copy(bytes.begin(), bytes.end(), cut.begin() + static_cast<ptrdiff_t>(at));
            if (Unseen(reading, at, bytes.size())) continue;
            const bool before = reading.playable;
            reading = Read(cut, sliceSizes);
            if (!before && !reading.playable) continue;
            ASSERT_TRUE(reading.playable) << reading.why << " after a write at " << at;
            ASSERT_GE(reading.pictures, played);
            checkpoints += reading.pictures > played;
            played = reading.pictures;
        }
        EXPECT_EQ(played, sliceSizes.size());
        EXPECT_GT(checkpoints, size_t(pace.pictures) * pace.pictureMs / 5000 / 2);
        EXPECT_EQ(cut, file->bytes);

        const uint64_t moov = reading.moovEnd - reading.moovStart;
        const uint64_t media = reading.moovStart - kFixedHeaders;
        if (pace.busySlice < 100) {
            EXPECT_GT(moov, 2 * reserve);
        }
        EXPECT_LE(file->bytes.size(), kFixedHeaders + media + reserve + 2 * moov + 16)
            << "media " << media << ", reserve " << reserve << ", moov " << moov;
    }
}

}  // namespace
