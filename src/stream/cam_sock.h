#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include "core/audio_headers.h"
#include "core/frame_queue.h"
#include "media/filters/buf_receiver.h"
#include "media/filters/net_receiver.h"
#include "media/filters/net_sender.h"
#include "media/overlay/render_path.h"
#include "platform/worker.h"
#include "stream/download_plan.h"
#include "stream/multipart/media_key.h"
#include "stream/multipart/stream_session.h"
#include "stream/net/cloud_connection.h"
#include "stream/net/media_sock_ctrl.h"
#include "stream/probe/format_probe.h"
#include "stream/stream_config.h"
#include "stream/talk/talk_mux.h"
#include "stream/ts/ts_demuxer.h"

enum StreamChannel : int32_t { CHANNEL_DIRECT = 0, CHANNEL_P2P = 1, CHANNEL_RELAY = 2 };

// One connection to the camera in one role: live view, playback, download, talk or clip upload.
// The window thread calls the public members; the object's own threads report by posted messages.
// docs/architecture.md lists the threads and the locks.
class CVKCamSock final : private ITsSink {
public:
    explicit CVKCamSock(HWND notifyWindow);
    CVKCamSock(const CVKCamSock&) = delete;
    CVKCamSock& operator=(const CVKCamSock&) = delete;
    ~CVKCamSock();

    // The threads read the configuration without a lock, so this does nothing while one exists.
    void Configure(StreamConfig config);

    // ---- Receiving ----

    // Starts the pumps and the receive threads that do not exist yet. True when they all exist.
    bool StartReceiving();
    // Stops the pumps first: a pump may be inside the graph, which a flush makes let go.
    void StopPumpThreads();
    // Stops the receive threads and forgets the session. While m_bKeepRunning is set it then posts
    // the message on which the player starts the next one.
    void StopReceiving();

    bool IsReceiving() const;
    // With cloud channels: whether the P2P or the relay receive thread still runs.
    bool IsP2PReceiving() const { return m_channelThreads[CHANNEL_P2P].IsRunning(); }
    bool IsRelayReceiving() const { return m_channelThreads[CHANNEL_RELAY].IsRunning(); }
    // One thread serves the P2P channel in either role; the next start makes it anew.
    void StopP2PReceive() { StopTalkSendP2P(); }

    // Not IsKnown() until the session has announced one.
    VideoFormatInfo GetVideoFormat() const;
    AudioFormatInfo GetAudioFormat() const;

    void SetVideoReceiver(ComPtr<CFilterNetReceiver> receiver);
    void SetAudioReceiver(ComPtr<CFilterNetReceiver> receiver);
    // Where the live video pump writes the camera's clock; null shows none.
    void SetClockTarget(std::shared_ptr<IRenderPath> target);

    // ---- Recording ----

    // The record graph's inlets, and the file whose drive's free space is watched.
    void SetRecordReceivers(ComPtr<CFilterBufReceiver> video, ComPtr<CFilterBufReceiver> audio);
    void SetRecordPath(std::wstring path);
    // Frames go to the record graph from now on. The record threads start when missing.
    void StartRecording();
    // The record threads deliver what is queued, then end.
    void StopRecording();
    // The same while the player switches files: the frames that come meanwhile stay queued for the
    // next file, which StartRecording begins with.
    void HoldRecording();
    void SetFluencyMode(FluencyMode mode);
    void SetStarveCheck(bool on);

    // There is no transport for device commands. Static, so that the device-control thread can ask
    // without touching a stream object that the window thread owns.
    static SockError SendDeviceControl(std::wstring_view /*command*/) { return SOCK_ERR_ARG; }

    // ---- Requests into a running multipart session; any thread may send them ----

