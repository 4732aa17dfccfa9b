// The storage root, its sub-folders and the settings file that keeps the root between sessions.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/text.h"
#include "platform/win32.h"
#include "player/storage_names.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr wchar_t kSection[] = L"sectionName";
constexpr wchar_t kRootKey[] = L"ipcpath";
constexpr wchar_t kNoRoot[] = L"error";
constexpr size_t kLongestSavedRoot = 199;
constexpr DWORD kLargestSettingsFile = 1 << 20;
constexpr wchar_t kUtf16Mark = 0xFEFF;

using ItemList = UniqueHandle<PIDLIST_ABSOLUTE, CoTaskMemFree>;

std::wstring DefaultRoot(HWND owner) {
    wchar_t appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(owner, appData, CSIDL_APPDATA, FALSE)) return {};
    return std::wstring(appData) + L"\\Web";
}

std::wstring SettingsFile(HWND owner) {
    const std::wstring root = DefaultRoot(owner);
    return root.empty() ? root : root + L"\\vkplugin.ini";
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteWhole(const std::wstring& path, const std::wstring& text) {
    const KernelHandle file = OwnFile(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return file && WriteFile(file.Get(), text.data(), bytes, &written, nullptr) && written == bytes;
}

// The profile calls keep a file's encoding, and only one that starts as UTF-16 holds a root outside
// the ANSI code page. A file that older versions wrote in that code page is converted as it stands.
bool PrepareSettingsFile(const std::wstring& path) {
    const KernelHandle file =
        OwnFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return GetLastError() == ERROR_FILE_NOT_FOUND && WriteWhole(path, std::wstring(1, kUtf16Mark));
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestSettingsFile) return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
        got != bytes.size()) {
        return false;
    }
    if (bytes.starts_with("\xFF\xFE")) return true;
    const std::wstring text = std::wstring(1, kUtf16Mark) + FromAnsi(bytes);
    const std::wstring converted = path + L".new";
    return WriteWhole(converted, text) &&
           MoveFileExW(converted.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring ReadSavedRoot(HWND owner) {
    wchar_t value[kStoragePathLength] = {};
    GetPrivateProfileStringW(kSection, kRootKey, kNoRoot, value, std::size(value),
                             SettingsFile(owner).c_str());
    return value;
}

}  // namespace

long CVKCameraBase::createDir(const wchar_t* path) try {
    if (!path) return 1;
    if (IsIEProtected()) return 0;
    for (const std::wstring& level : FolderLevels(path)) {
        if (IsFolder(level)) continue;
        if (!CreateDirectoryW(level.c_str(), nullptr) && !IsFolder(level)) return 1;
    }
    return 0;
} catch (...) {
    return 1;
}

bool CVKCameraBase::MakeStorageFolders(std::wstring_view root, int playback, int download) {
    struct SubFolder {
        wchar_t (&member)[kStoragePathLength];
        const wchar_t* name;
        bool wanted;
    };
    const SubFolder folders[] = {
        {m_szVideoDir, L"videofiles", true},
        {m_szPictureDir, L"picfiles", true},
        {m_szPlaybackVideoDir, L"playbackfiles", playback == 1},
        {m_szPlaybackPictureDir, L"playbackpics", playback == 1},
        {m_szDownloadVideoDir, L"downloadfiles", download == 1},
        {m_szDownloadPictureDir, L"downloadpics", download == 1},
    };
    // An empty root would put the folders at the top of the current drive.
    bool made = !root.empty();
    for (const SubFolder& folder : folders) {
        if (!folder.wanted) continue;
        const auto path = root.empty() ? std::nullopt : JoinPath(root, folder.name);
        if (!path || !CopyText(folder.member, path->c_str())) {
            folder.member[0] = L'\0';
            made = false;
        } else if (createDir(folder.member) != 0) {
            made = false;
        }
    }
    return made;
}

long CVKCameraBase::createStoragePath(const wchar_t* root, int playback, int download) try {
    if (!root || !MakeStorageFolders(root, playback, download)) return 1;
    if (IsIEProtected()) return 0;
    const std::wstring settings = SettingsFile(m_hWnd);
    if (settings.empty() || createDir(DefaultRoot(m_hWnd).c_str()) != 0) return 1;
    if (!PrepareSettingsFile(settings)) return 1;
    return WritePrivateProfileStringW(kSection, kRootKey, root, settings.c_str()) ? 0 : 1;
} catch (...) {
    return 1;
}

void CVKCameraBase::getStoragePath(wchar_t* out, int playback, int download, int& fallback) try {
    fallback = 0;
    if (!out) return;
    out[0] = L'\0';
    const std::wstring saved = ReadSavedRoot(m_hWnd);
    const std::wstring_view root = WithoutTrailingSeparator(saved);
    if (saved != kNoRoot && MakeStorageFolders(root, playback, download)) {
        std::wstring(root).copy(out, kStoragePathLength - 1);
        out[std::min(root.size(), kStoragePathLength - 1)] = L'\0';
        return;
    }
    const std::wstring standard = DefaultRoot(m_hWnd);
    if (standard.empty() || standard.size() >= kStoragePathLength) return;
    createStoragePath(standard.c_str(), playback, download);
    fallback = saved == kNoRoot ? 0 : 1;
    std::copy_n(standard.c_str(), standard.size() + 1, out);
} catch (...) {
    if (out) out[0] = L'\0';
}

long CVKCameraBase::get_storageDir(wchar_t** path) {
    if (!path) return 1;
    wchar_t root[kStoragePathLength] = {};
    int fallback = 0;
    getStoragePath(root, 0, 0, fallback);
    CopyText(m_szStorageRoot, root);
    return ReturnPath(path, root);
}

// The choice is kept only by saveStoragePath.
long CVKCameraBase::setStoragePath(wchar_t** path) {
    if (!path) return 1;
    const ComApartment apartment;
    BROWSEINFOW browse = {};
    browse.lpszTitle = L"save to";
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    const ItemList chosen(SHBrowseForFolderW(&browse));
    wchar_t folder[MAX_PATH] = {};
    if (!chosen || !SHGetPathFromIDListW(chosen.Get(), folder) || !CopyText(m_szStorageRoot, folder)) {
        folder[0] = L'\0';
    }
    return ReturnPath(path, folder);
}

long CVKCameraBase::saveStoragePath(long* failed) {
    if (!failed) return 1;
    const size_t length = wcsnlen(m_szStorageRoot, std::size(m_szStorageRoot));
    const bool usable = length > 0 && length <= kLongestSavedRoot;
    *failed = usable && createStoragePath(m_szStorageRoot, 0, 0) == 0 ? 0 : 1;
    return 0;
}
