// The stream object's pumps while the graph cannot take a frame, and what a stop leaves of a session.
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

// A playback stopped while a seek was pending, paused or finished must not hand that on to the next
// session, which would then drop its first frames or never deliver them.
TEST(StreamObject, AStopLeavesNothingOfThePlaybackStateBehind) {
    CVKCamSock sock(nullptr);
    sock.m_bKeepRunning = false;
    sock.m_bSeekPending = true;
    sock.m_bPaused = true;
    sock.m_bFinished = true;
    sock.m_bVideoOutput = false;
    sock.m_bAudioOutput = false;
    sock.StopReceiving();
    EXPECT_FALSE(sock.m_bSeekPending);
    EXPECT_FALSE(sock.m_bPaused);
    EXPECT_FALSE(sock.m_bFinished);
    EXPECT_TRUE(sock.m_bVideoOutput);
    EXPECT_TRUE(sock.m_bAudioOutput);
}

}  // namespace
