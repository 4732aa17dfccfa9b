// The receive thread of an RTSP session.
#include "stream/cam_sock.h"
#include "stream/rtsp/rtsp_session.h"

void CVKCamSock::RtspSession() {
    Post(WM_PLAYER_CONNECT_STATUS, STREAM_ERR_NONE);
    OnAudioStreamType(TS_STREAM_WAVE_AUDIO);
    const RtspSettings settings{
        m_config.m_szHost,           m_sock.ResolveAddress(),
        m_config.m_nRtspPort,        static_cast<StreamResolution>(m_config.m_nResolution),
        m_config.m_credentials.user, m_config.m_szMd5Password};
    const StreamErrorCode result = RunRtspSession(settings, *this, m_channelThreads[CHANNEL_DIRECT]);
    if (!m_channelThreads[CHANNEL_DIRECT].Stopping()) Post(WM_PLAYER_CONNECT_STATUS, result);
}
