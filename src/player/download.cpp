// Downloads of recordings and pictures that the camera stores: the page's commands, and the file
// that each goes into.
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/text.h"
#include "platform/win32.h"
#include "player/page_text.h"
#include "player/storage_names.h"
#include "stream/cam_sock.h"
#include "vkcamera/camera_base.h"

namespace {

constexpr size_t kLongestFileId = kStoragePathLength - 1;

// The file id goes into the request's JSON string and into the file's name.
bool IsAcceptedFileId(const wchar_t* fileId) {
    if (!fileId) return true;
    const std::wstring_view text(fileId, wcsnlen(fileId, kLongestFileId + 1));
    return text.size() <= kLongestFileId && IsAcceptedPageText(text, PageTextUse::kQuoted);
}

void StoreFileId(wchar_t (&target)[kStoragePathLength], const wchar_t* fileId) {
    const std::wstring_view text = fileId ? std::wstring_view(fileId) : std::wstring_view();
    const size_t length = std::min(text.size(), kLongestFileId);
    std::copy_n(text.data(), length, target);
    target[length] = L'\0';
}

// The last three characters of the address, each dot as 0: an address ending in 1.5 gives 105.
std::wstring DownloadAddressCode(std::wstring_view address) {
    std::wstring code(address.substr(address.size() - std::min<size_t>(address.size(), 3)));
    std::replace(code.begin(), code.end(), L'.', L'0');
    return code;
}

std::optional<std::wstring> LocalTimeText(int64_t seconds) {
    const __time64_t time = seconds;
    tm local = {};
    if (_localtime64_s(&local, &time) != 0) return std::nullopt;
    wchar_t text[32] = {};
    std::swprintf(text, std::size(text), L"%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace

long CVKCameraBase::downloadVideo(long start, long end, const wchar_t* fileId, long size, long eventType,
                                  long) try {
    if (!IsAcceptedFileId(fileId)) return 1;
    m_nDownloadStart = start;
    m_nDownloadEnd = end;
    StoreFileId(m_szFileId, fileId);
    m_nDownloadSize = size;
    m_nDownloadEventType = eventType;
    m_nDownloadType = DOWNLOAD_RECORDING;
    InitDownloadSocketController();
    return 0;
} catch (...) {
    return 1;
}

long CVKCameraBase::downloadPicture(long time, const wchar_t* fileId, long size, long eventType,
                                    long kind) try {
    if (!IsAcceptedFileId(fileId)) return 1;
    m_nPictureTime = time;
    StoreFileId(m_szFileId, fileId);
    m_nDownloadSize = size;
    m_nDownloadEventType = eventType;
    if (kind == DOWNLOAD_PICTURE_1 || kind == DOWNLOAD_PICTURE_2) m_nDownloadType = kind;
    InitDownloadSocketController();
    return 0;
} catch (...) {
    return 1;
}

long CVKCameraBase::stopDownloading() {
    if (m_pDownloadSock) m_pDownloadSock->StopDownload();
    return 0;
}

BOOL CVKCameraBase::InitDownloadSocketController() try {
    if (m_pDownloadSock) {
        m_pDownloadSock->StopDownload();
    } else {
        m_pDownloadSock = std::make_unique<CVKCamSock>(m_hWnd);
    }
    return StartFileSocketDownload();
} catch (...) {
    return FALSE;
}

BOOL CVKCameraBase::StartFileSocketDownload() {
    if (!m_pDownloadSock) return FALSE;
    const bool picture = m_nDownloadType == DOWNLOAD_PICTURE_1 || m_nDownloadType == DOWNLOAD_PICTURE_2;
    // Without a file of its own the download would overwrite the last one: it fails at once.
    if (generateDownloadFilePath(picture ? FILE_TYPE_PICTURE : FILE_TYPE_VIDEO) != 0) {
        PostToWindow(m_hWnd, WM_PLAYER_DOWNLOAD_PROGRESS, DOWNLOAD_FAILED);
        return FALSE;
    }
    DownloadRequest request;
    request.type = m_nDownloadType;
    request.fileId = ToAnsi(m_szFileId);
    request.startTime = m_nDownloadStart;
    request.endTime = m_nDownloadEnd;
    request.pictureTime = m_nPictureTime;
    request.eventType = m_nDownloadEventType;
    request.clientId = m_nClientId;
    request.size = m_nDownloadSize;
    request.path = m_szDownloadFile;
    StreamConfig connection = MakeStreamConfig(MEDIA_KIND_NONE);
    return m_pDownloadSock->StartDownload(connection, std::move(request)) ? TRUE : FALSE;
}

long CVKCameraBase::generateDownloadFilePath(_FILE_TYPE type) try {
    wchar_t root[kStoragePathLength] = {};
    int fallback = 0;
    getStoragePath(root, 0, 1, fallback);
    if (fallback == 1) PostToWindow(m_hWnd, WM_PLAYER_DOWNLOAD_PROGRESS, DOWNLOAD_PATH_FALLBACK);
    if (!root[0]) return 1;
    wchar_t name[kStoragePathLength] = {};
    if (generateDownloadFileName(type, name) != 0) return 1;
    const auto parts = SplitExtension(name);
    if (!parts || (parts->extension != L"jpg" && parts->extension != L"mp4")) return 1;
    const auto path =
        JoinPath(parts->extension == L"jpg" ? m_szDownloadPictureDir : m_szDownloadVideoDir, name);
    if (!path) return 1;
    return CopyText(m_szDownloadFile, path->c_str()) ? 0 : 1;
} catch (...) {
    return 1;
}

long CVKCameraBase::generateDownloadFileName(_FILE_TYPE type, wchar_t* name) try {
    if (!name) return 1;
    name[0] = L'\0';
    const wchar_t* extension = type == FILE_TYPE_PICTURE ? L"jpg"
                               : type == FILE_TYPE_VIDEO ? L"mp4"
                                                         : nullptr;
    if (!extension) return 1;
    const auto time = LocalTimeText(type == FILE_TYPE_PICTURE ? m_nPictureTime : m_nDownloadStart);
    if (!time) return 1;
    // The page's texts name no other folder, drive or stream.
    const std::wstring made = FileNamePart(m_szDevName) + L'_' + FileNamePart(DownloadAddressCode(m_szIp)) +
                              L'_' + *time + L'_' + FileNamePart(m_szFileId) + L'.' + extension;
    if (made.size() >= kStoragePathLength) return 1;
    std::copy_n(made.c_str(), made.size() + 1, name);
    return 0;
} catch (...) {
    return 1;
}
