// The player. A host derives its control class from CVKCameraBase; docs/hosting.md has the contract.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vkcamera/messages.h"
#include "vkcamera/values.h"

#ifdef VKCAMERA_BUILDING
#define VKCAMERA_API __declspec(dllexport)
#else
#define VKCAMERA_API __declspec(dllimport)
#endif

class CCaptureGraph;
struct CarriedFrame;
class CPreviewGraph;
class CSpeakGraph;
class CVKCamSock;
class IRenderPath;
struct EditRect;
struct Extent;
struct Point;
struct RectGrab;
struct StreamConfig;

// The window class that the host gives the video window.
inline constexpr wchar_t kVideoWindowClass[] = L"video Viewer";

enum SizeState : int32_t { SIZE_UNKNOWN = 0, SIZE_KNOWN = 1, SIZE_START_PENDING = 2 };

// The titles and the clock as the page last set them, in video pixels.
struct PlayerOSDSlot {
    int32_t show, dragging, x, y, width, height;
    wchar_t text[128];
};

struct PlayerOSDTime {
    int32_t show, dragging, x, y, style, fontSize, width, height;
};

// Every member belongs to the thread of the control window.
//
// Unless its comment says otherwise, a scriptable member returns 0 when it accepts a call and 1 when
// it refuses, and then changes nothing. A null pointer, a text too long for its member, and a text
// that could break out of the request that it goes into are refused. Positions and sizes are in
// 1/10000 of the picture's width or height; times are seconds since 1970. "Inert" members exist for
// old pages: they return 0 and neither read nor write.
class VKCAMERA_API CVKCameraBase {
public:
    CVKCameraBase(const CVKCameraBase&) = delete;
    CVKCameraBase& operator=(const CVKCameraBase&) = delete;
    virtual ~CVKCameraBase();

    // ---- The scriptable members. Their order is the virtual table's, on which hosts depend. ----

