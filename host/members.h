#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vkcamera/camera_base.h"

struct CallStyle {
    _BROWSER_TYPE browser = BROWSER_TYPE_IE;
    bool textInBuffer = false;
};

struct Member {
    const char* name;
    // The words of the line, the member's name first. Gives the result and the out values, each
    // after a blank, or nothing when the words do not fit the member.
    std::function<std::optional<std::string>(CVKCameraBase&, const std::vector<std::string_view>&, CallStyle)>
        call;
};

const std::vector<Member>& Members();
