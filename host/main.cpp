// The smallest host of the player: it keeps the whole host contract, and stands in for a page.
//
//   vkcamera_host [--size WxH] [--browser ie|other] [--fallback-password-file PATH] [--without-vmr9]
//                 [--players N]
//
// The fallback password (the first line of the file) is handed to SetFallbackPassword; it comes in
// a file so that it never shows in a command line. With --without-vmr9 the Video Mixing Renderer 9
// cannot be created in the host's process, as on a system that lacks it.
//
// Standard input has one call a line: a scriptable member's name and its arguments (numbers, JSON
// strings or null), "wait MS", "stats" or "clip". Each call prints "= MEMBER RESULT OUT...", each
// player message "! WM_PLAYER_NAME WPARAM LPARAM", and each message box that the host dismissed
// "# message box: CAPTION". A line that cannot be called prints "? " and why. "stats" prints
// "= stats 0 PRIVATE_BYTES HANDLES THREADS GDI_OBJECTS USER_OBJECTS REGISTRY_KEYS" of the whole
// process, "clip" "= clip 0 LEFT TOP RIGHT BOTTOM", the screen rectangle that the cursor is kept in.
//
// With --players N the process holds N players, each in a window of its own, tiled when sized. A
// line that begins with "@K " is for player K (from 0), any other for player 0; player K's messages
// carry the same prefix, player 0's none.
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_player.h"
#include "json_text.h"
#include "members.h"
#include "process_stats.h"
#include "vkcamera/camera_base.h"
#include "without_vmr9.h"

