// The download thread: its login and request, and the copy of a stored picture into a file.
#include <algorithm>
#include <new>

#include "platform/diagnostics.h"
#include "platform/win32.h"
#include "stream/cam_sock.h"
#include "stream/net/adapters.h"

bool CVKCamSock::StartDownload(const StreamConfig& connection, DownloadRequest request) {
    StopDownload();
    DownloadLane& lane = m_download;
    lane.sock.SetHost(connection.m_szHost, connection.m_nPort);
    lane.sock.m_nRecvTimeout = connection.m_nRecvTimeout;
    StreamLoginSettings& login = lane.login;
    login.head.host = connection.m_szHost;
    login.head.port = connection.m_nPort;
    login.head.clientModel = connection.m_szClientModel;
    login.head.clientMac = connection.m_szClientModel.empty() ? std::string() : GetAdapterMacText();
    login.credentials = connection.m_credentials;
    login.originalPwd = connection.m_szOriginalPwd;
    login.fallbackPwd = connection.m_szFallbackPwd;
    lane.request = std::move(request);
    lane.sessionId = -1;
    lane.result = STREAM_ERR_NONE;
    return lane.thread.Start([this] { DownloadThreadProc(); });
}

// Every wait of the thread ends on its stop event, so this returns at once.
void CVKCamSock::StopDownload() { m_download.thread.Stop(); }

void CVKCamSock::DownloadThreadProc() {
    DownloadEnd end = DOWNLOAD_END_FAILED;
    try {
        if (RequestDownload() == SOCK_OK) {
            end = IsPictureDownload(m_download.request.type) ? DownloadToFile() : DownloadToMp4();
        }
    } catch (const std::exception& error) {
        Diagnostic("A download ended early: %s\n", error.what());
    }
    m_download.sock.Close();
    // The page that stopped the download waits for no word of it.
    if (m_download.thread.Stopping()) return;
    PostDownloadProgress(end == DOWNLOAD_END_DONE ? DOWNLOAD_DONE : DOWNLOAD_FAILED);
}

SockError CVKCamSock::RequestDownload() {
    DownloadLane& lane = m_download;
    const int32_t type = lane.request.type;
    if (type != DOWNLOAD_RECORDING && !IsPictureDownload(type)) return SOCK_ERR_ARG;
    if (const SockError opened = lane.sock.Open()) {
        lane.result = STREAM_ERR_CONNECT;
        return opened;
    }
    lane.key.BeginSession();
    const StreamOutcome login = StreamLogin(lane.sock, lane.login, lane.key);
    if (login.result < 0) {
        lane.result = login.status;
        return SOCK_ERR_CLOSED;
    }
    const std::string part = BuildClientPart(DownloadRequestJson(lane.request), kDownloadWindowSize);
    const StreamAnswer answer = RequestDownloadStream(lane.sock, part);
    if (answer.outcome.result < 0) {
        lane.result = answer.outcome.status;
        return static_cast<SockError>(answer.outcome.result);
    }
    // Without a session named, the parts that name none are the download's.
    if (answer.sessionId) lane.sessionId = *answer.sessionId;
    return SOCK_OK;
}

// The camera sends the picture bare behind its answer: as many bytes as the page expects.
CVKCamSock::DownloadEnd CVKCamSock::DownloadToFile() {
    const DownloadRequest& request = m_download.request;
    const KernelHandle file = OwnFile(CreateFileW(request.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Diagnostic("A downloaded picture's file cannot be made\n");
        return DOWNLOAD_END_FAILED;
    }
    Bytes block(kPictureBlockBytes);
    const uint64_t expected = static_cast<uint64_t>(std::max(request.size, 0));
    uint64_t received = 0;
    while (received < expected) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(expected - received, block.size()));
        const std::span<uint8_t> target(block.data(), length);
        if (m_download.sock.RecvExact(target) != SOCK_OK) {
            return m_download.thread.Stopping() ? DOWNLOAD_END_STOPPED : DOWNLOAD_END_FAILED;
        }
        DWORD written = 0;
        if (!WriteFile(file.Get(), target.data(), static_cast<DWORD>(length), &written, nullptr) ||
            written != length) {
            Diagnostic("A downloaded picture cannot be written\n");
            return DOWNLOAD_END_FAILED;
        }
        received += length;
        // The whole file's 100 comes as the verdict, once it is closed.
        if (received < expected) PostDownloadProgress(DownloadPercent(received, request.size));
    }
    return FlushFileBuffers(file.Get()) ? DOWNLOAD_END_DONE : DOWNLOAD_END_FAILED;
}
