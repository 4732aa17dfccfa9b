// A host that has a filter of its own for unhandled exceptions, makes and destroys a player, and
// then crashes. The player's filter must have taken over and outlived the player.
#include <windows.h>

#include <cstdio>

#include "host/host_player.h"

namespace {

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
    delete new HostPlayer;
    *static_cast<volatile int*>(nullptr) = 1;
    return 0;
}
