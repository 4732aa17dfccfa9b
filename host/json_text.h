// The texts of the host's lines: JSON strings in UTF-8 outside, UTF-16 inside.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Blank-separated words, where a JSON string is one word even if it holds blanks.
std::vector<std::string_view> SplitWords(std::string_view line);

// Empty for a word that is no JSON string.
std::optional<std::wstring> ParseJsonString(std::string_view word);

std::string ToJsonString(std::wstring_view text);
