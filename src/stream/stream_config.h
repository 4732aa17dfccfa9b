#pragma once

#include <string>

#include "stream/http/legacy_login.h"
#include "vkcamera/values.h"

enum StreamMediaKind : int32_t { MEDIA_KIND_NONE = 0, MEDIA_KIND_VIDEO = 1, MEDIA_KIND_AUDIO = 2 };

struct CloudSettings {
    std::string user;
    std::string token;
    std::string mac;  // also the identity that the camera's "Server:" line must name
    std::string address;
    std::string dnsName;
    int32_t timeout = 0;
};

// What the player tells a stream object before it starts. The texts are in the ANSI code page, and
// the player has refused those that could break out of a request.
struct StreamConfig {
    std::string m_szHost;
    uint16_t m_nPort = 0;
    uint16_t m_nRtspPort = 0;
    int32_t m_nRecvTimeout = 10;  // seconds; negative for no limit

    int32_t m_nAuthType = AUTH_DIGEST;
    Credentials m_credentials;
    std::string m_szOriginalPwd;
    std::string m_szFallbackPwd;
    std::string m_szMd5Password;
    std::string m_szClientModel;  // empty: the request names no client

    bool m_bCloud = false;
    bool m_bCloudChannels = false;
    CloudSettings m_cloud;

    StreamMediaKind m_nMediaKind = MEDIA_KIND_NONE;
    int32_t m_nConnectionType = CONNECTION_HTTP;
    bool m_bMultipartPreview = false;
    VideoCodecType m_nVideoCodec = VIDEO_CODEC_H264;
    int32_t m_nAudioCodec = AUDIO_CODEC_PCM;
    int32_t m_nResolution = RESOLUTION_VGA;
    int32_t m_nChannel = 0;

    bool m_bPlayback = false;
    // Of a playback's request.
    int32_t m_nClientId = 0;
    int32_t m_nStartTime = 0;  // seconds
    std::string m_szScale = "1/1";
    std::string m_szEventTypes;  // as the page gave it
};