namespace {

constexpr wchar_t kControlClass[] = L"vkcamera host";
constexpr UINT WM_HOST_LINE = WM_APP + 1;  // lParam: a std::string that the receiver deletes
constexpr UINT WM_HOST_END = WM_APP + 2;
constexpr UINT_PTR kWaitTimer = 100;

constexpr int kMostPlayers = 16;

struct Tile {
    int index = 0;
    std::unique_ptr<HostPlayer> player;
    HWND control = nullptr;
    HWND video = nullptr;
};

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

struct Host {
    std::vector<std::unique_ptr<Tile>> tiles;
    int windowsLeft = 0;  // the host ends when the last control window is gone
    CallStyle style;
    std::unique_ptr<void, HandleCloser> lineDone;  // the reader waits for it before the next line
};

Host g_host;

// In one write: the engine's threads print their own lines to the same output.
void PrintLine(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

const char* MessageName(UINT message) {
#define NAMED(name) \
    case name: return #name
    switch (message) {
        NAMED(WM_PLAYER_VIDEO_READY);
        NAMED(WM_PLAYER_AUDIO_READY);
        NAMED(WM_PLAYER_VIDEO_SOCK_RESTART);
        NAMED(WM_PLAYER_AUDIO_SOCK_RESTART);
        NAMED(WM_PLAYER_SPEAK_SOCK_RESTART);
        NAMED(WM_PLAYER_RECORD_STATE);
        NAMED(WM_PLAYER_SNAPSHOT_RESULT);
        NAMED(WM_PLAYER_P2P_CONNECTED);
        NAMED(WM_PLAYER_CONNECT_STATUS);
        NAMED(WM_PLAYER_DZOOM_EXIT);
        NAMED(WM_PLAYER_STREAM_STATUS);
        NAMED(WM_PLAYER_VIDEO_RESTART);
        NAMED(WM_PLAYER_AUDIO_RESTART);
        NAMED(WM_PLAYER_RECONNECT);
        NAMED(WM_PLAYER_SPLIT_RECORD);
        NAMED(WM_PLAYER_REGION_SELECT);
        NAMED(WM_PLAYER_DOWNLOAD_PROGRESS);
        NAMED(WM_PLAYER_RESIZED);
        NAMED(WM_PLAYER_CHECK_MIC);
        NAMED(WM_PLAYER_TALK_FAILED);
        NAMED(WM_PLAYER_RESTART_GRAPH);
        NAMED(WM_PLAYER_FRAME_RATE);
        NAMED(WM_PLAYER_RESET_FLUENCY);
        NAMED(WM_PLAYER_RECORD_STOP);
        NAMED(WM_PLAYER_AREA_DRAWN);
        NAMED(WM_PLAYER_PTZ_COVER_EDIT);
        NAMED(WM_PLAYER_AC_WB_CHANGED);
        NAMED(WM_PLAYER_GRAPH_NOTIFY);
    default: return nullptr;
    }
#undef NAMED
}

// Of a player's messages: none for player 0, so that a host of one player prints as it always did.
std::string PrefixOf(const Tile& tile) { return tile.index ? "@" + std::to_string(tile.index) + " " : ""; }

void PrintMessage(const Tile& tile, const char* name, WPARAM wParam, LPARAM lParam) {
    PrintLine(PrefixOf(tile) + "! " + name + " " + std::to_string(static_cast<intptr_t>(wParam)) + " " +
              std::to_string(static_cast<intptr_t>(lParam)));
}

// The player that a line is for, and the line without its "@K " prefix; none for a bad prefix.
Tile* TileOf(std::string_view& line) {
    if (!line.starts_with('@')) return g_host.tiles.front().get();
    const size_t blank = line.find(' ');
    const std::string number(line.substr(1, blank == std::string_view::npos ? blank : blank - 1));
    char* end = nullptr;
    const long index = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end || index < 0 || index >= static_cast<long>(g_host.tiles.size()))
        return nullptr;
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return g_host.tiles[index].get();
}

void RunLine(std::string_view line) {
    Tile* const tile = TileOf(line);
    if (!tile) {
        PrintLine("? @: no such player");
        SetEvent(g_host.lineDone.get());
        return;
    }
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) {
        SetEvent(g_host.lineDone.get());  // the reader waits for every line, an empty one too
        return;
    }
    const std::string name(words[0]);
    if (name == "wait") {
        long milliseconds = 0;
        if (words.size() == 2 && (milliseconds = std::atol(std::string(words[1]).c_str())) >= 0) {
            SetTimer(g_host.tiles.front()->control, kWaitTimer, static_cast<UINT>(milliseconds), nullptr);
            return;  // the timer lets the next line in
        }
        PrintLine("? wait: takes one number of milliseconds");
    } else if (name == "stats") {
        PrintLine(words.size() == 1 ? "= stats 0" + ProcessStats() : "? stats: takes no arguments");
    } else if (name == "clip") {
        RECT clip{};
        GetClipCursor(&clip);
        PrintLine(words.size() == 1
                      ? "= clip 0 " + std::to_string(clip.left) + " " + std::to_string(clip.top) + " " +
                            std::to_string(clip.right) + " " + std::to_string(clip.bottom)
                      : "? clip: takes no arguments");
    } else {
        const auto& members = Members();
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&](const Member& each) { return name == each.name; });
        if (member == members.end()) {
            PrintLine("? " + name + ": no such member");
        } else if (const auto outs = member->call(*tile->player, words, g_host.style)) {
            PrintLine("= " + name + *outs);
        } else {
            // The arguments are not repeated: they may hold a password.
            PrintLine("? " + name + ": the arguments do not fit the member");
        }
    }
    SetEvent(g_host.lineDone.get());
}

// What the host does with the messages that the player has no handler for.
void HostOwnMessage(HostPlayer& player, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_PLAYER_CONNECT_STATUS: player.SetErrorState(static_cast<int32_t>(wParam)); break;
    case WM_PLAYER_SPEAK_SOCK_RESTART: player.StartSpeakSocket(); break;
    case WM_PLAYER_STREAM_STATUS:
        if (wParam == STREAM_RUNNING) player.OnVideoReadyCBCommonPart();
        break;
    default: break;
    }
}

