// Reads a written transport stream back as a strict reader would, and lists what it finds wrong.
#pragma once

#include <map>
#include <string>

#include "stream/ts/ts_mux.h"

struct ReadBackUnit {
    uint16_t pid;
    std::optional<uint64_t> pts;
    Bytes data;  // what follows the PES header
};

struct ReadBack {
    std::vector<Bytes> packets;
    std::vector<ReadBackUnit> units;    // each PES packet that came whole, in the order of its end
    std::vector<std::string> problems;  // empty for a sound stream
};

// PES packets must declare their length and end exactly where it says.
inline ReadBack ReadBackStream(ByteSpan bytes) {
    ReadBack out;
    const auto problem = [&](const std::string& what) {
        out.problems.push_back("packet " + std::to_string(out.packets.size() - 1) + ": " + what);
    };
    struct Assembly {
        Bytes unit;
        int continuity = -1;
    };
    std::map<uint16_t, Assembly> assemblies;
    std::vector<uint16_t> pmtPids;
    if (bytes.size() % kTsPacketSize != 0) out.problems.push_back("a partial packet at the end");
    for (size_t at = 0; at + kTsPacketSize <= bytes.size(); at += kTsPacketSize) {
        out.packets.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                                 bytes.begin() + static_cast<ptrdiff_t>(at + kTsPacketSize));
        const auto packet = ParseTsPacket(bytes.subspan(at).first<kTsPacketSize>());
        if (!packet) {
            problem("does not parse");
            continue;
        }
        if (packet->pid == kTimeBasePid) continue;
        if (packet->pid == kPatPid || std::ranges::count(pmtPids, packet->pid)) {
            const ByteSpan payload = packet->payload;
            if (!packet->startsUnit || payload.size() < 4 || payload[0] != 0) {
                problem("a table that does not start its section");
                continue;
            }
            const size_t length = 3 + (ReadBigEndian<uint16_t>(payload, 2) & 0x0FFF);
            if (1 + length > payload.size() || Crc32Mpeg2(payload.subspan(1, length)) != 0) {
                problem("bad CRC");
            }
            if (packet->pid == kPatPid) {
                for (const PatProgram& program : ParsePat(payload)) pmtPids.push_back(program.pmtPid);
            }
            continue;
        }
        Assembly& assembly = assemblies[packet->pid];
        const int continuity = bytes[at + 3] & 0x0F;
        if (assembly.continuity >= 0 && continuity != (assembly.continuity + 1) % 16) problem("continuity");
        assembly.continuity = continuity;
        if (packet->startsUnit) {
            if (!assembly.unit.empty()) problem("a PES packet cut short");
            assembly.unit.clear();
        } else if (assembly.unit.empty()) {
            problem("a payload that continues nothing");
            continue;
        }
        Append(assembly.unit, packet->payload);
        if (assembly.unit.size() < 6) continue;
        const size_t declared = 6 + size_t{ReadBigEndian<uint16_t>(assembly.unit, 4)};
        if (assembly.unit.size() > declared) problem("a PES packet longer than it says");
        if (assembly.unit.size() < declared) continue;
        const auto header = ParsePesHeader(assembly.unit);
        if (!header) {
            problem("no PES header");
        } else {
            out.units.push_back({packet->pid, header->pts, Bytes(header->data.begin(), header->data.end())});
        }
        assembly.unit.clear();
    }
    for (const auto& [pid, assembly] : assemblies) {
        if (!assembly.unit.empty()) {
            out.problems.push_back("PID " + std::to_string(pid) + " ends inside a PES packet");
        }
    }
    return out;
}