    enum AckKind : int32_t { ACK_STREAM = 1, ACK_DOWNLOAD = 2 };
    // Tells the camera how much of its data window has been taken.
    SockError SendSequenceAck(int64_t received, int32_t kind);
    // The scale, when given, and the start time are kept for the next session even when nothing
    // is sent: SOCK_ERR_ARG unless this is a playback of H.264 or H.265.
    SockError SendPlaySeek(std::optional<std::string_view> scale, int32_t startTime);
    SockError SendPlayScale(std::optional<std::string_view> scale);
    void SetPlaybackScale(std::optional<std::string_view> scale);

    // ---- Download of a stored recording or picture, on the object's download thread ----

    // Stops the download that runs, then starts this one with the connection's settings. It ends
    // with one WM_PLAYER_DOWNLOAD_PROGRESS verdict unless it is stopped. False without a thread.
    bool StartDownload(const StreamConfig& connection, DownloadRequest request);
    // Returns once the thread has ended; the file keeps what was received, and nothing is posted.
    void StopDownload();

    // ---- Talk, on a stream object of its own ----

    // The talk graph's sender, whose frames the capture thread takes; cleared with the session.
    void SetTalkSender(ComPtr<CFilterNetSender> sender);
    // On the older talk interface, AUDIO_CODEC_G711A asks for the PCM block path.
    void SetSpeakType(int32_t type) { m_nSpeakType = type; }
    // What the muxer announces from now on, and after every session: A-law or µ-law. False for
    // another codec, which leaves the muxer closed.
    bool SetTalkCodec(AudioCodecType codec);
    // Starts the capture thread and the send thread (with cloud channels the P2P and relay ones)
    // that do not exist yet. True when they all exist.
    bool StartTalking();
    void StopTalkCapture();
    // Stops the send threads and forgets the session. While m_bKeepRunning is set it then posts
    // the message on which the player starts the next one.
    void StopTalking();
    void StopTalkSend() { StopTalkChannel(CHANNEL_DIRECT); }
    void StopTalkSendP2P();
    void StopTalkSendRelay() { StopTalkChannel(CHANNEL_RELAY); }
    // Set by the player once the talk graph runs: the capture thread takes frames from then on.
    Event m_hTalkStartEvent;
    // What the camera said when it refused talk.
    std::atomic<StreamErrorCode> m_nResult = STREAM_ERR_NONE;

    // Uploads a clip of A-law bytes on the object's own connection: 0, or what TalkResult and
    // UploadClip tell.
    int32_t UploadUserAudio(ByteSpan clip);

    // ---- State that the player writes and reads directly ----

    bool m_bKeepRunning = true;  // the window thread's own

    Event m_hVideoStartEvent;                    // the graph runs: the pump may deliver
    Event m_hAudioStartEvent;                    // the same; reset while the user talks
    Event m_hRelayToP2PEvent;                    // the P2P channel may take over from the relay
    std::atomic<bool> m_bCloudChannels = false;  // P2P and relay channels in place of the direct one
    std::atomic<StreamChannel> m_nActiveChannel = CHANNEL_DIRECT;  // CHANNEL_P2P once data came there

    std::atomic<int64_t> m_llPlayTime = 0;  // the time of the last frame handed on, in seconds
    std::atomic<int64_t> m_llOsdTime = 0;   // the page's word for the camera's time over RTSP

    std::atomic<bool> m_bPaused = false;       // playback: the page paused it
    std::atomic<bool> m_bFinished = false;     // playback: the camera has sent all of the recording
    std::atomic<bool> m_bSeekPending = false;  // playback: no frame of the requested time yet
    // Playback: the camera has answered this connection's request, so the page's play requests may follow.
    std::atomic<bool> m_bPlaySessionOpen = false;
    std::atomic<bool> m_bStepMode = false;     // playback: one picture at a time
    std::atomic<bool> m_bVideoStep = false;    // playback: the next picture may go
    std::atomic<bool> m_bAudioStep = false;    // playback: the next sound may go
    std::atomic<bool> m_bVideoOutput = true;   // playback: frames go to the graph, else wait
    std::atomic<bool> m_bAudioOutput = true;   // playback: sound goes to the graph, else is dropped
    std::atomic<bool> m_bDeviceSpeed = false;  // playback: the camera paces the fast scales
    std::atomic<int32_t> m_nPlayChannelId = -1;

private:
    Connection& ChannelConnection(StreamChannel channel);
    bool HasThreads() const;
    void ResetSession();
    void Post(PlayerMessage message, intptr_t wParam = 0, intptr_t lParam = 0) const {
        PostToWindow(m_hNotifyWnd, message, wParam, lParam);
    }

