#include "platform/text.h"

#include <windows.h>

std::string ToAnsi(std::wstring_view text) {
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    constexpr size_t kMostBytesPerCharacter = 4;
    std::string result(text.size() * kMostBytesPerCharacter, '\0');
    result.resize(WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()),
                                      result.data(), static_cast<int>(result.size()), nullptr, nullptr));
    return result;
}

std::wstring FromAnsi(std::string_view text) {
    std::wstring result(text.size(), L'\0');
    result.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(),
                                      static_cast<int>(result.size())));
    return result;
}
