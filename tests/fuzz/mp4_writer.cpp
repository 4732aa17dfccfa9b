// What the MP4 writers of all three kinds are handed: access units or JPEG pictures and audio
// frames of any length, at any times, into memory.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "mp4/writer/mp4_front.h"
#include "mp4/writer/writer_support.h"

FUZZ_TARGET(mp4_writer) {
    FuzzInput input(bytes);
    constexpr int kKinds[] = {MP4_KIND_MJPEG, MP4_KIND_H264, MP4_KIND_H265};
    const int kind = kKinds[input.Byte() % std::size(kKinds)];
    const int audioType = input.Byte() % 4;
    const int width = input.Number16(), height = input.Number16();
    Mp4Handle* handle =
        mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                      MemoryOutput(std::make_shared<MemoryFile>()), width, height, kind, audioType);
    if (!handle) return;
    int timeMs = 0;
    while (!input.Empty()) {
        const uint8_t what = input.Byte();
        timeMs += static_cast<int16_t>(input.Number16());
        const ByteSpan piece = input.Piece();
        const auto length = static_cast<int>(piece.size());
        switch (what % 3) {
        case 0: mp4_write_nalus(piece.data(), length, timeMs, handle); break;
        case 1: mp4_write_video(piece.data(), length, timeMs, handle); break;
        default: mp4_write_audio(piece.data(), length, timeMs, handle);
        }
    }
    mp4_close(handle);
}