    // The receive threads.
    void RecvThreadProc(StreamChannel channel);
    void RtspSession();
    LegacyLoginSettings LoginSettings() const;
    void LegacyReceiveLoop(StreamChannel channel);
    bool AwaitRelayHandOver();
    bool AwaitRoom(const Worker& thread);
    void Announce(FormatNews news);
    void DetachVideoReceiver();
    void EndRecordQueueing(FormatNews news);
    bool RecordsVideoFrame(const FrameSlot& frame);
    void OnVideoFrame(FrameSlot frame) override;
    void OnAudioFrame(FrameSlot frame) override;
    void OnAudioStreamType(TsStreamType type) override;
    void OnTimeBase(int64_t seconds) override { m_llBaseTime = seconds; }

    // The multipart sessions.
    class MultipartHost;
    StreamSessionSettings MultipartSettings(SessionKind kind) const;
    void PreviewReceiveLoop();
    void PlaybackReceiveLoop();
    bool AcceptsPlayRequests() const;

    // The pumps.
    void LiveVideoPump();
    void LiveAudioPump();
    std::optional<FrameSlot> PopVideo();
    std::optional<FrameSlot> PopAudio();
    ComPtr<CFilterNetReceiver> VideoReceiver() const;
    ComPtr<CFilterNetReceiver> AudioReceiver() const;
    void SyncReceiverFluency(CFilterNetReceiver& receiver, int32_t timeMs);
    void CountStarvation();

    // The pumps of playback.
    void PlaybackVideoPump();
    void PlaybackAudioPump();
    void AcknowledgeUpTo(int64_t sequence);
    bool AtFastestScale() const;
    int32_t RequestedStartTime() const;

    // Talk.
    void TalkCaptureLoop();
    void TalkSendLoop(StreamChannel channel);
    int32_t SendTalkFrame(Connection& connection, ByteSpan frame);
    std::optional<FrameSlot> PopTalk(const Worker& thread);
    ComPtr<CFilterNetSender> TalkSender() const;
    void StopTalkChannel(StreamChannel channel);
    void ReopenTalkMux();

    // The record pumps.
    void VideoRecordPump();
    void AudioRecordPump();
    void QueueRecord(CFrameQueue& queue, const FrameSlot& frame);
    std::optional<FrameSlot> PopRecord(CFrameQueue& queue);
    bool HasRoomOnRecordDrive(bool& reportedFailure);
    void ShowClock(int64_t streamTime);

    static constexpr size_t kLiveQueueSlots = 10;
    static constexpr size_t kPlaybackQueueSlots = 60;

    const HWND m_hNotifyWnd;
    StreamConfig m_config;

    mutable CCritSec m_csQueue;  // guards the queues and the formats
    CVideoFrameQueue m_videoQueue{kLiveQueueSlots};
    CFrameQueue m_audioQueue{kLiveQueueSlots};
    CFormatProbe m_probe;
    bool m_bRecordAwaitsKey = false;  // the video record queue waits for a key picture after a loss
    Signal m_videoQueued;
    Signal m_audioQueued;
    Signal m_queueRoom;

    // Guards what follows. A pump takes its own reference and lets go of the lock before it delivers.
    mutable CCritSec m_csReceiver;
    ComPtr<CFilterNetReceiver> m_pVideoReceiver;
    ComPtr<CFilterNetReceiver> m_pAudioReceiver;
    std::shared_ptr<IRenderPath> m_pClockTarget;
    FluencyMode m_nFluencyMode = FLUENCY_REALTIME;
    bool m_bFluencyChanged = false;
    bool m_bReceiverSmooth = false;  // the receiver stamps on stream time
    bool m_bStarveCheck = false;
    int m_nStarveCount = 0;

