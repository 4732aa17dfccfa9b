// The sink that writes the camera's elementary streams into one MP4 file. In the record graph it
// is fed through its two pins and opens the file on Run, closes it on Stop; the download drives
// the same operations itself, on one thread, without a graph.
#pragma once

#include <atomic>
#include <string_view>

#include "core/audio_headers.h"
#include "mp4/mp4_input_pin.h"
#include "mp4/mp4_recorder.h"

enum Mp4OpenResult : int32_t { MP4_OPEN_OK = 0, MP4_OPEN_FAILED = 1 };

class CFilterMP4Encoder final : public CBaseFilter {
public:
    static constexpr size_t kFileNameLength = 256;

    CFilterMP4Encoder();
    ~CFilterMP4Encoder() override;

    void SetFileName(const wchar_t* path);
    void SetVideoFormat(int width, int height, int codec);
    // Null changes nothing.
    void SetAudioFormat(const AudioFormatInfo* format);
    // With a window the player takes the splits, and the frames from a split on wait for its next
    // file; without one (the download) the file goes on.
    void SetNotifyWindow(HWND window);

    // MP4_OPEN_FAILED when no file could be made, or its audio cannot be converted; every write is
    // refused without a file.
    int OpenFile();
    // RecordWriteResult, or the writer's result. The time text is decimal milliseconds.
    int WriteVideo(const uint8_t* data, int length, const char* timeText);
    int WriteAudio(const uint8_t* data, int length, const char* timeText);
    int WriteVideo(const uint8_t* data, int length, std::string_view timeText);
    int WriteAudio(const uint8_t* data, int length, std::string_view timeText);
    // Deletes a file that cannot be decoded and, when m_bNotifyEmpty is set, tells the window.
    int CloseFile();

    // Whether a file is open for the writes: the record graph runs without one when it failed.
    bool IsFileOpen() const { return m_recorder.IsOpen(); }

    // The file goes on to the next key picture, and asks for the split there; false when no key
    // picture would end it, and the caller splits at once.
    bool EndAtNextKeyPicture();
    // The frames that came from the split on, for the next file's encoder.
    std::vector<CarriedFrame> TakeCarried();
    // Writes them, in the order they came, before any frame of the pins.
    void WriteCarried(const std::vector<CarriedFrame>& frames);

    CMP4InputPin& VideoPin() { return m_videoPin; }
    CMP4InputPin& AudioPin() { return m_audioPin; }

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;

    // Cleared by the player when it stops the recording itself and needs no word of an empty file.
    std::atomic<int32_t> m_bNotifyEmpty = 1;
    // Milliseconds recorded in the current file; the player reads and clears it.
    std::atomic<int32_t>& m_nElapsedMs;

private:
    void Post(UINT message, WPARAM first, LPARAM second) const;

    Mp4Recorder m_recorder;
    wchar_t m_szFileName[kFileNameLength] = {};
    wchar_t m_szTempName[MAX_PATH] = {};
    std::atomic<HWND> m_hNotifyWnd = nullptr;
    CMP4InputPin m_videoPin{*this, L"VideoInput"};
    CMP4InputPin m_audioPin{*this, L"AudioInput"};
};
