// The four timers only post; their work happens in the handlers, on the window's thread.
#include "vkcamera/camera_base.h"

void CALLBACK CVKCameraBase::ReconnectTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    PostMessageW(window, WM_PLAYER_RECONNECT, 0, 0);
}

void CALLBACK CVKCameraBase::RecordTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    PostMessageW(window, WM_PLAYER_SPLIT_RECORD, 0, 0);
}

void CALLBACK CVKCameraBase::CheckMicTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    PostMessageW(window, WM_PLAYER_CHECK_MIC, 0, 0);
}

// Fires once.
void CALLBACK CVKCameraBase::FluncyTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    PostMessageW(window, WM_PLAYER_RESET_FLUENCY, 0, 0);
    KillTimer(window, TIMER_FLUENCY);
}
