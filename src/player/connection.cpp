// The connection settings, the ports that reach the camera, the cloud data and the reconnection.
#include <process.h>

#include "media/graphs/preview_graph.h"
#include "platform/text.h"
#include "player/page_values.h"
#include "player/reconnect_check.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

bool IsPort(long port) { return port >= 1 && port <= 65535; }

long StorePort(int32_t& member, long port) {
    if (!IsPort(port)) return 1;
    member = port;
    return 0;
}

ReconnectStep ReconnectStepOf(const CVKCamSock* sock) {
    if (!sock) return ReconnectStep::kNothing;
    return NextReconnectStep(
        {sock->m_bKeepRunning, sock->IsReceiving(), sock->IsRelayReceiving(), sock->IsP2PReceiving()});
}

}  // namespace

long CVKCameraBase::put_staticIp(const wchar_t* address) {
    if (address && std::wstring_view(address) == L"NULL") return 1;
    return StorePageText(m_szStaticIp, address, PageTextUse::kHost);
}

long CVKCameraBase::put_pppoeIp(const wchar_t* address) {
    if (address && std::wstring_view(address) == L"NULL") return 1;
    return StorePageText(m_szPppoeIp, address, PageTextUse::kHost);
}

long CVKCameraBase::put_vhttpdInnerPort(long port) { return StorePort(m_nHttpInnerPort, port); }
long CVKCameraBase::put_vhttpdExtPort(long port) { return StorePort(m_nHttpExtPort, port); }
long CVKCameraBase::put_rtspInnerPort(long port) { return StorePort(m_nRtspInnerPort, port); }
long CVKCameraBase::put_rtspExtPort(long port) { return StorePort(m_nRtspExtPort, port); }

// Inside its own network the camera answers on its inner ports.
long CVKCameraBase::SelectAppropriatePort() {
    const std::wstring_view address = m_szIp;
    if (address == m_szStaticIp || address == m_szPppoeIp) {
        m_nPort = m_nHttpInnerPort;
        m_nRtspPort = m_nRtspInnerPort;
    } else if (m_nHttpExtPort != 0 && m_nRtspExtPort != 0) {
        m_nPort = m_nHttpExtPort;
        m_nRtspPort = m_nRtspExtPort;
    } else {
        if (m_nHttpInnerPort != 0) m_nPort = m_nHttpInnerPort;
        if (m_nRtspInnerPort != 0) m_nRtspPort = m_nRtspInnerPort;
    }
    return 0;
}

long CVKCameraBase::get_connectiontype(long* type) { return ReturnValue(type, m_nConnectionType); }

long CVKCameraBase::put_connectiontype(long type) {
    if (static_cast<unsigned long>(type) > 2) return 1;
    m_nConnectionType = type;
    m_nAudioVolume = 0;
    return 0;
}

long CVKCameraBase::ChangeConnectionType(long type) {
    if (!m_pPreviewGraph || !m_pPreviewGraph->IsVideoRunning()) return 1;
    if (type != m_nConnectionType) {
        put_connectiontype(type);
        StopRecord();
        StopVideo();
        PlayVideo();
    }
    return 0;
}

void CVKCameraBase::ChangeConnectTypeProc(int cloudChannels) {
    for (CVKCamSock* sock : {m_pLiveVideoSock.get(), m_pLiveAudioSock.get()}) {
        if (sock) sock->m_bCloudChannels = cloudChannels != 0;
    }
}

// ---- The cloud data: kept only to be copied into the stream objects, which send none of it ----

long CVKCameraBase::get_cloud(long* on) { return ReturnValue(on, m_bCloud); }

long CVKCameraBase::put_cloud(long on) {
    m_bCloud = on;
    return 0;
}

long CVKCameraBase::put_cldusr(const wchar_t* user) { return SetCloudUser(user) ? 0 : 1; }
long CVKCameraBase::put_cldtoken(const wchar_t* token) { return SetCloudToken(token) ? 0 : 1; }

long CVKCameraBase::put_clddns(const wchar_t* name) {
    SetCloudDevDNS(name);
    return 0;
}

long CVKCameraBase::put_cldmac(const wchar_t* mac) {
    SetCloudDevMacAddr(mac);
    return 0;
}

long CVKCameraBase::put_cldip(const wchar_t* address) {
    SetCloudDevIPAddr(address);
    return 0;
}

long CVKCameraBase::put_cldtime(long timeout) {
    SetCloudTimeout(timeout);
    return 0;
}

BOOL CVKCameraBase::SetCloudUser(const wchar_t* user) {
    return StorePageText(m_szCloudUser, user, PageTextUse::kAny) == 0;
}

BOOL CVKCameraBase::SetCloudToken(const wchar_t* token) {
    return StorePageText(m_szCloudToken, token, PageTextUse::kAny) == 0;
}

BOOL CVKCameraBase::SetCloudDevMacAddr(const wchar_t* mac) {
    return StorePageText(m_szCloudMac, mac, PageTextUse::kAny) == 0;
}

