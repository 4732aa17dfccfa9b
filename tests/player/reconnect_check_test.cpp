#include "player/reconnect_check.h"

#include <gtest/gtest.h>

TEST(ReconnectCheck, RestartsOnlyWhatWasNotStoppedForGood) {
    const struct {
        ReceiveState state;
        ReconnectStep step;
    } cases[] = {
        {{true, false, false, false}, ReconnectStep::kRestart},
        {{true, true, false, false}, ReconnectStep::kNothing},    // the direct channel receives
        {{true, true, true, false}, ReconnectStep::kRestartP2P},  // the relay alone carries it
        {{true, true, true, true}, ReconnectStep::kNothing},      // P2P waits to take over
        {{true, true, false, true}, ReconnectStep::kNothing},     // P2P has taken over
        {{false, false, false, false}, ReconnectStep::kNothing},  // stopped by the page
        {{false, true, true, false}, ReconnectStep::kNothing},
    };
    for (const auto& each : cases) {
        const ReceiveState& s = each.state;
        EXPECT_EQ(NextReconnectStep(s), each.step)
            << s.keepRunning << s.receiving << s.relayReceiving << s.p2pReceiving;
    }
}
