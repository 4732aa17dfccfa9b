// Snapshots: the picture being shown, saved as a JPEG in the picture folder.
#include <windows.h>

#include <string>

#include "media/graphs/preview_graph.h"
#include "platform/win32.h"
#include "player/storage_names.h"
#include "vkcamera/camera_base.h"

namespace {

// What a bitmap file of the picture would take beyond its pixels; the free space must hold both.
constexpr uint64_t kBitmapHeaderBytes = 54;

// Whether the folder's volume has room for that many bytes; true when that cannot be told.
bool HasRoomFor(std::wstring_view folder, uint64_t bytes) {
    if (folder.empty()) return true;
    const std::wstring path = std::wstring(folder) + L'\\';
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return true;
    return available.QuadPart >= bytes;
}

}  // namespace

long CVKCameraBase::SnapShot(const wchar_t*) try {
    const bool grabbed = m_pPreviewGraph && m_pPreviewGraph->GrabSnapshot() == 0;
    if (IsIEProtected()) return 0;
    if (!grabbed) {
        PostToWindow(m_hWnd, WM_PLAYER_SNAPSHOT_RESULT, SNAPSHOT_NO_VIDEO);
        return 0;
    }
    // The previous snapshot tells where the next one goes; before the first, nothing is known.
    if (!HasRoomFor(ParentFolder(m_szSnapshotFile), m_pPreviewGraph->SnapshotBytes() + kBitmapHeaderBytes)) {
        PostToWindow(m_hWnd, WM_PLAYER_SNAPSHOT_RESULT, SNAPSHOT_DISK_FULL);
        return 1;
    }
    SnapshotResult result = SNAPSHOT_FAILED;
    if (startSaveFile(FILE_TYPE_PICTURE) == 0) {
        if (m_pPreviewGraph->SaveSnapshotJpeg(m_szSnapshotFile) == 0) {
            endSaveFile();
            result = SNAPSHOT_OK;
        } else {
            // A file that the encoder left half written is no picture.
            DeleteFileW(m_szSnapshotFile);
        }
    }
    PostToWindow(m_hWnd, WM_PLAYER_SNAPSHOT_RESULT, result);
    return 0;
} catch (...) {
    return 1;
}