using Handler = long (CVKCameraBase::*)(UINT, WPARAM, LPARAM, BOOL&);

Handler HandlerOf(UINT message) {
    switch (message) {
    case WM_SIZE: return &CVKCameraBase::OnSize;
    case WM_PAINT: return &CVKCameraBase::OnPaint;
    case WM_ERASEBKGND: return &CVKCameraBase::OnEraseBkgnd;
    case WM_KEYDOWN: return &CVKCameraBase::OnKeyDown;
    case WM_SYSKEYDOWN: return &CVKCameraBase::OnSysKeyDown;
    case WM_CHAR: return &CVKCameraBase::OnChar;
    case WM_COMMAND: return &CVKCameraBase::OnCommand;
    case WM_HELP: return &CVKCameraBase::OnHelp;
    case WM_DESTROY: return &CVKCameraBase::OnDestroy;
    case WM_LBUTTONDBLCLK: return &CVKCameraBase::OnLButtonDblClk;
    case WM_LBUTTONDOWN: return &CVKCameraBase::OnLButtonDown;
    case WM_LBUTTONUP: return &CVKCameraBase::OnLButtonUp;
    case WM_MOUSEMOVE: return &CVKCameraBase::OnMouseMove;
    case WM_RBUTTONDOWN: return &CVKCameraBase::OnRButtonDown;
    case WM_MOUSEWHEEL: return &CVKCameraBase::OnMouseWheel;
    case WM_SETCURSOR: return &CVKCameraBase::OnSetCursor;
    case WM_PLAYER_VIDEO_READY: return &CVKCameraBase::OnPlayVideo;
    case WM_PLAYER_AUDIO_READY: return &CVKCameraBase::OnPlayAudio;
    case WM_PLAYER_VIDEO_SOCK_RESTART: return &CVKCameraBase::OnVideoSockRestart;
    case WM_PLAYER_AUDIO_SOCK_RESTART: return &CVKCameraBase::OnAudioSockRestart;
    case WM_PLAYER_P2P_CONNECTED: return &CVKCameraBase::OnRelayToP2PProc;
    case WM_PLAYER_VIDEO_RESTART: return &CVKCameraBase::OnVideoRestart;
    case WM_PLAYER_AUDIO_RESTART: return &CVKCameraBase::OnAudioRestart;
    case WM_PLAYER_RECONNECT: return &CVKCameraBase::OnReconnect;
    case WM_PLAYER_SPLIT_RECORD: return &CVKCameraBase::OnSplitRec;
    case WM_PLAYER_CHECK_MIC: return &CVKCameraBase::OnCheckMic;
    case WM_PLAYER_RESTART_GRAPH: return &CVKCameraBase::OnRestartGraph;
    case WM_PLAYER_FRAME_RATE: return &CVKCameraBase::OnFrameRateGet;
    case WM_PLAYER_RESET_FLUENCY: return &CVKCameraBase::OnResetFluncyMode;
    case WM_PLAYER_RECORD_STOP: return &CVKCameraBase::OnRecordStop;
    default: return nullptr;
    }
}

// Both windows of a player know its tile from their creation on.
Tile* TileOfWindow(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<Tile*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Routes a message to the player's handler; DefWindowProc takes what the handler leaves.
LRESULT Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Handler handler) {
    Tile* const tile = TileOfWindow(window, message, lParam);
    HostPlayer* const player = tile ? tile->player.get() : nullptr;
    if (const char* name = MessageName(message); name && player) {
        PrintMessage(*tile, name, wParam, lParam);
        HostOwnMessage(*player, message, wParam);
    }
    if (handler && player) {
        BOOL handled = TRUE;
        const long result = (player->*handler)(message, wParam, lParam, handled);
        if (handled) return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HOST_LINE: {
        const std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(lParam));
        RunLine(*line);
        return 0;
    }
    case WM_HOST_END:
        for (const auto& tile : g_host.tiles) DestroyWindow(tile->control);
        return 0;
    case WM_TIMER:
        if (wParam != kWaitTimer) break;
        KillTimer(window, kWaitTimer);
        SetEvent(g_host.lineDone.get());
        return 0;
    case WM_CLOSE: return 0;  // only the end of the input ends the host
    case WM_NCDESTROY:
        if (--g_host.windowsLeft == 0) PostQuitMessage(0);
        break;
    default: break;
    }
    return Route(window, message, wParam, lParam, HandlerOf(message));
}

