// A clip and its audio as a camera sends them: one access unit or audio chunk to a frame, each with
// the presentation-time text of the camera's 33-bit clock in milliseconds, in the order of time.
#pragma once

#include <string>
#include <vector>

#include "core/audio_headers.h"
#include "media/filters/access_units.h"
#include "mp4/record_clock.h"

struct CameraFrame {
    bool video;
    Bytes bytes;
    std::string ptsText;
};

// The recordings that the tests make: 3 s of pictures at 25 a second, with silence that turns
// into a 1 kHz tone at picture kToneStartPicture.
inline constexpr int kPictureMs = 40;
inline constexpr int kToneStartPicture = 50;
inline constexpr int kToneHz = 1000;
// The pictures before the first key picture that the recorder must refuse.
inline constexpr size_t kLeadingPictures = 3;
// G.711 comes in chunks of 320 bytes, 40 ms at 8,000 Hz.
inline constexpr int kAudioChunkMs = 40;

struct AudioClip {
    AudioFormatInfo format;
    Bytes bytes;  // ADTS frames, or G.711 A-law
};

inline std::vector<CameraFrame> CameraFrames(VideoCodecType codec, ByteSpan stream, const AudioClip& audio,
                                             int64_t startMs) {
    std::vector<Bytes> units = AccessUnits(codec, stream);
    // The recording begins in the middle of a group of pictures.
    const size_t secondGroup = 25;
    units.erase(units.begin(), units.begin() + static_cast<ptrdiff_t>(secondGroup - kLeadingPictures));

    std::vector<std::pair<int64_t, Bytes>> chunks;
    ByteSpan rest = audio.bytes;
    if (audio.format.codec == AUDIO_CODEC_AAC) {
        const int64_t rate = audio.format.sampleRate;
        // The encoder's first frame is its priming, which carries no sound of the clip: each frame is
        // stamped with the time of the sound that it carries, as a camera does.
        for (int64_t i = -1; !rest.empty(); ++i) {
            const ByteSpan frame = TakeAdtsFrame(rest);
            if (frame.empty()) break;
            chunks.emplace_back(i * 1024 * 1000 / rate, Bytes(frame.begin(), frame.end()));
        }
    } else {
        for (int64_t at = 0; rest.size() >= 320; at += kAudioChunkMs, rest = rest.subspan(320))
            chunks.emplace_back(at, Bytes(rest.begin(), rest.begin() + 320));
    }
    // The audio starts with the pictures that the recording keeps.
    const int64_t audioStart = static_cast<int64_t>(secondGroup) * kPictureMs;
    const auto text = [&](int64_t ms) { return std::to_string((startMs + ms) % kClockPeriodMs); };
    std::vector<CameraFrame> frames;
    size_t a = 0;
    for (size_t v = 0; v < units.size(); ++v) {
        const int64_t videoMs = static_cast<int64_t>(v + secondGroup - kLeadingPictures) * kPictureMs;
        for (; a < chunks.size() && chunks[a].first <= videoMs; ++a) {
            if (chunks[a].first >= audioStart)
                frames.push_back({false, chunks[a].second, text(chunks[a].first)});
        }
        frames.push_back({true, units[v], text(videoMs)});
    }
    return frames;
}
