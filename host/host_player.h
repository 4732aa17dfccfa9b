// The host's control class: the player, given its windows, and the host's own operations, which
// the player never calls.
#pragma once

#include "vkcamera/camera_base.h"

class HostPlayer : public CVKCameraBase {
public:
    void Attach(HWND control, HWND video) {
        m_hWnd = control;
        m_hVideoWnd = video;
        m_pszModuleName = L"vkcamera.dll";  // get_pluginVersion reports the engine's version
    }
    // The host keeps the status of WM_PLAYER_CONNECT_STATUS, which chooses the banner.
    void SetErrorState(int32_t state) { m_nErrorState = state; }

    void HostOperation1() override {}
    void HostOperation2() override {}
    void HostOperation3() override {}
    void HostOperation4() override {}
    void HostOperation5() override {}
    void HostOperation6() override {}
    void HostOperation7() override {}
    void HostOperation8() override {}
    void HostOperation9() override {}
    void HostOperation10() override {}
    void HostOperation11() override {}
};
