#include "stream/multipart/part_header.h"

#include "core/strings.h"

namespace {

constexpr std::string_view kContentTypes[] = {"application/json", "video/mp2t", "audio/mp2t", "image/jpeg",
                                              "image/avc"};

}  // namespace

std::optional<std::string> GetHeaderValue(std::string_view line, std::string_view name) {
    const size_t at = line.find(name);
    if (at == line.npos) return std::nullopt;
    const size_t colon = line.find(':', at + name.size());
    if (colon == line.npos) return std::nullopt;
    std::string_view value = line.substr(colon + 1);
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    value = value.substr(0, value.find('\r'));
    if (value.size() > kMaxHeaderValueLength) return std::nullopt;
    return std::string(value);
}

void ApplyPartHeaderLine(PartHeader& header, std::string_view line) {
    enum Field { TYPE, LENGTH, SESSION, SEQUENCE, FRAME_TYPE, ENCRYPTED };
    constexpr std::string_view kNames[] = {"Content-Type",    "Content-Length",     "X-Session-Id",
                                           "X-Data-Sequence", "X-Video-Frame-Type", "X-If-Encrypt"};
    for (int field = TYPE; field <= ENCRYPTED; ++field) {
        const std::string_view name = kNames[field];
        if (line.find(name) == line.npos) continue;
        const std::optional<std::string> value = GetHeaderValue(line, name);
        if (!value) return;
        const int32_t number = ParseDecimal(*value);
        switch (field) {
        case TYPE:
            for (int type = PART_JSON; type < PART_UNKNOWN; ++type) {
                if (*value == kContentTypes[type]) header.contentType = static_cast<PartContentType>(type);
            }
            break;
        case LENGTH: header.contentLength = number; break;
        case SESSION: header.sessionId = number; break;
        case SEQUENCE: header.sequence = number; break;
        case FRAME_TYPE: header.videoFrameType = number; break;
        case ENCRYPTED: header.encrypted = number; break;
        }
        return;
    }
}
