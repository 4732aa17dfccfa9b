#include <windows.h>

// All set-up happens when a player is constructed, so loading the module costs nothing.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
