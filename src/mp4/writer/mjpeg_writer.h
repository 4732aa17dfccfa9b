// The Motion-JPEG kind of MP4 file: JPEG pictures and Layer II audio, with one `moov` at the close.
#pragma once

#include <memory>
#include <vector>

#include "mp4/writer/mp4_writer.h"

struct Mp4MjpegContext {
    std::unique_ptr<Mp4Output> mainFile;
    std::unique_ptr<Mp4Output> audioFile;
    uint32_t creationTime = 0xC6BFDE31;
    int32_t errorSum = 0;
    BoxWriter w;
    uint64_t mdatPosition = 0;
    uint64_t mdatPayload = 0;
    std::vector<Mp4Sample> pictures;
    int width = 640, height = 480;
    std::vector<Mp4Sample> audioFrames;
    uint64_t audioBytes = 0;
    Mp4AudioType audioType = MP4_AUDIO_PCM16;
    Mp2Encoder encoder;
    bool dataPositionLost = false;
    bool audioPositionLost = false;
    // Set when a failure ended the file: both files are closed and every later call is refused.
    bool ended = false;

    uint64_t DataEnd() const { return mdatPosition + 8 + mdatPayload; }
};

// Null for a bad size, an audio type other than 1 and 2, or a missing output.
Mp4MjpegContext* mp4_mjpeg_create(std::unique_ptr<Mp4Output> mainFile, std::unique_ptr<Mp4Output> audioFile,
                                  int width, int height, int audioType);
Mp4Result mp4_mjpeg_write_picture(Mp4MjpegContext* ctx, const uint8_t* data, int length, int timeMs);
Mp4Result mp4_mjpeg_write_audio(Mp4MjpegContext* ctx, const uint8_t* data, int length);
// Finalises the file and frees the context.
Mp4Result mp4_mjpeg_close(Mp4MjpegContext* ctx);
