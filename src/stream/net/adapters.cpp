#include "stream/net/adapters.h"

#include <winsock2.h>

#include <iphlpapi.h>

#include <vector>

#include "core/strings.h"

namespace {

// The first element heads a linked list that lies inside the vector.
std::vector<IP_ADAPTER_INFO> ReadAdapters() {
    std::vector<IP_ADAPTER_INFO> adapters(1);
    ULONG size = sizeof(IP_ADAPTER_INFO);
    DWORD result = GetAdaptersInfo(adapters.data(), &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        adapters.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
        result = GetAdaptersInfo(adapters.data(), &size);
    }
    if (result != ERROR_SUCCESS) adapters.clear();
    return adapters;
}

}  // namespace

std::string GetAdapterMacText() {
    const auto adapters = ReadAdapters();
    if (adapters.empty()) return {};
    const BYTE* mac = adapters.front().Address;
    return Format("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

std::optional<uint32_t> FindLocalAddressInSubnet(uint32_t camera) {
    const auto adapters = ReadAdapters();
    for (auto* adapter = adapters.empty() ? nullptr : adapters.data(); adapter; adapter = adapter->Next) {
        for (auto* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
            const uint32_t address = inet_addr(entry->IpAddress.String);
            const uint32_t mask = inet_addr(entry->IpMask.String);
            // An adapter that is down reports the mask 0.0.0.0, which would hold every camera.
            if (mask != 0 && (address & mask) == (camera & mask)) return address;
        }
    }
    return {};
}
