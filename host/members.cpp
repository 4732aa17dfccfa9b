// Calls a scriptable member from the words of one line, as a page's script would.
#include "members.h"

#include <oleauto.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <tuple>

#include "json_text.h"

namespace {

struct Words {
    std::vector<std::string_view> words;
    size_t next = 1;  // the member's name comes first

    bool Take(std::string_view& word) {
        if (next >= words.size()) return false;
        word = words[next++];
        return true;
    }
};

template <class Number>
bool TakeNumber(Words& words, Number& value) {
    std::string_view word;
    if (!words.Take(word)) return false;
    if constexpr (std::is_floating_point_v<Number>) {
        const std::string text(word);
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return end == text.c_str() + text.size() && !text.empty();
    } else {
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return error == std::errc() && end == word.data() + word.size();
    }
}

// One parameter of a member: how it is read from the line, passed, and printed when it is an out.
template <class T>
struct Parameter;

template <class T>
requires std::is_arithmetic_v<T>
struct Parameter<T> {
    T value{};
    bool Take(Words& words, const CallStyle&) { return TakeNumber(words, value); }
    T Pass() { return value; }
    void Print(std::string&, const CallStyle&) const {}
};

template <>
struct Parameter<const wchar_t*> {
    std::optional<std::wstring> text;
    bool Take(Words& words, const CallStyle&) {
        std::string_view word;
        if (!words.Take(word)) return false;
        if (word == "null") return true;
        text = ParseJsonString(word);
        return text.has_value();
    }
    const wchar_t* Pass() { return text ? text->c_str() : nullptr; }
    void Print(std::string&, const CallStyle&) const {}
};

template <class T>
requires std::is_arithmetic_v<T>
struct Parameter<T*> {
    T value{};
    bool Take(Words&, const CallStyle&) { return true; }
    T* Pass() { return &value; }
    void Print(std::string& line, const CallStyle&) const { line += " " + std::to_string(value); }
};

// A text out-parameter. A host of BROWSER_TYPE_IE gets a BSTR, the other kind a pointer to the
// player's text, or the text itself in its buffer of 256 characters for the storage paths.
template <>
struct Parameter<wchar_t**> {
    union {
        wchar_t* pointer;
        wchar_t buffer[256];
    } out{};
    const CallStyle* style = nullptr;

    bool Take(Words&, const CallStyle& callStyle) {
        style = &callStyle;
        return true;
    }
    wchar_t** Pass() { return &out.pointer; }
    void Print(std::string& line, const CallStyle&) const {
        if (style->browser == BROWSER_TYPE_OTHER && style->textInBuffer) {
            line +=
                " " + ToJsonString(std::wstring_view(out.buffer, wcsnlen(out.buffer, std::size(out.buffer))));
        } else {
            line += out.pointer ? " " + ToJsonString(out.pointer) : " null";
        }
    }
    ~Parameter() {
        if (style && style->browser == BROWSER_TYPE_IE) SysFreeString(out.pointer);
    }
};

template <class... Arguments>
Member Bind(const char* name, long (CVKCameraBase::*member)(Arguments...), bool textInBuffer = false) {
    return {name,
            [=](CVKCameraBase& player, const std::vector<std::string_view>& line,
                CallStyle style) -> std::optional<std::string> {
                style.textInBuffer = textInBuffer;
                Words words{line};
                std::tuple<Parameter<Arguments>...> parameters;
                const bool taken =
                    std::apply([&](auto&... each) { return (each.Take(words, style) && ...); }, parameters);
                if (!taken || words.next != line.size()) return std::nullopt;
                const long result =
                    std::apply([&](auto&... each) { return (player.*member)(each.Pass()...); }, parameters);
                std::string outs = " " + std::to_string(result);
                std::apply([&](const auto&... each) { (each.Print(outs, style), ...); }, parameters);
                return outs;
            }};
}

// The corners or ends of a shape: the count is given, and that many numbers come back.
Member Bind(const char* name, long (CVKCameraBase::*member)(long, int*, unsigned)) {
    return {name,
            [=](CVKCameraBase& player, const std::vector<std::string_view>& line,
                CallStyle) -> std::optional<std::string> {
                Words words{line};
                long index = 0;
                unsigned count = 0;
                if (!TakeNumber(words, index) || !TakeNumber(words, count) || words.next != line.size()) {
                    return std::nullopt;
                }
                std::array<int, 8> points{};
                if (count > points.size()) return std::nullopt;
                const long result = (player.*member)(index, points.data(), count);
                std::string outs = " " + std::to_string(result) + " [";
                for (unsigned i = 0; i < count; ++i) outs += (i ? "," : "") + std::to_string(points[i]);
                return outs + "]";
            }};
}

#define MEMBER(name) Bind(#name, &CVKCameraBase::name)
#define PATH_MEMBER(name) Bind(#name, &CVKCameraBase::name, true)

}  // namespace

