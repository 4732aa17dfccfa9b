#include "player/storage_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StorageNames, AddressCodeIsThreeCharactersOfTheLastPart) {
    struct Case {
        const wchar_t* address;
        const wchar_t* code;
    };
    const Case cases[] = {
        {L"192.168.1.5", L"005"},
        {L"192.168.1.123", L"123"},
        {L"10.0.0.42", L"042"},
        {L"camera", L"era"},
        {L"ab", L"0ab"},
        {L"", L"000"},
        {L"host.example.", L"000"},
        {L"a.b\\..\\c", L"0\\c"},
    };
    for (const Case& each : cases) EXPECT_EQ(AddressCode(each.address), each.code) << each.address;
}

TEST(StorageNames, SavedFileNamesStayInTheirFolder) {
    const LocalTime time{2024, 3, 7, 9, 5, 1};
    struct Case {
        const wchar_t* device;
        const wchar_t* address;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"IPC", L"192.168.1.5", L"IPC_005_20240307090501.jpg"},
        {L"..\\..\\Windows\\evil", L"10.0.0.1", L".._.._Windows_evil_001_20240307090501.jpg"},
        {L"C:/x", L"10.0.0.1", L"C__x_001_20240307090501.jpg"},
        {L"a\\b", L"x.a\\b", L"a_b_a_b_20240307090501.jpg"},
        {L"门口 \"1\"|*?<>\t", L"1.2.3.4", L"门口 _1________004_20240307090501.jpg"},
    };
    for (const Case& each : cases) {
        const auto name = SaveFileName(each.device, each.address, time, L"jpg");
        ASSERT_TRUE(name) << each.device;
        EXPECT_EQ(*name, each.name);
        EXPECT_EQ(name->find_first_of(L"\\/:"), std::wstring::npos);
    }
    EXPECT_EQ(SaveFileName(L"IPC", L"1.2.3.5", std::nullopt, L"mp4"), L"IPC_005_.mp4");
    EXPECT_FALSE(SaveFileName(std::wstring(250, L'd'), L"1.2.3.5", time, L"jpg"));
}

TEST(StorageNames, PathsFitTheirMembersAndCountUp) {
    EXPECT_EQ(JoinPath(L"C:\\root\\picfiles", L"a.jpg"), L"C:\\root\\picfiles\\a.jpg");
    EXPECT_EQ(NumberedPath(L"C:\\p", L"IPC_005_x", 2, L"jpg"), L"C:\\p\\IPC_005_x(2).jpg");
    EXPECT_TRUE(JoinPath(std::wstring(250, L'f'), L"abcd"));
    EXPECT_FALSE(JoinPath(std::wstring(250, L'f'), L"abcde"));

    const auto parts = SplitExtension(L"a.b_c.jpg");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->base, L"a.b_c");
    EXPECT_EQ(parts->extension, L"jpg");
    EXPECT_FALSE(SplitExtension(L"noextension"));
}

TEST(StorageNames, FolderLevelsStartBelowTheFirstSeparator) {
    using Levels = std::vector<std::wstring>;
    EXPECT_EQ(FolderLevels(L"C:\\a\\b"), (Levels{L"C:\\a", L"C:\\a\\b"}));
    EXPECT_EQ(FolderLevels(L"C:\\a\\"), (Levels{L"C:\\a", L"C:\\a\\"}));
    EXPECT_EQ(FolderLevels(L"relative"), Levels{});
    EXPECT_EQ(WithoutTrailingSeparator(L"D:\\root\\"), L"D:\\root");
    EXPECT_EQ(WithoutTrailingSeparator(L"D:\\root"), L"D:\\root");
    EXPECT_EQ(ParentFolder(L"D:\\root\\picfiles\\a.jpg"), L"D:\\root\\picfiles");
    EXPECT_EQ(ParentFolder(L"a.jpg"), L"");
}

TEST(StorageNames, ExplorerGetsOnePathAndNoArgumentsOfItsOwn) {
    struct Case {
        const wchar_t* path;
        std::optional<std::wstring> select;
    };
    const Case cases[] = {
        {L"C:\\Web\\picfiles\\IPC_005_1.jpg", L"/select, \"C:\\Web\\picfiles\\IPC_005_1.jpg\""},
        {L"C:\\存储 Ω\\a.jpg", L"/select, \"C:\\存储 Ω\\a.jpg\""},
        {L"C:\\Web\\", L"/select, \"C:\\Web\\\\\""},
        {L"C:\\a\" /root,C:\\Windows", std::nullopt},
        {L"C:\\a\r\nb", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& each : cases) EXPECT_EQ(ExplorerSelectParameters(each.path), each.select) << each.path;
    EXPECT_EQ(ExplorerOpenParameters(L"C:\\Web"), L"\"C:\\Web\"");
    EXPECT_FALSE(ExplorerOpenParameters(L"C:\\\"x"));
}

}  // namespace