    // clang-format off
    virtual long Record(long* started);  // starts recording to MP4; *started is 1 when the file is open
    virtual long PlayVideo();  // starts live view, or restarts the current stream
    virtual long StopVideo();  // stops the recording, the stream and the picture
    virtual long PlayAudio();  // restarts the stream, and with it the sound
    virtual long StopAudio();  // returns 1 when there was a graph to stop
    virtual long StopRecord();  // closes the file and posts WM_PLAYER_RECORD_STATE
    virtual long RecordStop();                                      // closes the file and posts nothing
    virtual long SnapShot(const wchar_t* ignored);  // saves a JPEG and posts WM_PLAYER_SNAPSHOT_RESULT
    virtual long ShowOSD(long index, long show, long x, long y, long extra, long fontSize,
                         const wchar_t* text);  // places one of six titles
    virtual long UpdateOSD(long index, const wchar_t* text);        // changes a title's text and draws it
    virtual long UpdateOSDTime(long time);  // the camera's time, for the clock over RTSP
    virtual long ShowTime(long show, long x, long y, long style, long fontSize);  // places the clock
    virtual long SetAudioVolume(long level);  // 0 to 100, kept for later starts; returns 1 when accepted
    virtual long MotionDetection(long mode);  // 2 switches the motion tool on, anything else off
    virtual long SetDisplayResolution(long width, long height);     // the display size, once a graph exists
    virtual long GetMotionArea(wchar_t** area);                     // inert
    // Inert.
    virtual long InitCloudConnect(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, long, long);
    virtual long SetVideoZoom(double factor);                       // digital zoom, 1 to 64
    virtual long SetFluncy(long mode);                              // a FluencyMode
    virtual long SetFullScreen();                                   // enters or leaves full screen
    virtual long SetCloudAccountInfo(const wchar_t* user, const wchar_t* token);  // stores each in turn
    virtual long SetCloudConnectInfo(const wchar_t* mac, const wchar_t* address, const wchar_t* dnsName,
                                     long timeout);  // stores each in turn
    virtual long DeviceControl(const wchar_t* command);             // keeps the command; nothing is sent
    virtual long GetMotionDetectionRegionOn(long* on);              // inert
    virtual long SetMotionDetectionRegionnew(long region);          // inert
    virtual long SetMDAreaIsEnablenew(long enable);                 // inert
    virtual long MotionAreaCleanAll();                              // inert
    virtual long GetMotionDetectionRegionOnnew(long* on);           // inert
    // Put_streamresolution, and a restart if it changed.
    virtual long ChangeStreamResolution(long resolution);
    virtual long ChangeConnectionType(long type);  // put_connectiontype, and a restart if it changed
    virtual long setPlayVideoChannel(long channel);  // also selects multipart preview and names the device
    virtual long StartSpeaker();                                    // sends the microphone to the camera
    virtual long StopSpeaker();                                     // ends talk; the live sound returns
    virtual long SetVolume(long level);  // 0 to 100, not kept; returns 1 when a graph exists
    virtual long addROIRect(long x, long y, long width, long height);  // adds a region of interest
    virtual long delROIArr(long n);  // deletes the selected region, or all for n < 0
    virtual long addRegionCoverRect(long x, long y, long width, long height);  // adds a privacy cover
    virtual long delRegionCoverArr(long n);  // deletes the selected cover, or all for n < 0
    virtual long setStoragePath(wchar_t** path);  // shows the folder picker; empty when cancelled
    virtual long openStoragePath(long* result);                     // opens the storage root in Explorer
    virtual long openFileStoragePath(const wchar_t* path);          // selects a file in Explorer
    // The last download (1), recording (2) or snapshot (3).
    virtual long getFileStoragePath(int kind, wchar_t** path);
    virtual long addMDOccludeRect(long x, long y, long width, long height);  // adds the tamper area
    virtual long delMDOccludeRect();                                // deletes the tamper area
    virtual long addMDRect(long x, long y, long width, long height);  // adds a motion area
    virtual long delMDRect(long n);  // deletes the selected motion area, or all for n < 0
    virtual long GetCameraTime(long* seconds);                      // the seconds recorded so far
    virtual long get_bIEProtectedMode(long* isProtected);           // 1 in Internet Explorer's protected mode
    virtual long getUTCTime(long ignored, long* time);              // the time of the picture being shown
    virtual long saveStoragePath(long* failed);  // saves the picked folder as the storage root
    // An intrusion area's corners; count is 8.
    virtual long getRegionInvasionPos(long index, int* points, unsigned count);
    virtual long delRegionInvasionArr(long n);  // deletes the selected intrusion area, or all for n < 0
    // A crossing line's ends; count is 4.
    virtual long getBorderDetectionPos(long index, int* points, unsigned count);
    virtual long delBorderDetectionArr(long n);  // deletes the selected crossing line, or all for n < 0
    virtual long addRegionInvasion(long index, long x1, long y1, long x2, long y2, long x3, long y3,
                                   long x4, long y4);  // index -1 takes a free entry
    virtual long ChangeDetectDirect(long index, const wchar_t* direction);  // "AtoB", "BtoA" or "both"
    // Adds a crossing line.
    virtual long addBorderDetection(long index, long x1, long y1, long x2, long y2, const wchar_t* direction);
    virtual long getOSDTitlePos(long index, long* x, long* y);      // where a title is
    virtual long getOSDTimePos(long* x, long* y);                   // where the clock is
    // All -1 when unused.
    virtual long getROIRectPos(long index, long* x, long* y, long* width, long* height);
    // All -1 when unused.
    virtual long getRegionCoverPos(long index, long* x, long* y, long* width, long* height);
    virtual long getMDOccludePos(long* x, long* y, long* width, long* height);  // all -1 when unused
    virtual long getMDPos(long index, long* x, long* y, long* width, long* height);  // all -1 when unused
    virtual long setPlaybackScale(const wchar_t* scale);            // "4/1", "2/1", "1/1", "1/2" or "1/4"
    virtual long downloadVideo(long start, long end, const wchar_t* fileId, long size, long eventType,
                               long ignored);  // saves a recording as MP4
    // Saves a picture of kind 1 or 2.
    virtual long downloadPicture(long time, const wchar_t* fileId, long size, long eventType, long kind);
    virtual long setOSDStatus(long status);                         // 0 forbids mouse editing, 1 allows it
    virtual long setIllegalStatus(long status);  // 1 lets the page decide what a press on a shape does
    virtual long setHighlightRect(long index, long mode);           // the page's answer to such a press
    virtual long SelectAppropriatePort();  // chooses between the inner and the external ports
    virtual long startPTZRegionCoverEdit(long x1, long y1, long x2, long y2, long x3, long y3, long x4,
                                         long y4);  // opens a PTZ cover for editing
    // Reads and removes it; count is 8.
    virtual long endPTZRegionCoverEdit(long index, int* points, unsigned count);
    virtual long addACRect(long x, long y, long width, long height);  // the compensation area, in cells
    virtual long delACRect(long ignored);                           // empties the region table
    virtual long getACPos(long index, long* x, long* y, long* width, long* height);  // in cells
    virtual long setACReso(long columns, long rows);                // the compensation grid
    virtual long addWBRect(long x, long y, long width, long height);  // the white-balance area, in cells
    virtual long delWBRect(long ignored);                           // empties the region table
    virtual long getWBPos(long index, long* x, long* y, long* width, long* height);  // in cells
    virtual long setWBReso(long columns, long rows);                // the white-balance grid
    // Uploads a clip: 1 Base64 text, 2 a file.
    virtual long sendAudioData(const wchar_t* data, long type, long* result);
    virtual long get_username(wchar_t** out);                       // inert
    virtual long put_username(const wchar_t* user);                 // at most 64 characters
    virtual long get_ip(wchar_t** out);                             // inert
    virtual long put_ip(const wchar_t* address);  // a dotted address, or a name that is looked up at once
    // The camera's LAN address; reaching it selects the inner ports.
    virtual long put_staticIp(const wchar_t* address);
    virtual long put_pppoeIp(const wchar_t* address);               // the camera's PPPoE address, likewise
    virtual long get_port(long* out);                               // inert
    virtual long put_port(long port);                               // the HTTP port
    virtual long put_vhttpdInnerPort(long port);  // the HTTP port inside the camera's network
    virtual long put_vhttpdExtPort(long port);                      // the HTTP port from outside
    virtual long get_password(wchar_t** out);                       // inert
    virtual long put_password(const wchar_t* password);             // for the HTTP logins
    virtual long get_md5password(wchar_t** out);                    // inert
    virtual long put_md5password(const wchar_t* digest);            // the ready-made H(A1) for the RTSP login
    virtual long get_width(long* out);                              // inert
    virtual long put_width(long width);                             // the display width in pixels
    virtual long get_height(long* out);                             // inert
    virtual long put_height(long height);                           // the display height in pixels
    virtual long get_frameRate(long* out);                          // inert
    virtual long put_frameRate(long value);                         // inert
    virtual long get_isVideoPlaying(long* playing);                 // 1 while the video graph runs
    virtual long put_isVideoPlaying(long value);                    // inert
    virtual long get_isAudioPlaying(long* out);                     // inert
    virtual long put_isAudioPlaying(long value);                    // inert
    virtual long put_useragent(const wchar_t* text);  // goes into the client model that the camera sees
    virtual long get_cloud(long* on);                               // the cloud switch
    virtual long put_cloud(long on);                                // the cloud switch
    virtual long get_bShowWeek(long* out);                          // 0 while a renderer is active
    virtual long put_bShowWeek(long show);                          // adds the week day to the clock
    virtual long get_cldusr(wchar_t** out);                         // inert
    virtual long put_cldusr(const wchar_t* user);                   // the cloud account
    virtual long get_cldtoken(wchar_t** out);                       // inert
    virtual long put_cldtoken(const wchar_t* token);                // its token
    virtual long get_cldmac(wchar_t** out);                         // inert
    virtual long put_cldmac(const wchar_t* mac);  // the camera's identity in the cloud; always returns 0
    virtual long get_cldip(wchar_t** out);                          // inert
    virtual long put_cldip(const wchar_t* address);                 // its address there; always returns 0
    virtual long get_clddns(wchar_t** out);                         // inert
    virtual long put_clddns(const wchar_t* name);                   // its DNS name there; always returns 0
    virtual long get_cldtime(long* out);                            // inert
    virtual long put_cldtime(long timeout);                         // the cloud time-out; always returns 0
    virtual long get_resolution(wchar_t** name);  // "VGA" or "QVGA"; nothing for other sizes
    virtual long put_resolution(const wchar_t* ignored);            // restarts the stream
    virtual long get_iepluginversion(wchar_t** version);            // the engine's version
    virtual long put_iepluginversion(const wchar_t* text);          // inert
    virtual long get_ostype(wchar_t** type);                        // "x86"
    virtual long put_ostype(const wchar_t* text);                   // inert
    virtual long get_devname(wchar_t** out);                        // inert
    virtual long put_devname(const wchar_t* name);                  // begins the names of saved files
    virtual long get_streamresolution(long* resolution);            // 0 VGA, 1 HD, 2 the third stream
    virtual long put_streamresolution(long resolution);             // also sets the stored volume to 0
    virtual long put_connectiontype(long type);  // a ConnectionType; also sets the stored volume to 0
    virtual long get_connectiontype(long* type);                    // a ConnectionType
    virtual long get_timeout(long* out);                            // inert
    virtual long put_timeout(long seconds);                         // how long the camera may stay silent
    virtual long get_spkport(long* out);                            // inert
    virtual long put_spkport(long port);                            // kept, not used
    virtual long get_streamtype(long* out);                         // inert
    virtual long put_streamtype(long codec);                        // the VideoCodecType to ask for
    virtual long get_audiostreamtype(long* out);                    // inert
    virtual long put_audiostreamtype(long codec);                   // the AudioCodecType to expect
    virtual long get_videostreamtype(long* out);                    // inert
    virtual long put_videostreamtype(long codec);                   // as put_streamtype
    virtual long get_speakstreamtype(long* out);                    // inert
    virtual long put_speakstreamtype(long codec);  // selects the path of the older talk login
    virtual long get_authtype(long* out);                           // inert
    virtual long put_authtype(long type);                           // 0 Basic, 1 Digest
    // Stores a title's text without drawing it.
    virtual long put_OSDTitleStr(long index, const wchar_t* text);
    virtual long get_bROIOn(long* on);  // whether the region-of-interest tool is on
    virtual long put_bROIOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_OSDArrLen(long* count);                        // the number of titles: 6
    virtual long get_ROIArrLen(long* limit);  // how many regions of interest there can be
    virtual long get_bRegionCoverOn(long* on);                      // whether the privacy cover tool is on
    virtual long put_bRegionCoverOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_RegionCoverArrLen(long* limit);                // how many privacy covers there can be
    virtual long get_bDigitalZoomOn(long* on);                      // whether the digital zoom tool is on
    virtual long put_bDigitalZoomOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_storageDir(wchar_t** path);                    // the storage root
    virtual long get_MDOccludeOn(long* on);                         // whether the tamper area tool is on
    virtual long put_MDOccludeOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_MDArrLen(long* limit);                         // how many motion areas there can be
    virtual long get_vWidth(long* width);  // the stream's picture width; 0 when not receiving
    virtual long get_vHeight(long* height);  // the stream's picture height; 0 when not receiving
    virtual long get_pluginVersion(wchar_t** version);              // the file version of m_pszModuleName
    virtual long put_originalPwd(const wchar_t* password);  // the password that the media key comes from
    virtual long put_bMultipartPreview(long on);                    // live view over the multipart session
    virtual long get_RegionInvasion(int* on);                       // whether the intrusion area tool is on
    virtual long put_RegionInvasion(long on);  // switches it; it stays off while another tool is on
    virtual long get_RegionInvasionArrLen(int* limit);              // how many intrusion areas there can be
    virtual long get_BorderDetection(int* on);                      // whether the crossing line tool is on
    virtual long put_BorderDetection(long on);  // switches it; it stays off while another tool is on
    virtual long get_BorderDetectionArrLen(int* limit);             // how many crossing lines there can be
    virtual long get_rtspServerPort(long* port);                    // the RTSP port
    virtual long put_rtspServerPort(long port);                     // the RTSP port
    virtual long put_rtspInnerPort(long port);  // the RTSP port inside the camera's network
    virtual long put_rtspExtPort(long port);                        // the RTSP port from outside
    virtual long put_MotionDetecArrLen(long length);                // kept, not used
    virtual long get_b3DPositionOn(long* on);                       // whether the 3D positioning tool is on
    virtual long put_b3DPositionOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_bRegionFocusOn(long* on);                      // whether the focus tool is on
    virtual long put_bRegionFocusOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_bRegionExposeOn(long* on);                     // whether the expose tool is on
    virtual long put_bRegionExposeOn(long on);  // switches it; it stays off while another tool is on
    // Enters playback mode; -1 without a client id, -2 in live view.
    virtual long setPlaybackChn(long, long, long* result);
    virtual long get_clientId(long* id);                            // the client id of playback and download
    virtual long put_clientId(long id);                             // ignored unless positive
    virtual long get_playbackType(wchar_t** out);                   // inert
    virtual long put_playbackType(const wchar_t* eventTypes);       // the items of a JSON list, such as 1,2
    virtual long get_startTime(long* time);                         // where playback starts
    virtual long put_startTime(long time);                          // ignored when negative
    // Seeks to the start time, or to time if that is 0.
    virtual long setPlaybackSeekScale(const wchar_t* scale, long time, long* result);
    virtual long playback();                                        // starts playback
    virtual long put_playbackScale(const wchar_t* scale);           // the scale that playback starts with
    virtual long pausePlayback(long pause);                         // 1 pauses, 0 resumes
    virtual long get_playMode(long* mode);                          // a PlayMode
    virtual long put_playMode(long value);                          // inert
    virtual long stopPlayback();                                    // ends playback and frees its objects
    virtual long speedPlaybackByDevice();                           // lets the camera pace fast playback
    virtual long put_OverLineDetectionOn(long on);                  // switches the over-line tool
    virtual long get_OverLineDetectionArrLen(long* limit);          // how many over-lines there can be
    // The over-line's ends; count is 4.
    virtual long getOverLineDetectionPos(long index, int* points, unsigned count);
    virtual long delOverLineDetectionArr(long n);  // deletes the selected over-line, or all for n < 0
    // "left" or "right".
    virtual long addOverLineDetection(long x1, long y1, long x2, long y2, const wchar_t* side);
    virtual long PlaySingleFrame();  // moves on by one picture and stands still
    virtual long stopDownloading();  // cancels the download; no verdict is posted
    virtual long setGrids(long columns, long rows);                 // the grid that mouse editing snaps to
    virtual long setOSDSpacing(long characterSpacing, long extraWidth);  // widens the measured texts
    virtual long get_bRegionCoverPTZOn(long* on);                   // whether the PTZ cover tool is on
    virtual long put_bRegionCoverPTZOn(long on);  // switches it; it stays off while another tool is on
    virtual long get_RegionCoverPTZLimit(long* reached);            // as last put
    virtual long put_RegionCoverPTZLimit(long reached);  // non-zero forbids drawing another PTZ cover
    virtual long get_curPTZRegionCoverCnt(long* count);             // the PTZ covers being edited
    virtual long put_bIsAutoVbr(long on);  // 1 restarts the live stream when a recording begins
    virtual long put_areaCompensation(long on);                     // switches the compensation tool
    virtual long put_whiteBalance(long on);                         // switches the white-balance tool
    virtual long get_speakerSampleRate(long* out);                  // inert
    virtual long put_speakerSampleRate(long rate);                  // 8000 for A-law, 16000 for mu-law
    // clang-format on

