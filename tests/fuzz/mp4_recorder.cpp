// The recorder in front of the MP4 writer: the start gate, the camera's clock with its wraps and
// jumps, and the sound's conversion, fed pictures and audio chunks as the record graph delivers.
#include <string>

#include "fuzz/fuzz_formats.h"
#include "fuzz/fuzz_target.h"
#include "mp4/mp4_recorder.h"
#include "mp4/writer/writer_support.h"

FUZZ_TARGET(mp4_recorder) {
    FuzzInput input(bytes);
    Mp4Recorder recorder;
    recorder.SetVideoFormat(320, 180, input.Byte() & 1 ? VIDEO_CODEC_H265 : VIDEO_CODEC_H264);
    recorder.SetAudioFormat(FuzzAudioFormat(input));
    recorder.onSplit = [](int32_t) {};
    recorder.Begin(mp4_create_on(MemoryOutput(std::make_shared<MemoryFile>()),
                                 MemoryOutput(std::make_shared<MemoryFile>()), recorder.Width(),
                                 recorder.Height(), recorder.WriterKind(), recorder.WriterAudioType()));
    int64_t timeMs = 0;
    while (!input.Empty()) {
        const uint8_t what = input.Byte();
        timeMs += static_cast<int16_t>(input.Number16());
        const ByteSpan piece = input.Piece();
        const std::string timeText = std::to_string(timeMs);
        const auto length = static_cast<int>(piece.size());
        if (what & 1) {
            recorder.WriteAudio(piece.data(), length, timeText);
        } else {
            recorder.WriteVideo(piece.data(), length, timeText);
        }
    }
    recorder.Close();
}
