#include "player/storage_names.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

constexpr size_t kAddressCodeLength = 3;

bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

bool FitsPathMember(const std::wstring& text) { return !text.empty() && text.size() < kStoragePathLength; }

// Explorer reads a backslash before the closing quote as an escaped quote, so those are doubled.
std::optional<std::wstring> Quoted(std::wstring_view path) {
    if (path.empty() || std::ranges::any_of(path, [](wchar_t c) { return c == L'"' || IsControl(c); })) {
        return std::nullopt;
    }
    const size_t kept = path.find_last_not_of(L'\\') + 1;
    std::wstring quoted = L"\"";
    quoted.append(path);
    quoted.append(path.size() - kept, L'\\');
    quoted += L'"';
    return quoted;
}

}  // namespace

std::wstring AddressCode(std::wstring_view address) {
    const size_t dot = address.rfind(L'.');
    std::wstring code(dot == std::wstring_view::npos ? address : address.substr(dot));
    std::ranges::replace(code, L'.', L'0');
    if (code.size() < kAddressCodeLength) code.insert(0, kAddressCodeLength - code.size(), L'0');
    return code.substr(code.size() - kAddressCodeLength);
}

std::wstring FileNamePart(std::wstring_view text) {
    std::wstring part(text);
    for (wchar_t& c : part) {
        if (IsControl(c) || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) c = L'_';
    }
    return part;
}

std::optional<std::wstring> SaveFileName(std::wstring_view device, std::wstring_view address,
                                         const std::optional<LocalTime>& time, std::wstring_view extension) {
    wchar_t stamp[32] = {};
    if (time) {
        std::swprintf(stamp, std::size(stamp), L"%04d%02d%02d%02d%02d%02d", time->year, time->month,
                      time->day, time->hour, time->minute, time->second);
    }
    std::wstring name = FileNamePart(device);
    name += L'_';
    name += FileNamePart(AddressCode(address));
    name += L'_';
    name += stamp;
    name += L'.';
    name += FileNamePart(extension);
    if (!FitsPathMember(name)) return std::nullopt;
    return name;
}

std::optional<std::wstring> JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += L'\\';
    path.append(name);
    if (!FitsPathMember(path)) return std::nullopt;
    return path;
}

std::optional<std::wstring> NumberedPath(std::wstring_view folder, std::wstring_view base, int n,
                                         std::wstring_view extension) {
    std::wstring name(base);
    name += L'(' + std::to_wstring(n) + L").";
    name.append(extension);
    return JoinPath(folder, name);
}

std::optional<NameParts> SplitExtension(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return std::nullopt;
    return NameParts{name.substr(0, dot), name.substr(dot + 1)};
}

std::vector<std::wstring> FolderLevels(std::wstring_view path) {
    const std::wstring whole = std::wstring(path) + L'\\';
    std::vector<std::wstring> levels;
    size_t at = whole.find(L'\\');
    while (at != std::wstring::npos && (at = whole.find(L'\\', at + 1)) != std::wstring::npos) {
        levels.push_back(whole.substr(0, at));
    }
    return levels;
}

std::wstring_view WithoutTrailingSeparator(std::wstring_view path) {
    if (path.ends_with(L'\\')) path.remove_suffix(1);
    return path;
}

std::wstring_view ParentFolder(std::wstring_view path) {
    const size_t at = path.rfind(L'\\');
    return at == std::wstring_view::npos ? std::wstring_view() : path.substr(0, at);
}

std::optional<std::wstring> ExplorerSelectParameters(std::wstring_view path) {
    const auto quoted = Quoted(path);
    if (!quoted) return std::nullopt;
    return L"/select, " + *quoted;
}

std::optional<std::wstring> ExplorerOpenParameters(std::wstring_view folder) { return Quoted(folder); }
