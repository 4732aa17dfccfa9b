// Posts one message to the example host's player window, as the player's own timers do: for the
// tests of what a timer sets off, which cannot wait an hour for it.
//
//   post_message MESSAGE WPARAM LPARAM
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const HWND window = FindWindowW(L"vkcamera host", nullptr);
    if (!window) return 1;
    const auto number = [](const char* text) { return std::strtol(text, nullptr, 0); };
    return PostMessageW(window, static_cast<UINT>(number(argv[1])), number(argv[2]), number(argv[3])) ? 0 : 1;
}
