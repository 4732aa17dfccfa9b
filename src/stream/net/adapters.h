#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The first adapter's address as twelve lower-case hexadecimal digits; empty when there is none.
std::string GetAdapterMacText();

// The first local address whose network holds the camera. Both are in network byte order.
std::optional<uint32_t> FindLocalAddressInSubnet(uint32_t camera);