    // The host's own eleven operations. The player never calls them.
    virtual void HostOperation1() = 0;
    virtual void HostOperation2() = 0;
    virtual void HostOperation3() = 0;
    virtual void HostOperation4() = 0;
    virtual void HostOperation5() = 0;
    virtual void HostOperation6() = 0;
    virtual void HostOperation7() = 0;
    virtual void HostOperation8() = 0;
    virtual void HostOperation9() = 0;
    virtual void HostOperation10() = 0;
    virtual void HostOperation11() = 0;

    virtual BOOL IsInvokeAllowed(long dispatchId);  // always TRUE

    // ---- Hooks for the host ----

    // With BROWSER_TYPE_IE a text result is a new BSTR that the caller frees. With BROWSER_TYPE_OTHER
    // it is a pointer to the player's own text, except that setStoragePath, getFileStoragePath and
    // get_storageDir take a buffer of 256 characters, cast to wchar_t**, and fill it.
    void SetBrowserType(_BROWSER_TYPE type);
    // The password that the media key comes from when the camera announces the user "none".
    bool SetFallbackPassword(const wchar_t* password);
    HWND GetPluginHandle();                                    // the control window
    HWND GetIEHwnd();                                          // always null
    BOOL PreTranslateAccelerator(MSG* message, long& result);  // always TRUE
    long OnVideoReadyCBCommonPart();  // tells the tools the picture's size: call it once the video runs
    long OnDigitalZoomCommonPart(long* x, long* y, long* width,
                                 long* height);  // the zoom rectangle drawn last
    void Zoom(POINT& point, int direction);      // one step in (1) or out (-1) at a window point
    void Drag(int x, int y);                     // pans the zoom as the mouse moves to the point
    // The press and the cursor in 1/10000 of the control window.
    long convertMousePos(long* x1, long* y1, long* x2, long* y2);
    long OnRecordCommonPart(int kind, int flag);    // ends a recording silently for the kinds 1 to 3
    void RecordCallbackProc(int kind, int flag);    // waits for m_hRecordThread
    void OvertimeCallbackProc(int kind, int flag);  // does nothing
    void HandleGraphEvent(unsigned, long);          // as OnHandleGraphEvent

