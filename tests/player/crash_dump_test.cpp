/*
 * Starts a separate host program that crashes on purpose, then looks at what the crash left
 * behind. The crash has to happen in a child process, since it ends the process it happens in. The
 * dump folder may hold files from earlier crashes, so its contents are listed before and after,
 * and only the difference is judged.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Built from the test program's own path, so the current directory does not matter.
fs::path Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / name;
}

std::set<fs::path> Dumps(const fs::path& folder) {
    std::set<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.starts_with(L"Velkor_IPCPlugin-CrashDump-") && name.ends_with(L".dmp"))
            dumps.insert(entry.path());
    }
    return dumps;
}

// Runs the command line and gives its exit code.
DWORD RunToEnd(std::wstring command) {
    // The command is taken by value because CreateProcessW may write into the buffer it is given.
    // A process that cannot be started gives 0, which the test cannot mistake for the crash code.
    STARTUPINFOW startup{.cb = sizeof startup};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(CrashDump, ACrashAfterThePlayerHasGoneLeavesAMinidumpAndNoDialog) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE));
    const fs::path folder = fs::path(appData) / L"Web";
    fs::create_directories(folder);
    const std::set<fs::path> before = Dumps(folder);
    const fs::path marker = fs::temp_directory_path() / L"host-filter-ran";
    // A marker left by an earlier run would look as if the host's filter had run.
    fs::remove(marker);

    const DWORD code =
        RunToEnd(L"\"" + Beside(L"crashing_host.exe").wstring() + L"\" \"" + marker.wstring() + L"\"");

    // A process ended by an unhandled exception has the exception's code as its exit code, so this
    // also shows that the host got as far as the crash.
    EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_FALSE(fs::exists(marker)) << "the host's own filter ran";
    std::set<fs::path> added;
    for (const fs::path& dump : Dumps(folder)) {
        if (!before.contains(dump)) added.insert(dump);
    }
    ASSERT_EQ(added.size(), 1u);
    char signature[4] = {};
    // A minidump file starts with the four characters MDMP.
    std::ifstream(*added.begin(), std::ios::binary).read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 4), "MDMP");
    EXPECT_GT(fs::file_size(*added.begin()), 4096u);
    fs::remove(*added.begin());
}

}  // namespace
