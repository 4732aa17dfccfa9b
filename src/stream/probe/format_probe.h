// The formats of a session, as its frames reveal them.
#pragma once

#include "core/audio_headers.h"
#include "stream/ts/ts_packet.h"
#include "vkcamera/values.h"

// What a probe learnt; the owner tells the player. A change also means that the stream object
// sets its format event and that no frame may reach the graph built for the old format.
enum FormatNews : uint8_t {
    FORMAT_NO_NEWS,
    FORMAT_VIDEO_KNOWN,    // WM_PLAYER_VIDEO_READY
    FORMAT_VIDEO_CHANGED,  // WM_PLAYER_SPLIT_RECORD (2) while video is recorded, then WM_PLAYER_VIDEO_RESTART
    FORMAT_AUDIO_KNOWN,    // WM_PLAYER_AUDIO_READY
    FORMAT_AUDIO_CHANGED,  // WM_PLAYER_SPLIT_RECORD (2) while video is recorded, then WM_PLAYER_AUDIO_RESTART
};

// One for each stream object, and one for each download, which asks but tells nobody.
class CFormatProbe {
public:
    const VideoFormatInfo& Video() const { return m_video; }
    const AudioFormatInfo& Audio() const { return m_audio; }

    // The codecs that the player asked for, until the media tell otherwise.
    void SetVideoCodec(VideoCodecType codec) { m_video.codec = codec; }
    void SetAudioCodec(AudioCodecType codec) { m_audio.codec = codec; }

    // A new session knows no size and no audio format; the codecs and the WAVE flag stay.
    void ResetSession();

    // H.264 and H.265 are announced when first known and whenever the size or the codec changes.
    // A JPEG picture announces its size every time and leaves the codec alone.
    FormatNews ProbeVideoFrame(ByteSpan frame);

    // Empty when the frame holds no WAVE header; else the format, whose codec decides a change.
    std::optional<FormatNews> ProbeWaveHeader(ByteSpan frame);
    // Only the first format of a session counts.
    FormatNews ProbeAdts(ByteSpan frame);
    // The WAVE header, and ADTS when there is none. The TS readers ask only while Audio().waveHeader.
    FormatNews ProbeAudioFrame(ByteSpan frame);

    // An audio entry of the program map.
    FormatNews ApplyStreamType(TsStreamType type);

private:
    FormatNews ApplyAudio(const AudioFormatInfo& format);

    VideoFormatInfo m_video{.codec = VIDEO_CODEC_H264};
    // G.711 A-law is what the stream reports until its frames or its program map tell otherwise.
    AudioFormatInfo m_audio{.codec = AUDIO_CODEC_G711A};
};
