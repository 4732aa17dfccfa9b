#pragma once

#include <optional>
#include <string>

#include "core/bytes.h"

std::string Base64Encode(ByteSpan bytes);

// Empty for text that is not Base64. Blanks in front are allowed, and blanks, line ends and dashes
// behind; whatever follows the first padded group is ignored.
std::optional<Bytes> Base64Decode(std::string_view text);
