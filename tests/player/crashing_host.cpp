// A host that has a filter of its own for unhandled exceptions, makes and destroys a player, and
// then crashes. The player's filter must have taken over and outlived the player.
#include <windows.h>

#include <cstdio>

#include "vkcamera/camera_base.h"

namespace {

class Player final : public CVKCameraBase {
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

const char* g_marker = nullptr;

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
    if (FILE* file = std::fopen(g_marker, "w")) std::fclose(file);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// The argument names the file that the host's own filter would leave.
int main(int count, char** arguments) {
    if (count != 2) return 2;
    g_marker = arguments[1];
    SetUnhandledExceptionFilter(HostFilter);
    delete new Player;
    *static_cast<volatile int*>(nullptr) = 1;
    return 0;
}
