// The player's lifetime: construction, teardown and the hooks that the host calls.
#include "vkcamera/camera_base.h"

#include <atomic>
#include <utility>

#include "media/graphs/capture_graph.h"
#include "media/graphs/preview_graph.h"
#include "media/graphs/speak_graph.h"
#include "player/crash_dump.h"
#include "stream/cam_sock.h"

namespace {

// The video window's class is the process's, so only the last player to go unregisters it: another
// player may still be about to create its window.
std::atomic<int> g_livePlayers = 0;

}  // namespace

CVKCameraBase::CVKCameraBase() {
    InstallCrashDumpFilter(L"Velkor_IPCPlugin");
    ++g_livePlayers;
}

CVKCameraBase::~CVKCameraBase() {
    StopVideo();
    TearDown();
    --g_livePlayers;
}

long CVKCameraBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_pLiveVideoSock || m_pPlaybackSock) {
        StopVideo();
        StopAudio();
    }
    TearDown();
    return 0;
}

// Each step finds what an earlier teardown has done, so this may run twice.
void CVKCameraBase::TearDown() {
    // The streams go first: their threads feed the graphs.
    m_pLiveVideoSock.reset();
    m_pLiveAudioSock.reset();
    m_pSpeakSock.reset();
    m_pPreviewGraph.reset();
    m_pCaptureGraph.reset();
    m_pSpeakGraph.reset();
    m_pPlaybackSock.reset();
    m_pDownloadSock.reset();
    m_pUploadSock.reset();

    if (m_hDeviceCtrlThread) {
        WaitForSingleObject(m_hDeviceCtrlThread, INFINITE);
        CloseHandle(std::exchange(m_hDeviceCtrlThread, nullptr));
    }
    if (m_hHeldModule) FreeLibrary(std::exchange(m_hHeldModule, nullptr));
    if (m_hVideoWnd) {
        DestroyWindow(std::exchange(m_hVideoWnd, nullptr));
        if (g_livePlayers == 1) UnregisterClassW(kVideoWindowClass, GetModuleHandleW(nullptr));
    }
    if (m_hWnd) {
        KillTimer(m_hWnd, TIMER_RECONNECT);
        KillTimer(m_hWnd, TIMER_CHECK_MIC);
        m_bReconnectTimer = 0;
        m_hWnd = nullptr;
    }
}

BOOL CVKCameraBase::IsInvokeAllowed(long) { return TRUE; }

HWND CVKCameraBase::GetPluginHandle() { return m_hWnd; }

HWND CVKCameraBase::GetIEHwnd() { return nullptr; }

BOOL CVKCameraBase::PreTranslateAccelerator(MSG*, long&) { return TRUE; }

void CVKCameraBase::OvertimeCallbackProc(int, int) {}
