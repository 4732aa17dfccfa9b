#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/host_player.h"

namespace {

class StoragePlayer final : public HostPlayer {
public:
    using CVKCameraBase::m_nPlayMode;
    using CVKCameraBase::m_szIp;
    using CVKCameraBase::m_szPictureDir;
    using CVKCameraBase::m_szSnapshotFile;
    using CVKCameraBase::m_szStorageRoot;
};

std::wstring TemporaryFolder(const wchar_t* name) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + name;
}

void Touch(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

// Without a stream the name has no time, so two names in a row are those of one second.
TEST(Storage, ASecondFileOfTheSameSecondIsNumbered) {
    StoragePlayer player;
    const std::wstring root = TemporaryFolder(L"vk storage Ω");
    wcscpy(player.m_szStorageRoot, root.c_str());
    long failed = -1;
    ASSERT_EQ(player.saveStoragePath(&failed), 0);
    ASSERT_EQ(failed, 0);
    const std::wstring pictures = root + L"\\picfiles";
    EXPECT_EQ(player.m_szPictureDir, pictures);
    EXPECT_NE(GetFileAttributesW(pictures.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(player.startSaveFile(FILE_TYPE_PICTURE), 1) << "without a play mode there is no root";
    player.m_nPlayMode = PLAY_MODE_LIVE;
    wcscpy(player.m_szIp, L"192.168.1.5");
    std::wstring expected[] = {pictures + L"\\IPC_005_.jpg", pictures + L"\\IPC_005_(1).jpg",
                               pictures + L"\\IPC_005_(2).jpg"};
    for (const std::wstring& path : expected) DeleteFileW(path.c_str());
    for (const std::wstring& path : expected) {
        ASSERT_EQ(player.startSaveFile(FILE_TYPE_PICTURE), 0);
        EXPECT_EQ(player.m_szSnapshotFile, path);
        Touch(player.m_szSnapshotFile);
    }
    for (const std::wstring& path : expected) DeleteFileW(path.c_str());
    player.m_nPlayMode = PLAY_MODE_NONE;
}

}  // namespace
