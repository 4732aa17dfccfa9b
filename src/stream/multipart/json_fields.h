// The few values that the stream client reads from the camera's JSON. The camera's texts are
// searched, not parsed: that is what its other clients do, and what it relies on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Longer JSON parts are not read.
inline constexpr size_t kMaxJsonPartLength = 510;

// The value after the first occurrence of the key (given without quotes): the text between the
// first two double quotes before a comma or closing brace, or without quotes all of it from the
// colon on. Empty when there is no key, no colon, an empty value or one of size - 1 or more.
std::optional<std::string> GetJsonValue(std::string_view json, std::string_view key, size_t size);

// Whether "type" (when present) begins as expected and "seq" (when present and expectedSeq >= 0)
// is that number.
bool CheckJsonTypeSeq(std::string_view json, std::string_view type, int32_t expectedSeq);

// A decimal value of up to 15 characters; absent or empty reads as 0.
int32_t GetJsonNumber(std::string_view json, std::string_view key);

// Whether "status" begins with "finished": the camera has sent all of a recording.
bool IsFinishedStatus(std::string_view json);

// What else a JSON part that the camera sent during a session asks of the loops.
enum DeviceNews : uint8_t {
    NEWS_NONE,          // go on
    NEWS_KEY_CHANGED,   // a stream_finish for "media_encrypt_changed" or "password_changed"
    NEWS_STREAM_ENDED,  // a stream_finish for any other reason
    NEWS_ERROR,         // a negative "error_code"
};

DeviceNews ReadDeviceNews(std::string_view json);