// The video window lies over the control window, so the mouse over the picture reaches it: the
// player's handlers take it as they take the control window's.
bool IsMouseMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_SETCURSOR: return true;
    default: return false;
    }
}

LRESULT CALLBACK VideoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PLAYER_GRAPH_NOTIFY)
        return Route(window, message, wParam, lParam, &CVKCameraBase::OnHandleGraphEvent);
    return Route(window, message, wParam, lParam, IsMouseMessage(message) ? HandlerOf(message) : nullptr);
}

// A message box would wait for a person: the host records its caption and answers it at once.
LRESULT CALLBACK DismissMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t windowClass[16] = {};
        GetClassNameW(window, windowClass, std::size(windowClass));
        if (std::wstring_view(windowClass) == L"#32770") {
            wchar_t caption[256] = {};
            GetWindowTextW(window, caption, std::size(caption));
            const std::string text = ToJsonString(caption);
            PrintLine("# message box: " + text.substr(1, text.size() - 2));
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ReadInput(HWND control) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    // False when the window can take no more lines: then nothing would ever let the reader go on.
    auto send = [&](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto text = std::make_unique<std::string>(std::move(line));
        if (!PostMessageW(control, WM_HOST_LINE, 0, reinterpret_cast<LPARAM>(text.get()))) return false;
        text.release();  // the window owns it now
        WaitForSingleObject(g_host.lineDone.get(), INFINITE);
        return true;
    };
    bool open = true;
    while (open && ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        for (size_t end; open && (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            open = send(pending.substr(0, end));
        }
    }
    if (open && !pending.empty()) send(pending);
    PostMessageW(control, WM_HOST_END, 0, 0);
}

struct Options {
    int width = 0;  // 0: an ordinary window
    int height = 0;
    _BROWSER_TYPE browser = BROWSER_TYPE_IE;
    std::wstring fallbackPasswordFile;
    bool withoutVmr9 = false;
    int players = 1;
};

// The first line of the file, in the ANSI code page, without its line end.
bool ReadFallbackPassword(const std::wstring& path, std::wstring& password) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password.resize(line.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                           password.data(), static_cast<int>(password.size()));
    password.resize(length > 0 ? length : 0);
    return true;
}