const std::vector<Member>& Members() {
    // In the order of the virtual table. The storage paths come back in the caller's buffer.
    static const std::vector<Member> members = {
        MEMBER(Record),
        MEMBER(PlayVideo),
        MEMBER(StopVideo),
        MEMBER(PlayAudio),
        MEMBER(StopAudio),
        MEMBER(StopRecord),
        MEMBER(RecordStop),
        MEMBER(SnapShot),
        MEMBER(ShowOSD),
        MEMBER(UpdateOSD),
        MEMBER(UpdateOSDTime),
        MEMBER(ShowTime),
        MEMBER(SetAudioVolume),
        MEMBER(MotionDetection),
        MEMBER(SetDisplayResolution),
        MEMBER(GetMotionArea),
        MEMBER(InitCloudConnect),
        MEMBER(SetVideoZoom),
        MEMBER(SetFluncy),
        MEMBER(SetFullScreen),
        MEMBER(SetCloudAccountInfo),
        MEMBER(SetCloudConnectInfo),
        MEMBER(DeviceControl),
        MEMBER(GetMotionDetectionRegionOn),
        MEMBER(SetMotionDetectionRegionnew),
        MEMBER(SetMDAreaIsEnablenew),
        MEMBER(MotionAreaCleanAll),
        MEMBER(GetMotionDetectionRegionOnnew),
        MEMBER(ChangeStreamResolution),
        MEMBER(ChangeConnectionType),
        MEMBER(setPlayVideoChannel),
        MEMBER(StartSpeaker),
        MEMBER(StopSpeaker),
        MEMBER(SetVolume),
        MEMBER(addROIRect),
        MEMBER(delROIArr),
        MEMBER(addRegionCoverRect),
        MEMBER(delRegionCoverArr),
        PATH_MEMBER(setStoragePath),
        MEMBER(openStoragePath),
        MEMBER(openFileStoragePath),
        PATH_MEMBER(getFileStoragePath),
        MEMBER(addMDOccludeRect),
        MEMBER(delMDOccludeRect),
        MEMBER(addMDRect),
        MEMBER(delMDRect),
        MEMBER(GetCameraTime),
        MEMBER(get_bIEProtectedMode),
        MEMBER(getUTCTime),
        MEMBER(saveStoragePath),
        MEMBER(getRegionInvasionPos),
        MEMBER(delRegionInvasionArr),
        MEMBER(getBorderDetectionPos),
        MEMBER(delBorderDetectionArr),
        MEMBER(addRegionInvasion),
        MEMBER(ChangeDetectDirect),
        MEMBER(addBorderDetection),
        MEMBER(getOSDTitlePos),
        MEMBER(getOSDTimePos),
        MEMBER(getROIRectPos),
        MEMBER(getRegionCoverPos),
        MEMBER(getMDOccludePos),
        MEMBER(getMDPos),
        MEMBER(setPlaybackScale),
        MEMBER(downloadVideo),
        MEMBER(downloadPicture),
        MEMBER(setOSDStatus),
        MEMBER(setIllegalStatus),
        MEMBER(setHighlightRect),
        MEMBER(SelectAppropriatePort),
        MEMBER(startPTZRegionCoverEdit),
        MEMBER(endPTZRegionCoverEdit),
        MEMBER(addACRect),
        MEMBER(delACRect),
        MEMBER(getACPos),
        MEMBER(setACReso),
        MEMBER(addWBRect),
        MEMBER(delWBRect),
        MEMBER(getWBPos),
        MEMBER(setWBReso),
        MEMBER(sendAudioData),
        MEMBER(get_username),
        MEMBER(put_username),
        MEMBER(get_ip),
        MEMBER(put_ip),
        MEMBER(put_staticIp),
        MEMBER(put_pppoeIp),
        MEMBER(get_port),
        MEMBER(put_port),
        MEMBER(put_vhttpdInnerPort),
        MEMBER(put_vhttpdExtPort),
        MEMBER(get_password),
        MEMBER(put_password),
        MEMBER(get_md5password),
        MEMBER(put_md5password),
        MEMBER(get_width),
        MEMBER(put_width),
        MEMBER(get_height),
        MEMBER(put_height),
        MEMBER(get_frameRate),
        MEMBER(put_frameRate),
        MEMBER(get_isVideoPlaying),
        MEMBER(put_isVideoPlaying),
        MEMBER(get_isAudioPlaying),
        MEMBER(put_isAudioPlaying),
        MEMBER(put_useragent),
        MEMBER(get_cloud),
        MEMBER(put_cloud),
        MEMBER(get_bShowWeek),
        MEMBER(put_bShowWeek),
        MEMBER(get_cldusr),
        MEMBER(put_cldusr),
        MEMBER(get_cldtoken),
        MEMBER(put_cldtoken),
        MEMBER(get_cldmac),
        MEMBER(put_cldmac),
        MEMBER(get_cldip),
        MEMBER(put_cldip),
        MEMBER(get_clddns),
        MEMBER(put_clddns),
        MEMBER(get_cldtime),
        MEMBER(put_cldtime),
        MEMBER(get_resolution),
        MEMBER(put_resolution),
        MEMBER(get_iepluginversion),
        MEMBER(put_iepluginversion),
        MEMBER(get_ostype),
        MEMBER(put_ostype),
        MEMBER(get_devname),
        MEMBER(put_devname),
        MEMBER(get_streamresolution),
        MEMBER(put_streamresolution),
        MEMBER(put_connectiontype),
        MEMBER(get_connectiontype),
        MEMBER(get_timeout),
        MEMBER(put_timeout),
        MEMBER(get_spkport),
        MEMBER(put_spkport),
        MEMBER(get_streamtype),
        MEMBER(put_streamtype),
        MEMBER(get_audiostreamtype),
        MEMBER(put_audiostreamtype),
        MEMBER(get_videostreamtype),
        MEMBER(put_videostreamtype),
        MEMBER(get_speakstreamtype),
        MEMBER(put_speakstreamtype),
        MEMBER(get_authtype),
        MEMBER(put_authtype),
        MEMBER(put_OSDTitleStr),
        MEMBER(get_bROIOn),
        MEMBER(put_bROIOn),
        MEMBER(get_OSDArrLen),
        MEMBER(get_ROIArrLen),
        MEMBER(get_bRegionCoverOn),
        MEMBER(put_bRegionCoverOn),
        MEMBER(get_RegionCoverArrLen),
        MEMBER(get_bDigitalZoomOn),
        MEMBER(put_bDigitalZoomOn),
        PATH_MEMBER(get_storageDir),
        MEMBER(get_MDOccludeOn),
        MEMBER(put_MDOccludeOn),
        MEMBER(get_MDArrLen),
        MEMBER(get_vWidth),
        MEMBER(get_vHeight),
        MEMBER(get_pluginVersion),
        MEMBER(put_originalPwd),
        MEMBER(put_bMultipartPreview),
        MEMBER(get_RegionInvasion),
        MEMBER(put_RegionInvasion),
        MEMBER(get_RegionInvasionArrLen),
        MEMBER(get_BorderDetection),
        MEMBER(put_BorderDetection),
        MEMBER(get_BorderDetectionArrLen),
        MEMBER(get_rtspServerPort),
        MEMBER(put_rtspServerPort),
        MEMBER(put_rtspInnerPort),
        MEMBER(put_rtspExtPort),
        MEMBER(put_MotionDetecArrLen),
        MEMBER(get_b3DPositionOn),
        MEMBER(put_b3DPositionOn),
        MEMBER(get_bRegionFocusOn),
        MEMBER(put_bRegionFocusOn),
        MEMBER(get_bRegionExposeOn),
        MEMBER(put_bRegionExposeOn),
        MEMBER(setPlaybackChn),
        MEMBER(get_clientId),
        MEMBER(put_clientId),
        MEMBER(get_playbackType),
        MEMBER(put_playbackType),
        MEMBER(get_startTime),
        MEMBER(put_startTime),
        MEMBER(setPlaybackSeekScale),
        MEMBER(playback),
        MEMBER(put_playbackScale),
        MEMBER(pausePlayback),
        MEMBER(get_playMode),
        MEMBER(put_playMode),
        MEMBER(stopPlayback),
        MEMBER(speedPlaybackByDevice),
        MEMBER(put_OverLineDetectionOn),
        MEMBER(get_OverLineDetectionArrLen),
        MEMBER(getOverLineDetectionPos),
        MEMBER(delOverLineDetectionArr),
        MEMBER(addOverLineDetection),
        MEMBER(PlaySingleFrame),
        MEMBER(stopDownloading),
        MEMBER(setGrids),
        MEMBER(setOSDSpacing),
        MEMBER(get_bRegionCoverPTZOn),
        MEMBER(put_bRegionCoverPTZOn),
        MEMBER(get_RegionCoverPTZLimit),
        MEMBER(put_RegionCoverPTZLimit),
        MEMBER(get_curPTZRegionCoverCnt),
        MEMBER(put_bIsAutoVbr),
        MEMBER(put_areaCompensation),
        MEMBER(put_whiteBalance),
        MEMBER(get_speakerSampleRate),
        MEMBER(put_speakerSampleRate),
    };
    return members;
}
