#include "process_stats.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The commit charge, which is what "private bytes" means.
uint64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{.cb = sizeof(PROCESS_MEMORY_COUNTERS)};
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

// The entries of the system's handle table, as NtQuerySystemInformation lays them out.
constexpr ULONG kSystemExtendedHandleInformation = 64;
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

// The process's entries of the system's handle table; empty where it cannot be read.
std::vector<HandleEntry> OwnHandleEntries() {
    using Query = NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return {};
    std::vector<uint8_t> buffer(1 << 20);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = query(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                           &needed)) == static_cast<NTSTATUS>(0xC0000004L) &&  // STATUS_INFO_LENGTH_MISMATCH
           buffer.size() < (64u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (status < 0) return {};
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    const ULONG_PTR self = GetCurrentProcessId();
    std::vector<HandleEntry> own;
    for (ULONG_PTR i = 0; i < table->count; ++i) {
        if (table->entries[i].processId == self) own.push_back(table->entries[i]);
    }
    return own;
}

uint32_t HandlesInSystemTable() { return static_cast<uint32_t>(OwnHandleEntries().size()); }

// The open registry keys, apart: some platforms' device lists leave keys open each time they are read.
// A key of our own, opened for the count, tells which type of object a key is.
uint32_t RegistryKeys() {
    HKEY probe = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &probe) != ERROR_SUCCESS) return 0;
    const std::vector<HandleEntry> own = OwnHandleEntries();
    RegCloseKey(probe);
    const auto key = std::find_if(own.begin(), own.end(), [&](const HandleEntry& entry) {
        return entry.handleValue == reinterpret_cast<ULONG_PTR>(probe);
    });
    if (key == own.end()) return 0;
    // Less the probe itself.
    return static_cast<uint32_t>(std::count_if(
               own.begin(), own.end(),
               [&](const HandleEntry& entry) { return entry.objectTypeIndex == key->objectTypeIndex; })) -
           1;
}

// A process always holds some handles, so none means that the platform does not count them for
// the process: the system's table of all handles still tells.
uint32_t HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
    return HandlesInSystemTable();
}

uint32_t ThreadCount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD self = GetCurrentProcessId();
    uint32_t count = 0;
    THREADENTRY32 entry{.dwSize = sizeof entry};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == self;
    }
    CloseHandle(snapshot);
    return count;
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<uint32_t*>(count);
        EnumChildWindows(window, CountOwnWindow, count);
    }
    return TRUE;
}

// Where the platform counts no USER objects, the process's windows, its most common ones, stand in.
uint32_t UserObjects() {
    if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return count;
    uint32_t windows = 0;
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace

std::string ProcessStats() {
    return " " + std::to_string(PrivateBytes()) + " " + std::to_string(HandleCount()) + " " +
           std::to_string(ThreadCount()) + " " +
           std::to_string(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) + " " +
           std::to_string(UserObjects()) + " " + std::to_string(RegistryKeys());
}
