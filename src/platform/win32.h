// Owners for Win32's handles, and the one way in which lower layers report upward.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/handle.h"
#include "vkcamera/messages.h"

using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;
using ModuleHandle = UniqueHandle<HMODULE, FreeLibrary>;
using MemoryDC = UniqueHandle<HDC, DeleteDC>;
template <class Handle>
using GdiObject = UniqueHandle<Handle, DeleteObject>;

// Takes the result of CreateFileW.
inline KernelHandle OwnFile(HANDLE file) {
    return KernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// Null when the module or the function is missing.
template <class Function>
Function* FindFunction(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Posts, so the caller never waits for the window's thread. Without a window nothing is posted.
inline void PostToWindow(HWND window, UINT message, intptr_t wParam = 0, intptr_t lParam = 0) {
    if (window) PostMessageW(window, message, static_cast<WPARAM>(wParam), lParam);
}
