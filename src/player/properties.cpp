// The properties that the player only stores and reports, with their value checks.
#include <string>

#include "platform/text.h"
#include "player/page_values.h"
#include "stream/net/winsock.h"
#include "vkcamera/camera_base.h"

namespace {

bool InRange(long value, long low, long high) { return value >= low && value <= high; }

}  // namespace

long CVKCameraBase::put_useragent(const wchar_t* text) {
    return StorePageText(m_szUserAgent, text, PageTextUse::kQuoted);
}

long CVKCameraBase::put_ip(const wchar_t* address) {
    if (!address || std::wstring_view(address) == L"NULL") return 1;
    if (StorePageText(m_szIp, address, PageTextUse::kHost) != 0) return 1;
    const std::string name = ToAnsi(m_szIp);
    if (ParseIPv4Address(name) == INADDR_NONE) {
        // A name that cannot be resolved now is kept as it was given.
        if (const uint32_t resolved = ResolveHostName(name); resolved != INADDR_NONE) {
            CopyText(m_szIp, FromAnsi(FormatIPv4Address(resolved)).c_str());
        }
    }
    return 0;
}

long CVKCameraBase::put_port(long port) {
    if (!InRange(port, 1, 65535)) return 1;
    m_nPort = port;
    return 0;
}

long CVKCameraBase::put_speakerSampleRate(long rate) {
    if (rate != 8000 && rate != 16000) return 1;
    m_nSpeakerSampleRate = rate;
    return 0;
}

long CVKCameraBase::put_username(const wchar_t* user) {
    return StorePageText(m_szUser, user, PageTextUse::kQuoted);
}

long CVKCameraBase::put_password(const wchar_t* password) {
    return StorePageText(m_szPassword, password, PageTextUse::kAny);
}

long CVKCameraBase::put_originalPwd(const wchar_t* password) {
    return StorePageText(m_szOriginalPwd, password, PageTextUse::kAny);
}

long CVKCameraBase::put_md5password(const wchar_t* digest) {
    return StorePageText(m_szMd5Password, digest, PageTextUse::kQuoted);
}

long CVKCameraBase::put_bMultipartPreview(long on) {
    m_bMultipartPreview = on;
    return 0;
}

long CVKCameraBase::put_timeout(long seconds) {
    if (seconds < 0) return 1;
    m_nTimeout = seconds;
    return 0;
}

long CVKCameraBase::put_streamtype(long codec) {
    m_nStreamType = InRange(codec, 0, 5) ? codec : long{VIDEO_CODEC_H264};
    return 0;
}

long CVKCameraBase::put_videostreamtype(long codec) { return put_streamtype(codec); }

long CVKCameraBase::put_audiostreamtype(long codec) {
    m_nAudioStreamType = InRange(codec, 0, 69) ? codec : long{AUDIO_CODEC_MPEG};
    return 0;
}

long CVKCameraBase::put_speakstreamtype(long codec) {
    m_nSpeakStreamType = InRange(codec, 0, 1) ? codec : long{AUDIO_CODEC_G711A};
    return 0;
}

long CVKCameraBase::put_authtype(long type) {
    SetAuthType(type);
    return 0;
}

BOOL CVKCameraBase::SetAuthType(int type) {
    if (!InRange(type, 0, 1)) return FALSE;
    m_nAuthType = type;
    return TRUE;
}

long CVKCameraBase::put_devname(const wchar_t* name) {
    if (!name) return 1;
    // A longer name is cut, not refused: it only begins the names of saved files.
    const size_t length = wcsnlen(name, std::size(m_szDevName) - 1);
    std::copy_n(name, length, m_szDevName);
    m_szDevName[length] = L'\0';
    return 0;
}

long CVKCameraBase::get_rtspServerPort(long* port) { return ReturnValue(port, m_nRtspPort); }

