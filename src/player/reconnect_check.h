// What each round of the reconnection check does with a live stream object.
#pragma once

#include <cstdint>

enum class ReconnectStep : uint8_t {
    kNothing,
    kRestart,     // its session has ended: the live view starts again
    kRestartP2P,  // the relay still carries it, but the P2P thread has ended: that one starts again
};

struct ReceiveState {
    bool keepRunning;  // cleared when the object was stopped for good
    bool receiving;
    bool relayReceiving;
    bool p2pReceiving;
};

inline ReconnectStep NextReconnectStep(const ReceiveState& state) {
    if (!state.keepRunning) return ReconnectStep::kNothing;
    if (!state.receiving) return ReconnectStep::kRestart;
    if (state.relayReceiving && !state.p2pReceiving) return ReconnectStep::kRestartP2P;
    return ReconnectStep::kNothing;
}
