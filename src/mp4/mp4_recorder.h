// What the MP4 encoder does with the camera's frames, apart from Windows: the start gate, the time
// line, the file-size split and the audio conversion in front of the MP4 writer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mp4/record_audio.h"
#include "mp4/record_clock.h"
#include "mp4/writer/mp4_front.h"

enum RecordWriteResult : int32_t {
    RECORD_WRITTEN = 0,
    RECORD_REFUSED = -1,
    RECORD_NO_CONVERTER = AUDIO_NO_CONVERTER,
};

// A frame that came for the next file, as it came.
struct CarriedFrame {
    bool video = true;
    Bytes data;
    std::string timeText;
};

struct RecordClosed {
    bool hadWriter = false;
    // The writer kept a sequence and a picture parameter set: without them nothing decodes.
    bool decodable = true;
};

class Mp4Recorder {
public:
    static constexpr size_t kMaxVideoUnit = 5'263'904;
    static constexpr uint64_t kSplitBytes = 2'048'000'000;

    // Asks the owner for a new file, with the whole seconds recorded so far.
    std::function<void(int32_t seconds)> onSplit;
    // The owner takes the split and begins the next file with the frames carried for it: from a
    // split on, this file takes no frame, and keeps them all instead. Without it the file goes on.
    bool carriesSplit = false;
    // Corrected time of the last accepted picture minus the first one's; the player reads and
    // clears it from its own thread.
    std::atomic<int32_t> elapsedMs = 0;

    void SetVideoFormat(int width, int height, VideoCodecType codec);
    void SetAudioFormat(const AudioFormatInfo& format) { m_audioFormat = format; }

    // Only H.264 and H.265 make a file.
    bool MakesFile() const { return m_codec == VIDEO_CODEC_H264 || m_codec == VIDEO_CODEC_H265; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int WriterKind() const { return m_codec == VIDEO_CODEC_H265 ? MP4_KIND_H265 : MP4_KIND_H264; }
    int WriterAudioType() const { return RecordAudio(m_audioFormat).WriterAudioType(); }

    // Takes the writer of a new file. False when the audio cannot be converted; the video is then
    // recorded alone.
    bool Begin(Mp4Handle* writer);
    bool IsOpen() const { return m_writer != nullptr; }

    int WriteVideo(const uint8_t* data, int length, std::string_view timeText);
    int WriteAudio(const uint8_t* data, int length, std::string_view timeText);

    // The file ends before the next picture that a recording may begin with, which begins the next
    // file. False when it would not come: nothing carries the split, or no picture was taken yet.
    bool EndAtNextStart();
    // The frames for the next file, oldest first; the recorder keeps none after.
    std::vector<CarriedFrame> TakeCarried();

    // Finalises the file and makes ready for the next one.
    RecordClosed Close();

private:
    enum class Ending { None, AtNextStart, Ended };
    // Frames of the next file wait in memory only while the owner switches files; a switch that
    // does not come in time must not take the host's memory.
    static constexpr size_t kMaxCarriedBytes = 64 << 20;

    void CountBytes(size_t bytes);
    // `endRawMs`: the camera's time of the picture that ends the file, or of its last one.
    void EndFile(int32_t seconds, int64_t endRawMs);
    int Carry(bool video, ByteSpan data, std::string_view timeText);

    int m_width = 640, m_height = 480;
    VideoCodecType m_codec = VIDEO_CODEC_H264;
    AudioFormatInfo m_audioFormat{.channels = 1, .sampleRate = 16000, .bits = 16, .codec = AUDIO_CODEC_MPEG};

    Mp4Handle* m_writer = nullptr;
    RecordClock m_clock;
    bool m_started = false;
    uint64_t m_bytes = 0;  // since the last size split
    std::unique_ptr<RecordAudio> m_audio;
    Ending m_ending = Ending::None;
    int64_t m_lastRawMs = 0;  // the camera's time of the last picture written
    int64_t m_endRawMs = 0;
    std::vector<CarriedFrame> m_carried;
    size_t m_carriedBytes = 0;
};
