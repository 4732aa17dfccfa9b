// The front of the MP4 writers: the recorder and the download create a writer of one kind and
// hand it access units and audio frames; the kind decides which writer does the work.
#pragma once

#include <cstdint>
#include <memory>

#include "mp4/writer/mp4_output.h"
#include "mp4/writer/mp4_writer.h"

enum Mp4WriterKind : int32_t {
    MP4_KIND_MJPEG = 1,
    MP4_KIND_H264 = 2,
    MP4_KIND_H265 = 4,
};

struct Mp4MjpegContext;

struct Mp4Handle {
    int32_t kind = 0;
    Mp4WriterContext* writer = nullptr;  // kinds 2 and 4
    Mp4MjpegContext* mjpeg = nullptr;    // kind 1
};

// Every function here returns MP4_OK or MP4_FAILED and lets no exception out.

// Null for another kind, a bad size or audio type, a missing path, or a file that cannot be opened.
Mp4Handle* mp4_create(const wchar_t* path, const wchar_t* tempPath, int width, int height, int kind,
                      int audioType) noexcept;
// The same over outputs of the caller's: the MP4 file, and the audio's place until the close.
Mp4Handle* mp4_create_on(std::unique_ptr<Mp4Output> file, std::unique_ptr<Mp4Output> audio, int width,
                         int height, int kind, int audioType) noexcept;

// One NAL unit with its start code; for kind 1, one JPEG picture.
int mp4_write_video(const uint8_t* nal, int length, int timeMs, Mp4Handle* handle) noexcept;
// An access unit in start-code form: its NAL units all get the time.
int mp4_write_nalus(const uint8_t* data, int length, int timeMs, Mp4Handle* handle) noexcept;
// One ADTS frame, or PCM for Layer II: 2,304-byte blocks of 16 bits, 576-byte blocks of 8 bits.
int mp4_write_audio(const uint8_t* data, int length, int timeMs, Mp4Handle* handle) noexcept;
// The AAC that an encoder of ours made begins with that many samples of the encoder's delay: the
// file does not present them, and its sound begins at the first frame's time. Kinds 2 and 4 only.
int mp4_set_audio_priming(Mp4Handle* handle, int samples) noexcept;
// Finalises the file and frees the handle; MP4_FAILED when any write failed on the way.
int mp4_close(Mp4Handle* handle) noexcept;

// Whether the writer has kept both a sequence and a picture parameter set: a recording without
// them cannot be decoded.
bool mp4_has_parameter_sets(const Mp4Handle* handle) noexcept;