    // A channel's thread receives, downloads or sends talk, as the object's role has it.
    std::array<Worker, 3> m_channelThreads;
    CMediaSockCtrl m_sock{m_channelThreads[CHANNEL_DIRECT].StopEvent()};
    CloudConnection m_sockP2P;
    CloudConnection m_sockRelay;
    Worker m_videoPump;
    Worker m_audioPump;

    // Recording. The queues are guarded by m_csQueue, the receivers by m_csReceiver.
    Event m_hRecordEvent;       // the receive thread queues for the record pumps
    Event m_hVideoRecordEvent;  // the pumps deliver into the record graph
    Event m_hAudioRecordEvent;
    CFrameQueue m_videoRecQueue{50};
    CFrameQueue m_audioRecQueue{15};
    Signal m_recordQueued;
    ComPtr<CFilterBufReceiver> m_pVideoRecReceiver;
    ComPtr<CFilterBufReceiver> m_pAudioRecReceiver;
    std::wstring m_szRecordPath;  // the window thread writes it only while no record pump runs
    int64_t m_llLastFreeSpace = -1;
    Worker m_videoRecPump;
    Worker m_audioRecPump;

    // Talk. The channel threads send; the sender is guarded by m_csReceiver, the queue by m_csQueue.
    static constexpr size_t kTalkQueueSlots = 20;
    Worker m_talkCapture;
    ComPtr<CFilterNetSender> m_pTalkSender;
    CFrameQueue m_talkQueue{kTalkQueueSlots};
    Signal m_talkQueued;
    std::atomic<int32_t> m_nSpeakType = AUDIO_CODEC_G711A;
    std::atomic<int32_t> m_nTalkSessionId = 0;
    // Two cloud channels may send for a moment at the same time.
    CCritSec m_csTalkMux;
    TalkMuxContext m_talkMux;  // remembers its codec across sessions

    // The receive thread's own, across sessions.
    MediaKeyState m_key;
    std::atomic<int32_t> m_nSessionId = -1;  // of playback, which the play requests name
    std::atomic<int32_t> m_nPreviewSessionId = 0;
    std::atomic<int64_t> m_llAckedSeq = 0;  // the last sequence that the playback pumps acknowledged
    // The calendar second of the latest time base, from which a playback that restarts for a new
    // format goes on.
    std::atomic<int64_t> m_llBaseTime = 0;

    // The download.
    class Mp4Download;
    enum DownloadEnd : uint8_t { DOWNLOAD_END_DONE, DOWNLOAD_END_FAILED, DOWNLOAD_END_STOPPED };
    void DownloadThreadProc();
    SockError RequestDownload();
    DownloadEnd DownloadToFile();
    DownloadEnd DownloadToMp4();
    void PostDownloadProgress(int32_t percent) const { Post(WM_PLAYER_DOWNLOAD_PROGRESS, percent); }

    static constexpr size_t kMaxScaleLength = 15;
    // While threads exist, guards the scale and start time of m_config, which the play requests
    // keep for the next session.
    mutable CCritSec m_csPlay;

    // The download thread's own, but for what StartDownload writes before it starts it.
    struct DownloadLane {
        Worker thread;
        CMediaSockCtrl sock{thread.StopEvent()};  // only the thread opens, reads and closes it
        MediaKeyState key;
        StreamLoginSettings login;
        DownloadRequest request;
        std::atomic<int32_t> sessionId = -1;  // which the acknowledgements name
        std::atomic<StreamErrorCode> result = STREAM_ERR_NONE;
        // Declared last, it ends first: its thread uses the members above.
        ~DownloadLane() { thread.Stop(); }
    };
    DownloadLane m_download;
};
