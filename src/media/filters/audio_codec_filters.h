// The filters that turn the camera's audio into PCM, and the microphone's PCM into G.711.
#pragma once

#include <dshow.h>

#include <span>

#include "core/audio_headers.h"
#include "platform/com.h"

struct AudioDecoderKind {
    const wchar_t* name;  // in the graph
    AudioCodecType codec;
    CLSID clsid;
};

struct AudioEncoderKind {
    const wchar_t* name;
    AudioCodecType codec;
    CLSID clsid;
    WORD formatTag;
    uint32_t sampleRate;
};

// In the order in which the graphs add them.
std::span<const AudioDecoderKind> AudioDecoderKinds();
std::span<const AudioEncoderKind> AudioEncoderKinds();

// A filter whose codec cannot be opened still connects, and fails every sample.
ComPtr<IBaseFilter> CreateAudioDecoder(const AudioDecoderKind& kind, const AudioFormatInfo& stream);
ComPtr<IBaseFilter> CreateAudioEncoder(const AudioEncoderKind& kind);
