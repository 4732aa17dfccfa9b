#include "player/crash_dump.h"

#include <dbghelp.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <iterator>

#include "platform/win32.h"

namespace {

// SHGetSpecialFolderPathW writes up to MAX_PATH characters, and the dump's path holds the folder.
constexpr size_t kPathLength = MAX_PATH;

wchar_t g_szControlName[64];

BOOL CALLBACK CrashDumpCallback(void*, const PMINIDUMP_CALLBACK_INPUT input,
                                PMINIDUMP_CALLBACK_OUTPUT output) {
    if (!input || !output) return FALSE;
    // Every module and every thread goes into the dump.
    switch (input->CallbackType) {
    case ModuleCallback:
    case ThreadCallback:
    case ThreadExCallback:
    case IncludeThreadCallback:
    case IncludeModuleCallback: return TRUE;
    default: return FALSE;
    }
}

void WriteCrashDump(EXCEPTION_POINTERS* pointers, const wchar_t* path) {
    const KernelHandle file = OwnFile(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;

    MINIDUMP_EXCEPTION_INFORMATION exception{
        .ThreadId = GetCurrentThreadId(), .ExceptionPointers = pointers, .ClientPointers = FALSE};
    MINIDUMP_CALLBACK_INFORMATION callback{.CallbackRoutine = CrashDumpCallback, .CallbackParam = nullptr};
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MiniDumpWithDataSegs,
                      pointers ? &exception : nullptr, nullptr, &callback);
}

// Runs on the thread that faulted, so it allocates nothing and takes no lock.
LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* pointers) {
    wchar_t folder[kPathLength] = {};
    wchar_t path[kPathLength];
    // The low 32 bits, as a signed number: a time past 2038 prints negative.
    const auto seconds = static_cast<int32_t>(static_cast<uint32_t>(_time64(nullptr)));
    int length = 0;
    if (const HWND desktop = GetDesktopWindow()) {
        // A failed lookup leaves the folder empty, which names a folder at the drive's root.
        SHGetSpecialFolderPathW(desktop, folder, CSIDL_APPDATA, FALSE);
        length = _snwprintf(path, kPathLength, L"%ls\\Web\\%ls-CrashDump-%d.dmp", folder, g_szControlName,
                            seconds);
    } else {
        length = _snwprintf(path, kPathLength, L"D:\\Velkor-%ls-CrashDump-%d.dmp", g_szControlName, seconds);
    }
    // A path cut short would name some other file, which CREATE_ALWAYS would overwrite.
    if (length >= 0 && static_cast<size_t>(length) < kPathLength) WriteCrashDump(pointers, path);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashDumpFilter(const wchar_t* controlName) {
    wcsncpy(g_szControlName, controlName, std::size(g_szControlName) - 1);
    HMODULE self;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<const wchar_t*>(&CrashDumpFilter), &self);
    SetUnhandledExceptionFilter(CrashDumpFilter);
}
