// The live pumps while the graph cannot take a frame.
#include <gtest/gtest.h>

#include "stream/cam_sock.h"

namespace {

// The processor time that the whole process has used.
int64_t ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](FILETIME time) {
        return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 10'000);
    };
    return ms(kernel) + ms(user);
}

TEST(LivePumps, WaitWhileTheGraphGivesNoSample) {
    CVKCamSock sock(nullptr);
    // A receiver outside a running graph has no sample to give, as when a graph failed to run.
    sock.SetVideoReceiver(MakeCom<CFilterNetReceiver>());
    sock.m_hVideoStartEvent.Set();
    sock.m_hAudioStartEvent.Set();
    ASSERT_TRUE(sock.StartReceiving());
    const int64_t before = ProcessCpuMs();
    Sleep(1000);
    EXPECT_LT(ProcessCpuMs() - before, 300) << "a pump spun on an empty queue";
    sock.m_bKeepRunning = false;
    sock.StopPumpThreads();
    sock.StopReceiving();
}

}  // namespace
