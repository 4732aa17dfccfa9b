// How text leaves the player, for each kind of host, and the texts that describe the engine.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <iterator>
#include <memory>

#include "player/protected_mode.h"
#include "vkcamera/camera_base.h"

namespace {

// What a host of BROWSER_TYPE_OTHER passes in place of a wchar_t** for a path.
constexpr size_t kHostBufferLength = 256;

constexpr wchar_t kEngineVersion[] = L"1.17.0";
constexpr wchar_t kOsType[] = L"x86";

}  // namespace

long CVKCameraBase::ReturnText(wchar_t** out, const wchar_t* text) const {
    if (!out) return 1;
    switch (m_nBrowserType) {
    case BROWSER_TYPE_IE: *out = SysAllocString(text); break;
    // The text lives as long as the player, or is constant.
    case BROWSER_TYPE_OTHER: *out = const_cast<wchar_t*>(text); break;
    default: break;
    }
    return 0;
}

long CVKCameraBase::ReturnPath(wchar_t** out, const wchar_t* path) const {
    if (!out) return 1;
    if (m_nBrowserType != BROWSER_TYPE_OTHER) return ReturnText(out, path);
    const auto buffer = reinterpret_cast<wchar_t*>(out);
    _snwprintf(buffer, kHostBufferLength, L"%ls", path);
    buffer[kHostBufferLength - 1] = L'\0';
    return 0;
}

void CVKCameraBase::SetBrowserType(_BROWSER_TYPE type) { m_nBrowserType = type; }

long CVKCameraBase::get_iepluginversion(wchar_t** version) { return ReturnText(version, kEngineVersion); }

long CVKCameraBase::get_ostype(wchar_t** type) { return ReturnText(type, kOsType); }

long CVKCameraBase::get_pluginVersion(wchar_t** version) {
    if (!version) return 1;
    wchar_t file[256] = {};
    GetModuleFileNameW(GetModuleHandleW(m_pszModuleName), file, std::size(file) - 1);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return 0;
    const std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block) return 1;
    if (!GetFileVersionInfoW(file, 0, size, block.get())) return 0;

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation)) {
        return 0;
    }
    wchar_t key[64];
    _snwprintf(key, std::size(key), L"\\StringFileInfo\\%04x%04x\\FileVersion", translation->language,
               translation->codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.get(), key, reinterpret_cast<void**>(&value), &length) || !value) return 0;

    // A host of the other kind reads the text through the pointer until the next call.
    m_pluginVersion.assign(value, wcsnlen(value, length));
    return ReturnText(version, m_pluginVersion.c_str());
}

long CVKCameraBase::get_bIEProtectedMode(long* isProtected) {
    if (!isProtected) return 1;
    if (m_nBrowserType == BROWSER_TYPE_IE) {
        BOOL answer = FALSE;
        *isProtected = SUCCEEDED(QueryIEProtectedMode(&answer)) && answer ? 1 : 0;
    } else if (m_nBrowserType == BROWSER_TYPE_OTHER) {
        *isProtected = 0;
    }
    return 0;
}

bool CVKCameraBase::IsIEProtected() const {
    BOOL answer = FALSE;
    return m_nBrowserType == BROWSER_TYPE_IE && SUCCEEDED(QueryIEProtectedMode(&answer)) && answer;
}