    // ---- Handlers of the control window's messages ----

    long OnSize(UINT, WPARAM, LPARAM, BOOL& handled);              // WM_SIZE
    long OnPaint(UINT, WPARAM, LPARAM, BOOL& handled);             // WM_PAINT
    long OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled);        // WM_ERASEBKGND
    long OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled);           // WM_KEYDOWN
    long OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL& handled);        // WM_SYSKEYDOWN
    long OnChar(UINT, WPARAM, LPARAM, BOOL& handled);              // WM_CHAR
    long OnCommand(UINT, WPARAM, LPARAM, BOOL& handled);           // WM_COMMAND
    long OnHelp(UINT, WPARAM, LPARAM, BOOL& handled);              // WM_HELP
    long OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);           // WM_DESTROY
    long OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL& handled);     // WM_LBUTTONDBLCLK
    long OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled);       // WM_LBUTTONDOWN
    long OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_LBUTTONUP
    long OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_MOUSEMOVE
    long OnRButtonDown(UINT, WPARAM, LPARAM, BOOL& handled);       // WM_RBUTTONDOWN
    long OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled);        // WM_MOUSEWHEEL
    long OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_SETCURSOR
    long OnPlayVideo(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_PLAYER_VIDEO_READY
    long OnPlayAudio(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_PLAYER_AUDIO_READY
    long OnVideoSockRestart(UINT, WPARAM, LPARAM, BOOL& handled);  // WM_PLAYER_VIDEO_SOCK_RESTART
    long OnAudioSockRestart(UINT, WPARAM, LPARAM, BOOL& handled);  // WM_PLAYER_AUDIO_SOCK_RESTART
    long OnRelayToP2PProc(UINT, WPARAM, LPARAM, BOOL& handled);    // WM_PLAYER_P2P_CONNECTED
    long OnVideoRestart(UINT, WPARAM, LPARAM, BOOL& handled);      // WM_PLAYER_VIDEO_RESTART
    long OnAudioRestart(UINT, WPARAM, LPARAM, BOOL& handled);      // WM_PLAYER_AUDIO_RESTART
    long OnReconnect(UINT, WPARAM, LPARAM, BOOL& handled);         // WM_PLAYER_RECONNECT
    long OnSplitRec(UINT, WPARAM, LPARAM, BOOL& handled);          // WM_PLAYER_SPLIT_RECORD
    long OnCheckMic(UINT, WPARAM, LPARAM, BOOL& handled);          // WM_PLAYER_CHECK_MIC
    long OnRestartGraph(UINT, WPARAM, LPARAM, BOOL& handled);      // WM_PLAYER_RESTART_GRAPH
    long OnFrameRateGet(UINT, WPARAM, LPARAM, BOOL& handled);      // WM_PLAYER_FRAME_RATE
    long OnResetFluncyMode(UINT, WPARAM, LPARAM, BOOL& handled);   // WM_PLAYER_RESET_FLUENCY
    long OnRecordStop(UINT, WPARAM, LPARAM, BOOL& handled);        // WM_PLAYER_RECORD_STOP
    long OnHandleGraphEvent(UINT, WPARAM, LPARAM, BOOL& handled);  // WM_PLAYER_GRAPH_NOTIFY
    long OnReconnectProc(UINT, WPARAM, LPARAM, BOOL& handled);     // the host's own: a cloud notification
    long OnGraphRenderCB(UINT, WPARAM, LPARAM, BOOL& handled);     // the host's own: lays the video out again

    static void CALLBACK ReconnectTimerProc(HWND window, UINT, UINT_PTR, DWORD);  // every 5 seconds
    static void CALLBACK RecordTimerProc(HWND window, UINT, UINT_PTR, DWORD);     // every hour
    static void CALLBACK CheckMicTimerProc(HWND window, UINT, UINT_PTR, DWORD);   // every second
    static void CALLBACK FluncyTimerProc(HWND window, UINT, UINT_PTR, DWORD);     // once, after 2 seconds
    static unsigned __stdcall DeviceCtrlThreadProc(void* player);                 // runs DeviceControlProc

    // ---- Steps that the host may also call. A BOOL is TRUE for success, a long 0. ----

    // The control window.
    void BackgroundPaint();         // paints the background and the banner of m_nErrorState
    void WindowSizeUpdate();        // fits the video window to the control window
    void SetFullScreenExe(int on);  // refused while a tool is on
    BOOL GetFullScreen();           // TRUE while the video window fills the screen

    // Connection settings and reconnection.
    BOOL SetAuthType(int type);                      // 0 or 1; FALSE for anything else
    BOOL SetCloudUser(const wchar_t* user);          // the cloud fields: FALSE when null or too long
    BOOL SetCloudToken(const wchar_t* token);        // kept to be copied into the stream objects
    BOOL SetCloudDevMacAddr(const wchar_t* mac);     // at most 17 characters
    BOOL SetCloudDevIPAddr(const wchar_t* address);  // at most 15 characters
    BOOL SetCloudDevDNS(const wchar_t* name);        // FALSE when null or too long
    BOOL SetCloudTimeout(int timeout);               // seconds; FALSE unless positive
    void AutoReconnect();                            // restarts a live view whose connection has ended
    void ReconnectProc(int type, int code);          // takes a cloud notification
    void RelayToP2PProc(int type, int mediaKind);    // lets the P2P channel take over from the relay
    void ChangeConnectTypeProc(int cloudChannels);   // tells the live stream objects the channel kind
    int DeviceControlProc();                         // always -1: there is no transport for device commands

    // Live view. keepCloud keeps the choice between direct and cloud channels.
    BOOL PlayVideoCall(int keepCloud);  // starts the reconnect timer and the stream; FALSE without windows
    BOOL PlayAudioCall(int keepCloud);  // the same for the sound
    BOOL InitVideoSocketController(int keepCloud);  // starts the current stream, or restarts it
    BOOL InitAudioSocketController(int keepCloud);  // the same for a separate live audio stream
    BOOL StartVideoSocketReceiving();  // hands the current stream object its settings and starts its threads
    BOOL StartAudioSocketReceiving();  // the same for the separate live audio stream
    BOOL InitPreviewVideoGraph();      // builds the graph for the stream's format, if that changed
    BOOL InitPreviewAudioGraph();  // builds the sound's branch for the stream's audio format, if that changed
    BOOL PlayVideoGraph();         // builds and runs the graph and lets the frames in
    BOOL PlayAudioGraph();         // builds and runs the sound's branch at the page's volume
    BOOL IsVideoPlaying();         // TRUE while the picture's graph runs
    BOOL IsAudioPlaying();         // TRUE while the sound's graph runs
    int GetResolution();           // 0 for 640 x 480, 1 for 320 x 240, otherwise -1
    int GetAudioVolume();          // as last set, 0 to 100
    BOOL ChangeResolution(int resolution);                 // does nothing
    BOOL SetMDHeightAndWidthCount(int rows, int columns);  // does nothing
    long MDLButtonDown(POINT point);                       // does nothing
    long MDMouseMove(POINT point);                         // does nothing

    // Recording and storage. A path or a name is written into 256 characters.
    BOOL InitCaptureGraph(int ignored);  // builds the record graph for a new file
    BOOL PlayRecordGraph();              // runs the record graph; FALSE when its file could not be opened
    void getStoragePath(wchar_t* root, int playback, int download, int& fallback);  // makes its folders too
    long createStoragePath(const wchar_t* root, int playback, int download);        // and saves the root
    long createDir(const wchar_t* path);                    // makes the folder and every missing one above it
    long startSaveFile(_FILE_TYPE type);                    // chooses a path that is not taken
    long endSaveFile();                                     // 1 while the video or picture folder is unknown
    long generateFileName(_FILE_TYPE type, wchar_t* name);  // device name, address and stream time

    // Playback and download.
    long SetSpeedPlaybackControlMode();  // tells the receiver whether the camera paces the playback
    long SetSourceFilterRate(const wchar_t* scale);  // a scale such as "1/2" sets the receiver's rate
    int GetPlaySockChannelId();           // the channel id that the camera gave the current stream, or -1
    BOOL InitDownloadSocketController();  // stops a running download and starts the next
    BOOL StartFileSocketDownload();       // chooses the file and starts the download's thread
    long generateDownloadFilePath(_FILE_TYPE type);  // into m_szDownloadFile, in the download folders
    long generateDownloadFileName(_FILE_TYPE type, wchar_t* name);  // from the recording's start time

    // Talk.
    BOOL StartSpeakerCall();           // builds and runs the talk graph, then starts talk's stream object
    BOOL InitSpeakGraph();             // builds the talk graph afresh for the sample rate of the moment
    BOOL InitSpeakSocketController();  // makes talk's stream object, or readies it for a new session
    BOOL StartSpeakSocket();           // the host's answer to WM_PLAYER_SPEAK_SOCK_RESTART

    // The tools and their mouse editing. The steps take a point of the control window, as the
    // handlers hand it on, and return 0; they do nothing without a preview graph.
    BOOL chkConflict();                            // TRUE while no tool and no full screen is active
    void SetRectArrLen(int limit);                 // how many regions the current tool may hold
    long RectLButtonDown(POINT point);             // starts drawing, moving or resizing a rectangle
    long RectMouseMove(POINT point);               // goes on with it
    long RectPTZLButtonDown(POINT point);          // starts a PTZ cover, or picks one by a corner
    long RectPTZLMouseMove(POINT point);           // goes on with it
    long OSDLButtonDown(POINT point);              // picks up a title or the clock
    long OSDMouseMove(POINT point);                // drags it, inside the picture
    long RegionInvasLButtonDown(POINT point);      // a press on the intrusion tool
    long RegionInvasLButtonDownNew(POINT point);   // in the behaviour where the page selects
    long BorderDetectLButtonDown(POINT point);     // a press on a line tool
    long BorderDetectLButtonDownNew(POINT point);  // in the behaviour where the page selects
    long InvasionMouseMove(POINT point);      // follows the mouse with the area; 1 while dragging is refused
    long BorderDetectMouseMove(POINT point);  // with the line; 1 while dragging is refused
    // The rectangle of the two points in video pixels, kept inside the picture.
    void calcStartEndPos(POINT a, POINT b, POINT* start, POINT* end);
    // The top-left corner that keeps a box of that size inside the picture.
    void calcRegionPos(int* x, int* y, int width, int height);

private:
    // What the tools' members share; src/player/tools/ holds them.
    static constexpr unsigned kQuadCoordinates = 8;
    static constexpr unsigned kLineCoordinates = 4;
    long SwitchTool(int32_t& field, int32_t kind,
                    long value);                // switches one tool on or off, and the others off
    long SwitchGrid(int32_t grid, long value);  // the same for the compensation and white-balance grids
    IRenderPath* ToolPath() const;              // null without a preview graph
    bool CanAddRegion(bool toolOn,
                      bool testFull) const;  // a tool that is on, a picture, and room in the table
    long AddScriptRect(bool toolOn, long x, long y, long w, long h,
                       bool rounded = false);  // adds a rectangle given in page units
    long DeleteRegion(bool toolOn, long n,
                      bool tellSelection);  // deletes the selected entry, or all when n is negative
    long ReadScriptRect(bool toolOn, long index, bool alignPosition, long* x, long* y, long* w,
                        long* h);  // in page units
    template <class Out>
    long ReadRegionLimit(bool toolOn, Out* out);  // the tool's table size
    bool ReadShape(bool toolOn, long index, int* out, unsigned count, unsigned wanted,
                   bool videoRunning);                        // corners in page units
    long SetGridReso(int32_t grid, long columns, long rows);  // 1 to 17 cells each way
    long AddGridRect(int32_t grid, long x, long y, long w,
                     long h);  // a rectangle snapped to the grid's cells
    long ReadGridRect(int32_t grid, long index, long* x, long* y, long* w, long* h);  // in page units
    void TellRegionSelected(int index, bool post);  // posts or sends WM_PLAYER_REGION_SELECT
    EditRect QuadFromPage(const std::array<long, 8>& corners) const;  // corners in order round it

    // Mouse editing.
    IRenderPath& EditPath() const;                 // the stand-in without a preview graph
    bool RectToolOn() const;                       // a tool edited as rectangles is on
    bool ShapeToolOn() const;                      // the intrusion area or a line tool is on
    bool RefusesMouse();                           // no running picture, full screen, or nothing to edit
    void PostCursor(int32_t kind) const;           // asks the host for a cursor through WM_SETCURSOR, later
    void SendCursor(int32_t kind) const;           // and at once
    std::optional<POINT> CursorInControl() const;  // the cursor relative to the control window
    Point ToVideo(POINT window) const;             // window pixels to video pixels
    Point SnapPress(Point video) const;            // to the grid of the tool that is on
    void RestoreBrowserFrame();                    // restores a minimised browser frame
    void HoverRects(POINT at);                     // sets the cursor for what lies under it
    std::vector<int> RegionOrder(
        const IRenderPath& path) const;                      // the entries that a press tests, topmost first
    void SetEditRef(const RectGrab& grab);                   // remembers what a press grabbed
    bool PickGridRect(POINT at, Point video, Point margin);  // grabs a rectangle of a grid tool
    void StepGrid(POINT at);                                 // moves or resizes it by whole cells
    void DragQuad(Point video);               // moves a PTZ cover or an area, whole or by a corner
    void ReleasePTZCover();                   // ends a PTZ cover's edit and posts WM_PLAYER_PTZ_COVER_EDIT
    void ReleaseAreaDrawn();                  // ends a focus or exposure area and posts WM_PLAYER_AREA_DRAWN
    std::array<Point, 4> SavedShape() const;  // the shape being edited
    void SaveShape(const std::array<Point, 4>& shape);  // stores it
    int StoreArea(int index);                           // writes it into the area table; the entry's index
    int StoreLine(int index, int32_t direction);        // writes it into the line table; the entry's index
    int32_t AreaPartAt(Point video, const EditRect& area,
                       bool insideFirst) const;         // a corner, the inside or nothing
    long RegionInvasPress(POINT at, bool pageSelects);  // what both share
    void FinishShapePress(Point video, bool hit, bool pageSelects, const std::function<int()>& start);
    long BorderDetectPress(POINT at, bool pageSelects);  // what both share
    void StoreDrawing(bool area);                        // the shape being drawn, into its own entry
    void FinishDrawing();                                // its last point is placed
    void ReleaseShape();                                 // ends an area's or a line's drag
    void EndOSDDrag();                                   // lets the title or the clock go
    void EndRefusedPress();                              // a release that edits nothing still ends the press
    void AbandonShape();                                 // drops the shape being drawn, as a right click does

    // Digital zoom.
    Extent VideoExtent() const;                       // the picture's size in video pixels
    Extent ZoomFrame() const;                         // what the zoom shows, in video pixels
    void ShowZoomView();                              // hands the zoom rectangle to the renderer
    void ZoomAt(double fractionX, double fractionY);  // zooms around that point of the window

protected:
    CVKCameraBase();

    HWND m_hWnd = nullptr;       // the control window; the host writes it
    HWND m_hVideoWnd = nullptr;  // its child of the class kVideoWindowClass; the host writes it

    int32_t m_bCloudChannels = 0;
    wchar_t m_szIp[256] = {};
    wchar_t m_szStaticIp[256] = {};
    wchar_t m_szPppoeIp[256] = {};
    wchar_t m_szUserAgent[256] = {};
    int32_t m_nPort = 0;
    int32_t m_nHttpInnerPort = 0;
    int32_t m_nHttpExtPort = 0;
    int32_t m_nSpeakerPort = 0;
    wchar_t m_szUser[65] = {};
    wchar_t m_szPassword[65] = {};
    wchar_t m_szOriginalPwd[65] = {};
    wchar_t m_szMd5Password[65] = {};
    int32_t m_bMultipartPreview = 0;
    int32_t m_bCloud = 0;
    wchar_t m_szCloudUser[256] = {};
    wchar_t m_szCloudToken[256] = {};
    wchar_t m_szCloudMac[18] = {};
    wchar_t m_szCloudIp[16] = {};
    wchar_t m_szCloudDns[256] = {};
    int32_t m_nCloudTimeout = 0;
    wchar_t m_szDeviceCommand[256] = {};
    int32_t m_nTimeout = 10;
    wchar_t m_szDevName[256] = L"IPC";
    int32_t m_bCloudEvent1 = 0;
    int32_t m_bCloudEvent2 = 0;
    int32_t m_nRtspPort = 0;
    int32_t m_nRtspInnerPort = 0;
    int32_t m_nRtspExtPort = 0;
    int32_t m_nMotionDetecArrLen = 0;

    std::unique_ptr<CVKCamSock> m_pLiveVideoSock;  // also carries the live audio
    std::unique_ptr<CVKCamSock> m_pLiveAudioSock;
    std::unique_ptr<CVKCamSock> m_pSpeakSock;
    std::unique_ptr<CPreviewGraph> m_pPreviewGraph;
    std::unique_ptr<CCaptureGraph> m_pCaptureGraph;
    std::unique_ptr<CSpeakGraph> m_pSpeakGraph;

    int32_t m_bSpeakRequested = 0;
    int32_t m_bSpeaking = 0;
    int32_t m_nMicMissCount = 0;
    int32_t m_nSpeakerSampleRate = 16000;

    int32_t m_nDisplayWidth = 640;
    int32_t m_nDisplayHeight = 480;
    int32_t m_nStreamType = VIDEO_CODEC_MJPEG;
    int32_t m_nAudioStreamType = AUDIO_CODEC_PCM;
    int32_t m_nStreamResolution = RESOLUTION_VGA;
    int32_t m_nSpeakStreamType = AUDIO_CODEC_G711A;
    VideoFormatInfo m_videoFormat;  // as of the last OnVideoReadyCBCommonPart
    int32_t m_nConnectionType = CONNECTION_HTTP;
    int32_t m_nChannel = 0;
    int32_t m_nMotionDetectionMode = 0;
    int32_t m_nAuthType = 1;
    int32_t m_nAudioVolume = 0;

    int32_t m_nOSDArg5 = 0;
    int32_t m_nOSDFontSize = 0;
    PlayerOSDSlot m_osdTitles[6] = {};
    int32_t m_bOSDPicked = 0;
    PlayerOSDTime m_osdTime = {};

    int32_t m_nErrorState = -1;  // the host writes the wParam of WM_PLAYER_CONNECT_STATUS
    int32_t m_bReconnectTimer = 0;
    double m_dZoom = 1.0;
    int32_t m_bFullScreen = 0;
    int32_t m_nFluencyMode = FLUENCY_REALTIME;
    int32_t m_bFluencyChosen = 0;
    HWND m_hBrowserFrame = nullptr;  // restored by a click in full screen; the host may write it

    wchar_t m_szStorageRoot[256] = {};
    wchar_t m_szRecordFile[256] = {};
    wchar_t m_szSnapshotFile[256] = {};
    wchar_t m_szVideoDir[256] = {};
    wchar_t m_szPictureDir[256] = {};
    wchar_t m_szPlaybackVideoDir[256] = {};
    wchar_t m_szPlaybackPictureDir[256] = {};
    wchar_t m_szDownloadVideoDir[256] = {};
    wchar_t m_szDownloadPictureDir[256] = {};
    int32_t m_bRecording = 0;
    int32_t m_nRecordSeconds = 0;
    HMODULE m_hHeldModule = nullptr;  // freed at teardown; the host may write it

    POINT m_ptPress = {-1, -1};
    POINT m_ptOSDDragOffset = {-1, -1};
    POINT m_ptZoomDrag = {-1, -1};
    HANDLE m_hRecordThread = nullptr;  // the host may write it
    HANDLE m_hDeviceCtrlThread = nullptr;
    int32_t m_bDigitalZoomOn = 0;
    int32_t m_bOSDEditable = 0;
    int32_t m_bRegionCoverOn = 0;
    int32_t m_bROIOn = 0;
    int32_t m_bMDOccludeOn = 0;
    int32_t m_bRegionInvasionOn = 0;
    int32_t m_bBorderDetectionOn = 0;
    int32_t m_bOverLineDetectionOn = 0;
    int32_t m_nScaleX = 0;  // video pixels for each window pixel, times 10,000
    int32_t m_nScaleY = 0;
    int32_t m_bRegionCoverPTZOn = 0;
    int32_t m_nRegionCoverPTZLimit = 0;
    int32_t m_bAreaCompensationOn = 0;
    int32_t m_bWhiteBalanceOn = 0;
    int32_t m_nACWBActive = 0;
    int32_t m_nACColumns = 0;
    int32_t m_nACRows = 0;
    int32_t m_nWBColumns = 0;
    int32_t m_nWBRows = 0;
    int32_t m_nEditState = CURSOR_IDLE;
    int32_t m_nCurRegion = -1;
    int32_t m_aEditRef[4] = {-1, -1, -1, -1};
    int32_t m_aAreaDrawn[4] = {};  // for WM_PLAYER_AREA_DRAWN: end y, end x, start y, start x
    POINT m_ptACWBPress = {};
    int32_t m_aShapePoints[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_bShapeInProgress = 0;
    POINT m_ptShapePress = {};
    int32_t m_nShapePoints = 0;
    int32_t m_nDetectDirection = DETECT_BOTH;

    int32_t m_nPlayMode = PLAY_MODE_NONE;
    std::unique_ptr<CVKCamSock> m_pPlaybackSock;
    int32_t m_nClientId = 0;
    int32_t m_nStartTime = 0;
    wchar_t m_szPlaybackScale[16] = L"1/1";
    wchar_t m_szPlaybackType[128] = {};
    int32_t m_bDeviceSpeed = 0;
    int32_t m_nSizeState = SIZE_UNKNOWN;
    int32_t m_nBrowserType = BROWSER_TYPE_IE;
    const wchar_t* m_pszModuleName = nullptr;  // whose version get_pluginVersion reports; the host writes it

    std::unique_ptr<CVKCamSock> m_pDownloadSock;
    int32_t m_nDownloadSize = 0;
    int32_t m_nDownloadType = DOWNLOAD_RECORDING;
    int32_t m_nDownloadEventType = 0;
    int32_t m_nDownloadStart = 0;
    int32_t m_nDownloadEnd = 0;
    int32_t m_nPictureTime = 0;
    wchar_t m_szDownloadFile[256] = {};
    wchar_t m_szFileId[256] = {};

    int32_t m_nGridColumns = 0;
    int32_t m_nGridRows = 0;
    int32_t m_bEditEnabled = 1;
    int32_t m_bIllegalStatus = 0;
    int32_t m_bHighlight = 1;
    int32_t m_b3DPositionOn = 0;
    int32_t m_bRegionFocusOn = 0;
    int32_t m_bRegionExposeOn = 0;
    int32_t m_bAutoVbr = 0;
    std::unique_ptr<CVKCamSock> m_pUploadSock;

private:
    // The player object.
    void TearDown();                                            // stops the streams, then frees the graphs
    long ReturnText(wchar_t** out, const wchar_t* text) const;  // as the browser type wants it
    long ReturnPath(wchar_t** out, const wchar_t* path) const;  // the same into the host's 256 characters
    bool IsIEProtected() const;                                 // an IE host in protected mode

    // Connections and live view.
    CVKCamSock* CurrentSock() const;                   // of the play mode
    StreamConfig MakeStreamConfig(int32_t mediaKind);  // the connection settings for one stream object
    void StartReconnectTimer();                        // once per player
    void UpdateScale(const VideoFormatInfo& format);   // video pixels for each window pixel
    void ApplyDisplaySize();                           // hands the display size to the graph
    long PutDisplaySide(int32_t& side, long value);    // one side of it

    // Recording.
    bool UsesSplitTimer() const;  // recordings split every hour, except in protected mode
    // Ends the record graph and its file; keeping the queued frames, for the next file.
    void CloseRecordFile(bool keepQueued = false);
    BOOL BuildRecordGraph(bool keepQueued);  // InitCaptureGraph, which may keep them
    // PlayRecordGraph, whose file begins with the frames that the last one passed on.
    BOOL RunRecordGraph(const std::vector<CarriedFrame>& carried);
    void ApplyFullScreenLayout();  // fits the windows to full screen or back

    wchar_t m_szFallbackPassword[65] = {};
    std::wstring m_pluginVersion;  // what get_pluginVersion last returned to a host of BROWSER_TYPE_OTHER

    // Digital zoom.
    double m_dZoomShown = 1.0;  // the factor of what the zoom shows, from its top-left corner
    double m_dZoomLeft = 0;     // in video pixels
    double m_dZoomTop = 0;
    POINT m_zoomCentre = {5000, 5000};  // where the next change of factor zooms, in 1/10000 of the window

    // The entry of the shape being drawn point by point. m_nCurRegion follows what a hover or the
    // page selects meanwhile, and the drawing must not write into that.
    int32_t m_nDrawnRegion = -1;

    // Storage: fills the sub-folder members from the root and makes the folders; false when one
    // cannot be had.
    bool MakeStorageFolders(std::wstring_view root, int playback, int download);
};