long CVKCameraBase::put_rtspServerPort(long port) {
    if (!InRange(port, 1, 65534)) return 1;
    m_nRtspPort = port;
    return 0;
}

long CVKCameraBase::put_bIsAutoVbr(long on) {
    if (on == 0 || on == 1) m_bAutoVbr = on;
    return 0;
}

long CVKCameraBase::put_spkport(long port) {
    m_nSpeakerPort = port;
    return 0;
}

long CVKCameraBase::get_playMode(long* mode) { return ReturnValue(mode, m_nPlayMode); }

// ---- Members that old pages still call. They neither read nor write. ----

long CVKCameraBase::get_ip(wchar_t**) { return 0; }
long CVKCameraBase::get_port(long*) { return 0; }
long CVKCameraBase::get_username(wchar_t**) { return 0; }
long CVKCameraBase::get_password(wchar_t**) { return 0; }
long CVKCameraBase::get_md5password(wchar_t**) { return 0; }
long CVKCameraBase::get_width(long*) { return 0; }
long CVKCameraBase::get_height(long*) { return 0; }
long CVKCameraBase::get_frameRate(long*) { return 0; }
long CVKCameraBase::put_frameRate(long) { return 0; }
long CVKCameraBase::put_isVideoPlaying(long) { return 0; }
long CVKCameraBase::get_isAudioPlaying(long*) { return 0; }
long CVKCameraBase::put_isAudioPlaying(long) { return 0; }
long CVKCameraBase::get_cldusr(wchar_t**) { return 0; }
long CVKCameraBase::get_cldtoken(wchar_t**) { return 0; }
long CVKCameraBase::get_cldmac(wchar_t**) { return 0; }
long CVKCameraBase::get_cldip(wchar_t**) { return 0; }
long CVKCameraBase::get_clddns(wchar_t**) { return 0; }
long CVKCameraBase::get_cldtime(long*) { return 0; }
long CVKCameraBase::put_iepluginversion(const wchar_t*) { return 0; }
long CVKCameraBase::put_ostype(const wchar_t*) { return 0; }
long CVKCameraBase::get_devname(wchar_t**) { return 0; }
long CVKCameraBase::get_timeout(long*) { return 0; }
long CVKCameraBase::get_spkport(long*) { return 0; }
long CVKCameraBase::get_streamtype(long*) { return 0; }
long CVKCameraBase::get_audiostreamtype(long*) { return 0; }
long CVKCameraBase::get_videostreamtype(long*) { return 0; }
long CVKCameraBase::get_speakstreamtype(long*) { return 0; }
long CVKCameraBase::get_authtype(long*) { return 0; }
long CVKCameraBase::get_playbackType(wchar_t**) { return 0; }
long CVKCameraBase::put_playMode(long) { return 0; }
long CVKCameraBase::get_speakerSampleRate(long*) { return 0; }
long CVKCameraBase::SetMDAreaIsEnablenew(long) { return 0; }
long CVKCameraBase::GetMotionArea(wchar_t**) { return 0; }
long CVKCameraBase::GetMotionDetectionRegionOn(long*) { return 0; }
long CVKCameraBase::GetMotionDetectionRegionOnnew(long*) { return 0; }
long CVKCameraBase::SetMotionDetectionRegionnew(long) { return 0; }
long CVKCameraBase::MotionAreaCleanAll() { return 0; }
long CVKCameraBase::InitCloudConnect(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, long,
                                     long) {
    return 0;
}
long CVKCameraBase::OnChar(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
BOOL CVKCameraBase::ChangeResolution(int) { return TRUE; }
BOOL CVKCameraBase::SetMDHeightAndWidthCount(int, int) { return TRUE; }
long CVKCameraBase::MDLButtonDown(POINT) { return 0; }
long CVKCameraBase::MDMouseMove(POINT) { return 0; }

bool CVKCameraBase::SetFallbackPassword(const wchar_t* password) {
    return CopyText(m_szFallbackPassword, password);
}
