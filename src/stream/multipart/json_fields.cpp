#include "stream/multipart/json_fields.h"

#include "core/strings.h"

namespace {

constexpr size_t kNumberSize = 16;
constexpr size_t kStatusSize = 128;
constexpr size_t kMaxSeqDigits = 6;

// The text between the quotes after "key": that follows a colon; empty when it does not check.
std::optional<std::string_view> QuotedAfterKey(std::string_view json, std::string_view quotedKey) {
    const size_t at = json.find(quotedKey);
    if (at == json.npos) return std::string_view();
    std::string_view rest = json.substr(at + quotedKey.size());
    const size_t colon = rest.find(':');
    if (colon == rest.npos) return std::nullopt;
    return rest.substr(colon + 1);
}

}  // namespace

std::optional<std::string> GetJsonValue(std::string_view json, std::string_view key, size_t size) {
    const size_t at = json.find(key);
    if (at == json.npos) return std::nullopt;
    const size_t colon = json.find(':', at + key.size());
    if (colon == json.npos) return std::nullopt;
    const std::string_view rest = json.substr(colon + 1);
    if (rest.starts_with(',')) return std::nullopt;

    size_t open = rest.npos;
    size_t end = 0;
    for (; end < rest.size(); ++end) {
        const char c = rest[end];
        if (c == '"') {
            if (open != rest.npos) break;
            open = end;
        } else if (c == ',' || c == '}') {
            // A quoted value cut by a comma or brace is refused: its closing quote was not seen.
            if (open != rest.npos) return std::nullopt;
            break;
        }
    }
    std::string_view value;
    if (open != rest.npos) {
        if (end == rest.size()) return std::nullopt;
        value = rest.substr(open + 1, end - open - 1);
    } else {
        value = rest.substr(0, end);
    }
    if (value.empty() || value.size() + 1 >= size) return std::nullopt;
    return std::string(value);
}

bool CheckJsonTypeSeq(std::string_view json, std::string_view type, int32_t expectedSeq) {
    const std::optional<std::string_view> afterType = QuotedAfterKey(json, "\"type\"");
    if (!afterType) return false;
    if (!afterType->empty()) {
        const size_t open = afterType->find('"');
        const size_t close = open == afterType->npos ? open : afterType->find('"', open + 1);
        if (close == afterType->npos) return false;
        const std::string_view value = afterType->substr(open + 1, close - open - 1);
        if (value != type.substr(0, value.size())) return false;
    }
    if (expectedSeq < 0) return true;
    const std::optional<std::string_view> afterSeq = QuotedAfterKey(json, "\"seq\"");
    if (!afterSeq) return false;
    if (afterSeq->empty()) return true;
    std::string_view number = *afterSeq;
    number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
    number = number.substr(0, std::min(number.find_first_of(" ,"), kMaxSeqDigits));
    return ParseDecimal(number) == expectedSeq;
}

int32_t GetJsonNumber(std::string_view json, std::string_view key) {
    const std::optional<std::string> value = GetJsonValue(json, key, kNumberSize);
    return value ? ParseDecimal(*value) : 0;
}

bool IsFinishedStatus(std::string_view json) {
    const std::optional<std::string> status = GetJsonValue(json, "status", kStatusSize);
    return status && status->starts_with("finished");
}

DeviceNews ReadDeviceNews(std::string_view json) {
    if (const auto event = GetJsonValue(json, "event_type", kStatusSize);
        event && event->starts_with("stream_finish")) {
        const std::string reason = GetJsonValue(json, "reason", kStatusSize).value_or("");
        const bool keyChanged =
            reason.starts_with("media_encrypt_changed") || reason.starts_with("password_changed");
        return keyChanged ? NEWS_KEY_CHANGED : NEWS_STREAM_ENDED;
    }
    return GetJsonNumber(json, "error_code") < 0 ? NEWS_ERROR : NEWS_NONE;
}
