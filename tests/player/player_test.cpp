/*
 * Tests the player through the calls and members a host uses: defaults, setters, text results,
 * window teardown and timers. No test connects to a device, so the results come from the player's
 * own state and from Windows. Setters are judged twice, by what they return and by what is stored
 * afterwards, because some refuse a bad value while others replace it. The window tests create
 * real windows, since teardown and timers work on window handles.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <oleauto.h>

#include <climits>
#include <functional>
#include <string>
#include <type_traits>

#include "host/host_player.h"

namespace {

static_assert(!std::is_copy_constructible_v<CVKCameraBase> && !std::is_copy_assignable_v<CVKCameraBase>,
              "a copy would delete the player's objects twice");

// A host: it reads the members that the player's getters do not report.
class TestPlayer final : public HostPlayer {
public:
    using CVKCameraBase::m_bAutoVbr;
    using CVKCameraBase::m_bMultipartPreview;
    using CVKCameraBase::m_hVideoWnd;
    using CVKCameraBase::m_hWnd;
    using CVKCameraBase::m_nAudioStreamType;
    using CVKCameraBase::m_nAuthType;
    using CVKCameraBase::m_nChannel;
    using CVKCameraBase::m_nPort;
    using CVKCameraBase::m_nSpeakerSampleRate;
    using CVKCameraBase::m_nSpeakStreamType;
    using CVKCameraBase::m_nStreamType;
    using CVKCameraBase::m_nTimeout;
    using CVKCameraBase::m_pszModuleName;
    using CVKCameraBase::m_szDevName;
    using CVKCameraBase::m_szIp;
    using CVKCameraBase::m_szPassword;
    using CVKCameraBase::m_szUser;
    using CVKCameraBase::m_szUserAgent;
};

// Hosts may rely on these values without setting them, so a changed default changes what they get.
TEST(Player, StartsWithItsDefaults) {
    TestPlayer player;
    EXPECT_EQ(player.m_nTimeout, 10);
    EXPECT_STREQ(player.m_szDevName, L"IPC");
    EXPECT_EQ(player.m_nAuthType, 1);
    EXPECT_EQ(player.m_nSpeakerSampleRate, 16000);
    EXPECT_EQ(player.m_nSpeakStreamType, 6);
    // Starts at a value other than the expected one, so the check fails if the getter writes
    // nothing.
    long mode = -1;
    EXPECT_EQ(player.get_playMode(&mode), 0);
    EXPECT_EQ(mode, PLAY_MODE_NONE);
    EXPECT_TRUE(player.IsInvokeAllowed(-1));
}

TEST(Player, NumberSettersCheckTheirValues) {
    // `result` is what the setter returns, `stored` reads back the value it affects, and
    // `expected` is that value after the call. The two are kept apart because a return of 0 does
    // not mean that the given value was taken.
    struct Case {
        const char* what;
        std::function<long(TestPlayer&)> call;
        long result;
        std::function<long(TestPlayer&)> stored;
        long expected;
    };
    const auto port = [](TestPlayer& p) -> long { return p.m_nPort; };
    // The RTSP port is read through its getter, unlike the other values, which come from members.
    const auto rtsp = [](TestPlayer& p) {
        long value = -1;
        p.get_rtspServerPort(&value);
        return value;
    };
    // Two manners of handling bad values appear here. Port 65536 returns 1 and leaves 80 in place,
    // while audio type 70 returns 0 and stores 1 instead. The limits differ as well: the port may
    // be 65535, the RTSP port at most 65534. SetAuthType differs again, as its return follows the
    // stored type: 3 stores 1 and returns 0, while 0 is stored as given and returns 1.
    const Case cases[] = {
        {"port 0", [](TestPlayer& p) { return p.put_port(0); }, 1, port, 80},
        {"port 65536", [](TestPlayer& p) { return p.put_port(65536); }, 1, port, 80},
        {"port 65535", [](TestPlayer& p) { return p.put_port(65535); }, 0, port, 65535},
        {"rtsp 65535", [](TestPlayer& p) { return p.put_rtspServerPort(65535); }, 1, rtsp, 554},
        {"rtsp 65534", [](TestPlayer& p) { return p.put_rtspServerPort(65534); }, 0, rtsp, 65534},
        {"stream -1", [](TestPlayer& p) { return p.put_streamtype(-1); }, 0,
         [](TestPlayer& p) -> long { return p.m_nStreamType; }, 2},
        {"stream 4", [](TestPlayer& p) { return p.put_videostreamtype(4); }, 0,
         [](TestPlayer& p) -> long { return p.m_nStreamType; }, 4},
        {"audio 70", [](TestPlayer& p) { return p.put_audiostreamtype(70); }, 0,
         [](TestPlayer& p) -> long { return p.m_nAudioStreamType; }, 1},
        {"audio 69", [](TestPlayer& p) { return p.put_audiostreamtype(69); }, 0,
         [](TestPlayer& p) -> long { return p.m_nAudioStreamType; }, 69},
        {"speak 2", [](TestPlayer& p) { return p.put_speakstreamtype(2); }, 0,
         [](TestPlayer& p) -> long { return p.m_nSpeakStreamType; }, 6},
        {"speak 1", [](TestPlayer& p) { return p.put_speakstreamtype(1); }, 0,
         [](TestPlayer& p) -> long { return p.m_nSpeakStreamType; }, 1},
        {"auth 2", [](TestPlayer& p) { return p.put_authtype(2); }, 0,
         [](TestPlayer& p) -> long { return p.m_nAuthType; }, 1},
        {"auth 0", [](TestPlayer& p) { return p.put_authtype(0); }, 0,
         [](TestPlayer& p) -> long { return p.m_nAuthType; }, 0},
        {"SetAuthType 3", [](TestPlayer& p) -> long { return p.SetAuthType(3); }, 0,
         [](TestPlayer& p) -> long { return p.m_nAuthType; }, 1},
        {"SetAuthType 0", [](TestPlayer& p) -> long { return p.SetAuthType(0); }, 1,
         [](TestPlayer& p) -> long { return p.m_nAuthType; }, 0},
        {"timeout -1", [](TestPlayer& p) { return p.put_timeout(-1); }, 1,
         [](TestPlayer& p) -> long { return p.m_nTimeout; }, 10},
        {"timeout 0", [](TestPlayer& p) { return p.put_timeout(0); }, 0,
         [](TestPlayer& p) -> long { return p.m_nTimeout; }, 0},
        {"rate 44100", [](TestPlayer& p) { return p.put_speakerSampleRate(44100); }, 1,
         [](TestPlayer& p) -> long { return p.m_nSpeakerSampleRate; }, 16000},
        {"rate 8000", [](TestPlayer& p) { return p.put_speakerSampleRate(8000); }, 0,
         [](TestPlayer& p) -> long { return p.m_nSpeakerSampleRate; }, 8000},
        {"vbr 2", [](TestPlayer& p) { return p.put_bIsAutoVbr(2); }, 0,
         [](TestPlayer& p) -> long { return p.m_bAutoVbr; }, 0},
        {"vbr 1", [](TestPlayer& p) { return p.put_bIsAutoVbr(1); }, 0,
         [](TestPlayer& p) -> long { return p.m_bAutoVbr; }, 1},
    };
    // Each case gets a new player, so no case sees what another stored. The two ports are first
    // set to known valid values, which lets a refused port show up as an unchanged 80 or 554.
    for (const Case& each : cases) {
        TestPlayer player;
        ASSERT_EQ(player.put_port(80), 0);
        ASSERT_EQ(player.put_rtspServerPort(554), 0);
        EXPECT_EQ(each.call(player), each.result) << each.what;
        EXPECT_EQ(each.stored(player), each.expected) << each.what;
    }
}

TEST(Player, TextSettersRefuseWhatDoesNotFitOrCouldBreakARequest) {
    TestPlayer player;
    ASSERT_EQ(player.put_username(L"admin"), 0);
    ASSERT_EQ(player.put_useragent(L"page"), 0);
    ASSERT_EQ(player.put_ip(L"10.1.2.3"), 0);

    // The three refusals are a null pointer, a text one character too long, and a quote with a
    // line break that could end the quoted name and begin a new header. The stored name must
    // survive all of them.
    EXPECT_EQ(player.put_username(nullptr), 1);
    EXPECT_EQ(player.put_username(std::wstring(65, L'a').c_str()), 1);
    EXPECT_EQ(player.put_username(L"admin\"\r\nX: 1"), 1);
    EXPECT_STREQ(player.m_szUser, L"admin");
    // The longest name that fits has 64 characters, one fewer than the refused one above.
    EXPECT_EQ(player.put_username(std::wstring(64, L'a').c_str()), 0);

    EXPECT_EQ(player.put_useragent(L"page\r\nHost: elsewhere"), 1);
    // The agent text is refused for its quotes too, although it has no line break: they could
    // close a quoted value and add a field after it.
    EXPECT_EQ(player.put_useragent(L"page\",\"id\":\"1"), 1);
    EXPECT_STREQ(player.m_szUserAgent, L"page");

    // The word NULL is refused like a null pointer, as a page script may pass it in place of a
    // missing address.
    EXPECT_EQ(player.put_ip(L"NULL"), 1);
    EXPECT_EQ(player.put_ip(L"10.0.0.1\r\nX: 1"), 1);
    EXPECT_EQ(player.put_ip(nullptr), 1);
    EXPECT_STREQ(player.m_szIp, L"10.1.2.3");
    // The name localhost is stored as its address, while a name that cannot be resolved is kept as
    // it was given and still returns 0. The ending .invalid is reserved, so such a name does not
    // resolve.
    EXPECT_EQ(player.put_ip(L"localhost"), 0);
    EXPECT_STREQ(player.m_szIp, L"127.0.0.1");
    EXPECT_EQ(player.put_ip(L"no-such-host.invalid"), 0);
    EXPECT_STREQ(player.m_szIp, L"no-such-host.invalid");

    // A password only feeds a hash, so any text that fits is taken.
    EXPECT_EQ(player.put_password(L"p\"a\\ss word"), 0);
    EXPECT_STREQ(player.m_szPassword, L"p\"a\\ss word");
    EXPECT_EQ(player.put_password(std::wstring(65, L'p').c_str()), 1);

    EXPECT_EQ(player.put_devname(nullptr), 1);
    // Unlike the name and password, a device name that is too long is cut and not refused: 300
    // characters become 255, and the call returns 0.
    EXPECT_EQ(player.put_devname(std::wstring(300, L'd').c_str()), 0);
    EXPECT_EQ(std::wstring(player.m_szDevName), std::wstring(255, L'd'));
}

TEST(Player, AChannelSelectsMultipartPreviewAndNamesTheDevice) {
    // A negative channel is stored as 0, and the name carries the stored channel plus one, so -3
    // gives IPC_chn1 and 4 gives IPC_chn5. The last row adds one to the largest long, 2147483647,
    // so the sum has to be formed in a wider or unsigned type to come out as 2147483648.
    const struct {
        long channel;
        long stored;
        const wchar_t* name;
    } cases[] = {{-3, 0, L"IPC_chn1"}, {4, 4, L"IPC_chn5"}, {LONG_MAX, LONG_MAX, L"IPC_chn2147483648"}};
    for (const auto& each : cases) {
        TestPlayer player;
        EXPECT_EQ(player.setPlayVideoChannel(each.channel), 0);
        EXPECT_EQ(player.m_nChannel, each.stored);
        EXPECT_EQ(player.m_bMultipartPreview, 1);
        EXPECT_STREQ(player.m_szDevName, each.name);
    }
}

// A host may call the recording steps in any state. Without a graph the starting steps report
// false, while stopping counts as done and returns 0.
TEST(Player, RecordingStepsFindNothingToWorkOnBeforeAGraphExists) {
    TestPlayer player;
    EXPECT_FALSE(player.PlayRecordGraph());
    EXPECT_FALSE(player.InitCaptureGraph(0));
    EXPECT_EQ(player.RecordStop(), 0);
    // GetCameraTime returns 0 even when it has no time to give, so a caller can only tell by the
    // value it put in beforehand.
    long seconds = -1;
    EXPECT_EQ(player.GetCameraTime(&seconds), 0);
    EXPECT_EQ(seconds, -1) << "no record graph, nothing written";
}

TEST(Player, TextResultsLeaveAsTheHostKindWantsThem) {
    TestPlayer player;
    wchar_t* text = nullptr;
    // With no browser type set, the text arrives as a BSTR that the caller must free with
    // SysFreeString. SysStringLen reads the length stored in front of the characters, so the 3
    // shows that it really is one.
    ASSERT_EQ(player.get_ostype(&text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_STREQ(text, L"x86");
    SysFreeString(text);

    // For this kind of host the text must not be freed. Two calls returning the same pointer show
    // that no copy is made.
    player.SetBrowserType(BROWSER_TYPE_OTHER);
    wchar_t* first = nullptr;
    wchar_t* second = nullptr;
    ASSERT_EQ(player.get_iepluginversion(&first), 0);
    ASSERT_EQ(player.get_iepluginversion(&second), 0);
    EXPECT_STREQ(first, L"1.17.0");
    EXPECT_EQ(first, second) << "a constant text, not a copy for the caller to free";

    // The value 2 is neither of the two kinds used above. The getters then return 0 but leave the
    // output alone, so the pointer stays null and the number stays 7.
    player.SetBrowserType(static_cast<_BROWSER_TYPE>(2));
    wchar_t* untouched = nullptr;
    EXPECT_EQ(player.get_ostype(&untouched), 0);
    EXPECT_EQ(untouched, nullptr);
    long isProtected = 7;
    EXPECT_EQ(player.get_bIEProtectedMode(&isProtected), 0);
    EXPECT_EQ(isProtected, 7);

    // A missing output pointer is the one case here where these getters return 1.
    EXPECT_EQ(player.get_ostype(nullptr), 1);
    EXPECT_EQ(player.get_bIEProtectedMode(nullptr), 1);
    EXPECT_EQ(player.get_playMode(nullptr), 1);
}

// Which module is asked depends on m_pszModuleName. Until the host sets it, the test program
// itself is asked, and the call succeeds with the pointer still null.
TEST(Player, ReportsTheVersionOfTheModuleThatTheHostNames) {
    for (const _BROWSER_TYPE type : {BROWSER_TYPE_IE, BROWSER_TYPE_OTHER}) {
        TestPlayer player;
        player.SetBrowserType(type);
        wchar_t* version = nullptr;
        // The test program has no version resource.
        EXPECT_EQ(player.get_pluginVersion(&version), 0);
        EXPECT_EQ(version, nullptr);

        player.m_pszModuleName = L"vkcamera.dll";
        ASSERT_EQ(player.get_pluginVersion(&version), 0);
        ASSERT_NE(version, nullptr);
        EXPECT_STREQ(version, L"1.17.0");
        // Only the Internet Explorer kind hands out a BSTR owned by the caller; for the other kind
        // the text stays with the player.
        if (type == BROWSER_TYPE_IE) SysFreeString(version);
    }
}

TEST(Player, ProtectedModeIsOffOutsideTheBrowser) {
    for (const _BROWSER_TYPE type : {BROWSER_TYPE_IE, BROWSER_TYPE_OTHER, BROWSER_TYPE_IE}) {
        TestPlayer player;
        player.SetBrowserType(type);
        // Starting at -1 tells a written 0 from an untouched value, which is what an unknown host
        // kind would leave.
        long isProtected = -1;
        EXPECT_EQ(player.get_bIEProtectedMode(&isProtected), 0);
        EXPECT_EQ(isProtected, 0);
    }
}

// Gives a player the windows that a host would normally provide: a plain control window and a
// video window inside it. The video class has to be registered before GiveWindows is called, or
// the child window cannot be created.
class Windows : public ::testing::Test {
protected:
    static LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void RegisterVideoClass() {
        WNDCLASSW video{
            .lpfnWndProc = Plain, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = kVideoWindowClass};
        RegisterClassW(&video);
    }

    // Asks Windows itself whether the class exists, so the tests do not depend on any count the
    // player keeps.
    bool VideoClassRegistered() {
        WNDCLASSW found;
        return GetClassInfoW(GetModuleHandleW(nullptr), kVideoWindowClass, &found);
    }

    void GiveWindows(TestPlayer& player) {
        // The control window is created first because the video window is a child, and a child
        // needs an existing parent.
        player.m_hWnd =
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        player.m_hVideoWnd = CreateWindowExW(0, kVideoWindowClass, L"", WS_CHILD, 0, 0, 64, 48, player.m_hWnd,
                                             nullptr, nullptr, nullptr);
        ASSERT_TRUE(player.m_hWnd && player.m_hVideoWnd);
    }
};

// Players in one process share the video window class, so it may only go away with the last of
// them. The first player is torn down twice by message and once more by its destructor, and all of
// that must count as a single player leaving.
TEST_F(Windows, TeardownRunsTwiceAndOnlyTheLastPlayerUnregistersTheVideoClass) {
    RegisterVideoClass();
    auto first = std::make_unique<TestPlayer>();
    auto second = std::make_unique<TestPlayer>();
    GiveWindows(*first);
    GiveWindows(*second);
    // The handles are saved because teardown clears the player's own copies, while the checks and
    // the final cleanup still need them.
    const HWND control = first->m_hWnd;
    const HWND video = first->m_hVideoWnd;
    SetTimer(control, TIMER_RECONNECT, 5000, nullptr);

    BOOL handled = TRUE;
    // The second round meets a player whose windows and timer are already gone, and must still
    // return 0.
    for (int round = 0; round < 2; ++round) EXPECT_EQ(first->OnDestroy(WM_DESTROY, 0, 0, handled), 0);
    EXPECT_FALSE(IsWindow(video));
    // KillTimer fails when there is no such timer, so a false result shows that teardown had
    // already stopped it.
    EXPECT_FALSE(KillTimer(control, TIMER_RECONNECT)) << "the reconnection timer still ran";
    EXPECT_EQ(first->m_hWnd, nullptr);
    EXPECT_TRUE(VideoClassRegistered()) << "the other player may still create its window";
    // The destructor runs after both teardowns. If it counted the first player again, the class
    // would vanish while the second one still has a window of it.
    first.reset();
    EXPECT_TRUE(VideoClassRegistered());

    const HWND control2 = second->m_hWnd;
    // This player never got a destroy message, so its destructor has to do the whole teardown.
    // Windows refuses to unregister a class that still has windows, so the video window must go
    // first.
    second.reset();
    EXPECT_FALSE(VideoClassRegistered());
    // Teardown only lets go of the control window and does not destroy it, so the test does that
    // itself.
    DestroyWindow(control);
    DestroyWindow(control2);
}

// The timer procedures are static and receive only a window handle, so they post a message to that
// window and leave the work to whoever handles it.
TEST_F(Windows, TimersOnlyPostAndTheFluencyTimerFiresOnce) {
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        TIMERPROC proc;
        UINT message;
    };
    const Case cases[] = {{CVKCameraBase::ReconnectTimerProc, WM_PLAYER_RECONNECT},
                          {CVKCameraBase::RecordTimerProc, WM_PLAYER_SPLIT_RECORD},
                          {CVKCameraBase::CheckMicTimerProc, WM_PLAYER_CHECK_MIC},
                          {CVKCameraBase::FluncyTimerProc, WM_PLAYER_RESET_FLUENCY}};
    // Sixty seconds is far longer than the test runs, so the timer does not fire by itself; it
    // exists only so that its procedure has something to stop.
    SetTimer(window, TIMER_FLUENCY, 60000, nullptr);
    for (const Case& each : cases) {
        // Called directly in place of waiting for a timer, which makes the order and number of
        // calls certain.
        each.proc(window, WM_TIMER, 0, 0);
        MSG message;
        // The filter takes only messages from WM_USER up to WM_USER + 100, so system messages to
        // the window are not mistaken for the posted one. The second look further down must find
        // nothing, which shows that one call posts one message.
        ASSERT_TRUE(PeekMessageW(&message, window, WM_USER, WM_USER + 100, PM_REMOVE));
        EXPECT_EQ(message.message, each.message);
        EXPECT_EQ(message.wParam, 0u);
        EXPECT_EQ(message.lParam, 0);
        EXPECT_FALSE(PeekMessageW(&message, window, WM_USER, WM_USER + 100, PM_REMOVE));
    }
    // A Windows timer repeats until it is killed. Since KillTimer fails here, the fluency
    // procedure must have killed its own timer, which makes it fire once.
    EXPECT_FALSE(KillTimer(window, TIMER_FLUENCY)) << "the fluency timer was left running";
    DestroyWindow(window);
}

}  // namespace