bool ParseOptions(int count, wchar_t** arguments, Options& options) {
    for (int i = 1; i < count; ++i) {
        const std::wstring_view option = arguments[i];
        if (option == L"--size" && i + 1 < count) {
            if (swscanf(arguments[++i], L"%dx%d", &options.width, &options.height) != 2 ||
                options.width <= 0 || options.height <= 0) {
                return false;
            }
        } else if (option == L"--browser" && i + 1 < count) {
            const std::wstring_view kind = arguments[++i];
            if (kind != L"ie" && kind != L"other") return false;
            options.browser = kind == L"ie" ? BROWSER_TYPE_IE : BROWSER_TYPE_OTHER;
        } else if (option == L"--fallback-password-file" && i + 1 < count) {
            options.fallbackPasswordFile = arguments[++i];
        } else if (option == L"--without-vmr9") {
            options.withoutVmr9 = true;
        } else if (option == L"--players" && i + 1 < count) {
            if (swscanf(arguments[++i], L"%d", &options.players) != 1 || options.players < 1 ||
                options.players > kMostPlayers) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

void RegisterClasses(HINSTANCE instance) {
    WNDCLASSW control{.style = CS_DBLCLKS,
                      .lpfnWndProc = ControlProc,
                      .hInstance = instance,
                      .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                      .lpszClassName = kControlClass};
    RegisterClassW(&control);
    // The player unregisters the video window's class when the last player goes, so it is
    // registered for each one.
    WNDCLASSW video{.style = CS_DBLCLKS,
                    .lpfnWndProc = VideoProc,
                    .hInstance = instance,
                    .hCursor = LoadCursorW(nullptr, IDC_ARROW),
                    .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                    .lpszClassName = kVideoWindowClass};
    RegisterClassW(&video);
}

// A sized player's window takes its place in rows of as many as make a square; unsized ones cascade.
bool OpenTile(Tile& tile, const Options& options, const std::wstring& fallbackPassword, HINSTANCE instance) {
    const bool sized = options.width > 0;
    const DWORD style =
        sized ? WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT frame{0, 0, sized ? options.width : 640, sized ? options.height : 480};
    AdjustWindowRect(&frame, style, FALSE);
    int columns = 1;
    while (columns * columns < options.players) ++columns;
    const int x = sized ? tile.index % columns * options.width : CW_USEDEFAULT;
    const int y = sized ? tile.index / columns * options.height : CW_USEDEFAULT;

    tile.player = std::make_unique<HostPlayer>();
    tile.player->SetBrowserType(options.browser);
    if (!options.fallbackPasswordFile.empty()) tile.player->SetFallbackPassword(fallbackPassword.c_str());
    tile.control = CreateWindowExW(0, kControlClass, L"vkcamera", style, x, y, frame.right - frame.left,
                                   frame.bottom - frame.top, nullptr, nullptr, instance, &tile);
    RECT client{};
    GetClientRect(tile.control, &client);
    tile.video = CreateWindowExW(0, kVideoWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                 client.right, client.bottom, tile.control, nullptr, instance, &tile);
    if (!tile.control || !tile.video) return false;
    tile.player->Attach(tile.control, tile.video);
    // The player learns its size as a page's control would: from the first WM_SIZE after it has
    // its windows.
    SendMessageW(tile.control, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return true;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    Options options;
    if (!ParseOptions(count, arguments, options)) {
        std::fputs(
            "usage: vkcamera_host [--size WxH] [--browser ie|other] [--fallback-password-file PATH] "
            "[--without-vmr9] [--players N]\n",
            stderr);
        return 2;
    }
    std::wstring fallbackPassword;
    if (!options.fallbackPasswordFile.empty() &&
        !ReadFallbackPassword(options.fallbackPasswordFile, fallbackPassword)) {
        std::fputs("vkcamera_host: the fallback password file cannot be read\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (options.withoutVmr9 && !RefuseVideoMixingRenderer9()) {
        std::fputs("vkcamera_host: the Video Mixing Renderer 9 could not be taken away\n", stderr);
        return 1;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance);

    g_host.style.browser = options.browser;
    g_host.lineDone.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    for (int index = 0; index < options.players; ++index) {
        auto& tile = *g_host.tiles.emplace_back(std::make_unique<Tile>(Tile{.index = index}));
        if (!OpenTile(tile, options, fallbackPassword, instance)) {
            std::fputs("vkcamera_host: the windows could not be created\n", stderr);
            return 1;
        }
        ++g_host.windowsLeft;
    }

    const HHOOK hook = SetWindowsHookExW(WH_CBT, DismissMessageBoxes, nullptr, GetCurrentThreadId());
    std::thread reader(ReadInput, g_host.tiles.front()->control);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    reader.join();
    UnhookWindowsHookEx(hook);
    g_host.tiles.clear();
    g_host.lineDone.reset();
    AllowVideoMixingRenderer9();
    CoUninitialize();
    return 0;
}
