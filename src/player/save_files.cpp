// Names for saved recordings and snapshots, the paths that the page reads back, and Explorer.
#include <windows.h>

#include <shellapi.h>

#include <ctime>
#include <string>

#include "platform/text.h"
#include "platform/win32.h"
#include "player/storage_names.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr size_t kLongestExplorerPath = kStoragePathLength - 1;

const wchar_t* ExtensionOf(_FILE_TYPE type) {
    switch (type) {
    case FILE_TYPE_VIDEO: return L"mp4";
    case FILE_TYPE_PICTURE: return L"jpg";
    default: return nullptr;
    }
}

std::optional<LocalTime> ToLocalTime(int64_t seconds) {
    const __time64_t time = seconds;
    tm local = {};
    if (_localtime64_s(&local, &time) != 0) return std::nullopt;
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

long CVKCameraBase::generateFileName(_FILE_TYPE type, wchar_t* name) try {
    const wchar_t* extension = ExtensionOf(type);
    if (!name || !extension) return 1;
    name[0] = L'\0';
    const CVKCamSock* sock = CurrentSock();
    const auto time = sock ? ToLocalTime(sock->m_llPlayTime.load()) : std::nullopt;
    const auto made = SaveFileName(m_szDevName, m_szIp, time, extension);
    if (!made) return 1;
    std::copy_n(made->c_str(), made->size() + 1, name);
    return 0;
} catch (...) {
    return 1;
}

long CVKCameraBase::startSaveFile(_FILE_TYPE type) try {
    wchar_t root[kStoragePathLength] = {};
    int fallback = 0;
    const bool playback = m_nPlayMode == PLAY_MODE_PLAYBACK;
    if (m_nPlayMode == PLAY_MODE_LIVE || playback) getStoragePath(root, playback ? 1 : 0, 0, fallback);
    if (fallback == 1) {
        if (type == FILE_TYPE_VIDEO) PostToWindow(m_hWnd, WM_PLAYER_RECORD_STATE, RECORD_PATH_FALLBACK);
        if (type == FILE_TYPE_PICTURE)
            PostToWindow(m_hWnd, WM_PLAYER_SNAPSHOT_RESULT, SNAPSHOT_PATH_FALLBACK);
    }
    if (!root[0]) return 1;

    wchar_t name[kStoragePathLength] = {};
    if (generateFileName(type, name) != 0) return 1;
    const auto parts = SplitExtension(name);
    if (!parts) return 1;
    const bool picture = parts->extension == L"jpg";
    if (!picture && parts->extension != L"mp4") return 1;
    const wchar_t* folder = picture ? (playback ? m_szPlaybackPictureDir : m_szPictureDir)
                                    : (playback ? m_szPlaybackVideoDir : m_szVideoDir);
    wchar_t(&target)[kStoragePathLength] = picture ? m_szSnapshotFile : m_szRecordFile;

    auto path = JoinPath(folder, name);
    for (int n = 1; path && Exists(*path); ++n) path = NumberedPath(folder, parts->base, n, parts->extension);
    if (!path) return 1;
    return CopyText(target, path->c_str()) ? 0 : 1;
} catch (...) {
    return 1;
}

long CVKCameraBase::endSaveFile() { return !m_szVideoDir[0] || !m_szPictureDir[0] ? 1 : 0; }

long CVKCameraBase::getFileStoragePath(int kind, wchar_t** path) {
    switch (kind) {
    case 1: return ReturnPath(path, m_szDownloadFile);
    case 2: return ReturnPath(path, m_szRecordFile);
    case 3: return ReturnPath(path, m_szSnapshotFile);
    default: return 1;
    }
}

long CVKCameraBase::openStoragePath(long* result) try {
    if (!result) return 1;
    wchar_t root[kStoragePathLength] = {};
    int fallback = 0;
    getStoragePath(root, 0, 0, fallback);
    const auto parameters = root[0] ? ExplorerOpenParameters(ParentFolder(m_szPictureDir)) : std::nullopt;
    if (!parameters) {
        *result = -1;
        return 0;
    }
    ShellExecuteW(nullptr, L"open", L"Explorer.exe", parameters->c_str(), nullptr, SW_SHOWNORMAL);
    *result = 0;
    return 0;
} catch (...) {
    return 1;
}

long CVKCameraBase::openFileStoragePath(const wchar_t* path) try {
    if (!path || wcsnlen(path, kLongestExplorerPath + 1) > kLongestExplorerPath) return 1;
    const auto parameters = ExplorerSelectParameters(path);
    if (!parameters) return 1;
    ShellExecuteW(nullptr, L"open", L"Explorer.exe", parameters->c_str(), nullptr, SW_SHOWDEFAULT);
    return 0;
} catch (...) {
    return 1;
}
