// The smallest host class: the player with the host's own operations, which the player never calls.
#pragma once

#include "vkcamera/camera_base.h"

class HostPlayer : public CVKCameraBase {
public:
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
