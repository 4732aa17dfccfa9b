/*
 * Connects the recorder, which decides what goes into the file, with the filter graph, the file
 * system and the player's window. Run opens the file, the pins pass their samples to the write
 * methods, and Stop closes it. Opening, writing and closing take no lock of their own: Run, Stop,
 * the pins and WriteCarried hold FilterLock around them, and a caller without a graph must keep to
 * one thread.
 */
#include "mp4/encoder_filter.h"

#include <cstring>

#include "core/media_types.h"
#include "vkcamera/messages.h"

namespace {

// Null gives an empty text, and a text without a terminator is cut at 64 characters.
std::string_view TimeTextOf(const char* text) {
    return text ? std::string_view(text, strnlen(text, 64)) : std::string_view();
}

}  // namespace

CFilterMP4Encoder::CFilterMP4Encoder()
    : CBaseFilter(CLSID_FilterMP4Encoder), m_nElapsedMs(m_recorder.elapsedMs) {
    // Runs inside the write that causes the split, so the message is posted and the write does not
    // wait for the window.
    m_recorder.onSplit = [this](int32_t seconds) { Post(WM_PLAYER_SPLIT_RECORD, SPLIT_ENCODER, seconds); };
}

// The recorder does not close its writer when it is destroyed, so a file that was never stopped is
// finished here.
CFilterMP4Encoder::~CFilterMP4Encoder() { CloseFile(); }

void CFilterMP4Encoder::SetNotifyWindow(HWND window) {
    CAutoLock lock(FilterLock());
    m_hNotifyWnd = window;
    m_recorder.carriesSplit = window != nullptr;
}

bool CFilterMP4Encoder::EndAtNextKeyPicture() {
    CAutoLock lock(FilterLock());
    return m_recorder.EndAtNextStart();
}

std::vector<CarriedFrame> CFilterMP4Encoder::TakeCarried() {
    CAutoLock lock(FilterLock());
    return m_recorder.TakeCarried();
}

void CFilterMP4Encoder::WriteCarried(const std::vector<CarriedFrame>& frames) {
    // Held over the whole loop, so that no sample from a pin gets in between the carried frames.
    CAutoLock lock(FilterLock());
    for (const CarriedFrame& frame : frames) {
        const auto length = static_cast<int>(frame.data.size());
        if (frame.video) {
            WriteVideo(frame.data.data(), length, std::string_view(frame.timeText));
        } else {
            WriteAudio(frame.data.data(), length, std::string_view(frame.timeText));
        }
    }
}

void CFilterMP4Encoder::SetFileName(const wchar_t* path) {
    lstrcpynW(m_szFileName, path ? path : L"", static_cast<int>(kFileNameLength));
}

void CFilterMP4Encoder::SetVideoFormat(int width, int height, int codec) {
    m_recorder.SetVideoFormat(width, height, static_cast<VideoCodecType>(codec));
}

void CFilterMP4Encoder::SetAudioFormat(const AudioFormatInfo* format) {
    if (format) m_recorder.SetAudioFormat(*format);
}

void CFilterMP4Encoder::Post(UINT message, WPARAM first, LPARAM second) const {
    // Without a window a post would land in the calling thread's own queue.
    if (const HWND window = m_hNotifyWnd) PostMessageW(window, message, first, second);
}

int CFilterMP4Encoder::OpenFile() {
    // Whatever is open is finished first, and a temporary file that is left is removed.
    CloseFile();
    wchar_t folder[kFileNameLength] = {};
    GetTempPathW(static_cast<DWORD>(kFileNameLength), folder);
    // Creates the empty file, which keeps the name ours until the close deletes it.
    GetTempFileNameW(folder, L"VK_TMP", 0, m_szTempName);
    // Another codec, such as MJPEG, counts as success but leaves no writer: IsFileOpen stays false
    // and the writes are refused.
    if (!m_recorder.MakesFile()) return MP4_OPEN_OK;
    Mp4Handle* writer = mp4_create(m_szFileName, m_szTempName, m_recorder.Width(), m_recorder.Height(),
                                   m_recorder.WriterKind(), m_recorder.WriterAudioType());
    if (!writer) return MP4_OPEN_FAILED;
    // On failure the recorder still holds the writer: video is recorded until CloseFile.
    return m_recorder.Begin(writer) ? MP4_OPEN_OK : MP4_OPEN_FAILED;
}

int CFilterMP4Encoder::WriteVideo(const uint8_t* data, int length, std::string_view timeText) {
    return m_recorder.WriteVideo(data, length, timeText);
}

int CFilterMP4Encoder::WriteAudio(const uint8_t* data, int length, std::string_view timeText) {
    return m_recorder.WriteAudio(data, length, timeText);
}

int CFilterMP4Encoder::WriteVideo(const uint8_t* data, int length, const char* timeText) {
    return WriteVideo(data, length, TimeTextOf(timeText));
}

int CFilterMP4Encoder::WriteAudio(const uint8_t* data, int length, const char* timeText) {
    return WriteAudio(data, length, TimeTextOf(timeText));
}

int CFilterMP4Encoder::CloseFile() {
    const RecordClosed closed = m_recorder.Close();
    if (closed.hadWriter && !closed.decodable) {
        DeleteFileW(m_szFileName);
        if (m_bNotifyEmpty == 1) Post(WM_PLAYER_RECORD_STATE, RECORD_EMPTY_FILE, 0);
    }
    // Kept when nothing was open, because OpenFile calls this after SetFileName. A name set while
    // a file is still open is lost here, so close first, then name the next file.
    if (closed.hadWriter) m_szFileName[0] = 0;
    if (m_szTempName[0]) DeleteFileW(m_szTempName);
    // Makes a second close, such as the destructor's after Stop, delete nothing.
    m_szTempName[0] = 0;
    return 0;
}

int CFilterMP4Encoder::GetPinCount() {
    CAutoLock lock(FilterLock());
    return 2;
}

CBasePin* CFilterMP4Encoder::GetPin(int index) {
    CAutoLock lock(FilterLock());
    return index == 0 ? &m_videoPin : index == 1 ? static_cast<CBasePin*>(&m_audioPin) : nullptr;
}

STDMETHODIMP CFilterMP4Encoder::Stop() {
    CAutoLock lock(FilterLock());
    CloseFile();
    return CBaseFilter::Stop();
}

STDMETHODIMP CFilterMP4Encoder::Run(REFERENCE_TIME start) {
    CAutoLock lock(FilterLock());
    // Set again on each Run, also after a pause, so clearing it holds only until the next one.
    m_bNotifyEmpty = 1;
    // A pause in between keeps the file that is open.
    if (!m_recorder.IsOpen()) OpenFile();
    return CBaseFilter::Run(start);
}
