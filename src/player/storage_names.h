// How the player names its storage folders and saved files, and what it hands Explorer. Text in,
// text out: nothing here touches the disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every path member of the player holds this many characters, its end included.
inline constexpr size_t kStoragePathLength = 256;

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// The address's last dotted part as three characters, dots as 0 and padded with 0: ".5" gives 005.
std::wstring AddressCode(std::wstring_view address);

// A page's text as part of a file name: whatever could name another folder, a drive, a stream or
// a device, and wildcards and control characters, become '_'.
std::wstring FileNamePart(std::wstring_view text);

// DEVICE_CODE_YYYYMMDDhhmmss.EXTENSION, the time part empty without a time. Empty when it does not
// fit a path member.
std::optional<std::wstring> SaveFileName(std::wstring_view device, std::wstring_view address,
                                         const std::optional<LocalTime>& time, std::wstring_view extension);

// FOLDER\NAME; empty when it does not fit a path member.
std::optional<std::wstring> JoinPath(std::wstring_view folder, std::wstring_view name);
// FOLDER\BASE(N).EXTENSION, the name to try when FOLDER\BASE.EXTENSION is taken.
std::optional<std::wstring> NumberedPath(std::wstring_view folder, std::wstring_view base, int n,
                                         std::wstring_view extension);

// A name split at its last dot; empty without one.
struct NameParts {
    std::wstring_view base, extension;
};
std::optional<NameParts> SplitExtension(std::wstring_view name);

// The folders to make for a path, outermost first: every level below the first separator.
std::vector<std::wstring> FolderLevels(std::wstring_view path);

// Cuts one trailing separator, as a root read from the settings may carry.
std::wstring_view WithoutTrailingSeparator(std::wstring_view path);
// Up to the last separator, without it; empty when there is none.
std::wstring_view ParentFolder(std::wstring_view path);

// The parameters that make Explorer select a file, or open a folder. Empty for an empty path and for
// one that could end its quotes and add arguments of its own.
std::optional<std::wstring> ExplorerSelectParameters(std::wstring_view path);
std::optional<std::wstring> ExplorerOpenParameters(std::wstring_view folder);