BOOL CVKCameraBase::SetCloudDevIPAddr(const wchar_t* address) {
    return StorePageText(m_szCloudIp, address, PageTextUse::kAny) == 0;
}

BOOL CVKCameraBase::SetCloudDevDNS(const wchar_t* name) {
    return StorePageText(m_szCloudDns, name, PageTextUse::kAny) == 0;
}

BOOL CVKCameraBase::SetCloudTimeout(int timeout) {
    if (timeout <= 0) return FALSE;
    m_nCloudTimeout = timeout;
    return TRUE;
}

long CVKCameraBase::SetCloudAccountInfo(const wchar_t* user, const wchar_t* token) {
    return SetCloudUser(user) && SetCloudToken(token) ? 0 : 1;
}

long CVKCameraBase::SetCloudConnectInfo(const wchar_t* mac, const wchar_t* address, const wchar_t* dnsName,
                                        long timeout) {
    return SetCloudDevMacAddr(mac) && SetCloudDevIPAddr(address) && SetCloudDevDNS(dnsName) &&
                   SetCloudTimeout(timeout)
               ? 0
               : 1;
}

// ---- Reconnection ----

long CVKCameraBase::OnReconnect(UINT, WPARAM, LPARAM, BOOL&) {
    AutoReconnect();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// A stream object that was stopped for good is never started again.
void CVKCameraBase::AutoReconnect() {
    if (m_nPlayMode == PLAY_MODE_NONE) return;
    switch (ReconnectStepOf(m_pLiveVideoSock.get())) {
    case ReconnectStep::kRestart:
        PlayVideo();
        if (m_bSpeakRequested) {
            StopSpeaker();
            StartSpeaker();
        }
        break;
    case ReconnectStep::kRestartP2P:
        m_pLiveVideoSock->StopP2PReceive();
        StartVideoSocketReceiving();
        break;
    case ReconnectStep::kNothing: break;
    }
    switch (ReconnectStepOf(m_pLiveAudioSock.get())) {
    case ReconnectStep::kRestart: PlayAudio(); break;
    case ReconnectStep::kRestartP2P:
        m_pLiveAudioSock->StopP2PReceive();
        StartAudioSocketReceiving();
        break;
    case ReconnectStep::kNothing: break;
    }
}

long CVKCameraBase::OnReconnectProc(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    ReconnectProc(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

void CVKCameraBase::ReconnectProc(int type, int code) {
    if (type == 1) m_bCloudEvent1 = 1;
    if (type == 2) {
        m_bCloudEvent2 = 1;
        if (code >= 0 && code <= 5) return;
    }
    if (!m_bCloud) return;
    if (type == 0) {
        m_bCloudChannels = 1;
    } else {
        if (!m_bCloudEvent1 || !m_bCloudEvent2) return;
        m_bCloudChannels = 0;
        m_bCloudEvent1 = m_bCloudEvent2 = 0;
    }
    if (m_pLiveVideoSock && m_pLiveVideoSock->m_bKeepRunning) PlayVideoCall(1);
    if (m_pLiveAudioSock && m_pLiveAudioSock->m_bKeepRunning) InitVideoSocketController(1);
}

long CVKCameraBase::OnRelayToP2PProc(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    RelayToP2PProc(static_cast<int>(wParam), static_cast<int>(lParam));
    return 0;
}

void CVKCameraBase::RelayToP2PProc(int type, int) {
    if (type != 1) return;
    const auto onP2P = [](const std::unique_ptr<CVKCamSock>& sock) {
        return sock && sock->m_nActiveChannel == CHANNEL_P2P;
    };
    if (onP2P(m_pLiveVideoSock) && onP2P(m_pLiveAudioSock)) {
        m_pLiveVideoSock->m_hRelayToP2PEvent.Set();
        m_pLiveAudioSock->m_hRelayToP2PEvent.Set();
    }
    if (onP2P(m_pSpeakSock)) m_pSpeakSock->m_hRelayToP2PEvent.Set();
}

// ---- Device control ----

long CVKCameraBase::DeviceControl(const wchar_t* command) {
    if (!command) return 1;
    const size_t length = wcsnlen(command, std::size(m_szDeviceCommand) - 1);
    std::copy_n(command, length, m_szDeviceCommand);
    m_szDeviceCommand[length] = L'\0';
    if (!m_hDeviceCtrlThread) {
        m_hDeviceCtrlThread =
            reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DeviceCtrlThreadProc, this, 0, nullptr));
    }
    return 0;
}

unsigned __stdcall CVKCameraBase::DeviceCtrlThreadProc(void* player) {
    if (!player) return 0;
    static_cast<CVKCameraBase*>(player)->DeviceControlProc();
    return 1;
}

// No transport for device commands exists, so nothing is sent.
int CVKCameraBase::DeviceControlProc() { return CVKCamSock::SendDeviceControl(m_szDeviceCommand); }
