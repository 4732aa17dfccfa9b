/*
 * Routes calls on a handle to the Motion-JPEG writer or to the H.264/H.265 writer, by the kind
 * fixed at creation. The handle holds just one of the two contexts, and mp4_close gives that
 * context to its own close and frees the handle. Start codes are checked and removed here, because
 * the NAL writer takes bare units. Where the writers are called, exceptions are caught and become
 * null or MP4_FAILED, so callers only test the result.
 */
#include "mp4/writer/mp4_front.h"

#include <ctime>

#include "core/nal.h"
#include "mp4/writer/mjpeg_writer.h"

namespace {

// MP4 counts time from 1904: 66 years with 17 leap days are 24,107 days of 86,400 seconds.
constexpr uint32_t kSecondsFrom1904To1970 = 2'082'844'800;

// Needs at least one byte after the code, so a bare 00 00 01 gives 0, which the callers refuse.
size_t StartCodeLength(ByteSpan bytes) {
    if (bytes.size() > 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1) return 4;
    if (bytes.size() > 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1) return 3;
    return 0;
}

// No NAL unit ends in a zero byte: such bytes begin the next start code.
ByteSpan TrimTrailingZeros(ByteSpan unit) {
    while (!unit.empty() && unit.back() == 0) unit = unit.first(unit.size() - 1);
    return unit;
}

bool ValidKind(int kind) { return kind == MP4_KIND_MJPEG || kind == MP4_KIND_H264 || kind == MP4_KIND_H265; }

}  // namespace

Mp4Handle* mp4_create_on(std::unique_ptr<Mp4Output> file, std::unique_ptr<Mp4Output> audio, int width,
                         int height, int kind, int audioType) noexcept try {
    auto handle = std::make_unique<Mp4Handle>();
    handle->kind = kind;
    if (kind == MP4_KIND_MJPEG) {
        handle->mjpeg = mp4_mjpeg_create(std::move(file), std::move(audio), width, height, audioType);
        if (!handle->mjpeg) return nullptr;
    } else if (kind == MP4_KIND_H264 || kind == MP4_KIND_H265) {
        const auto creationTime = static_cast<uint32_t>(std::time(nullptr)) + kSecondsFrom1904To1970;
        handle->writer = mp4_writer_create(std::move(file), std::move(audio), width, height,
                                           static_cast<VideoCodecType>(kind), audioType, creationTime);
        if (!handle->writer) return nullptr;
    } else {
        return nullptr;
    }
    return handle.release();
} catch (...) {
    return nullptr;
}

Mp4Handle* mp4_create(const wchar_t* path, const wchar_t* tempPath, int width, int height, int kind,
                      int audioType) noexcept try {
    // The arguments are checked before a file is opened, since opening for writing empties a file
    // that already exists.
    if (!path || !tempPath || !ValidKind(kind) || width <= 0 || height <= 0) return nullptr;
    if (audioType < MP4_AUDIO_PCM8 || audioType > (kind == MP4_KIND_MJPEG ? MP4_AUDIO_PCM16 : MP4_AUDIO_AAC))
        return nullptr;
    auto file = OpenMp4File(path, false);
    auto audio = file ? OpenMp4File(tempPath, true) : nullptr;
    if (!audio) return nullptr;
    return mp4_create_on(std::move(file), std::move(audio), width, height, kind, audioType);
} catch (...) {
    return nullptr;
}

int mp4_write_video(const uint8_t* nal, int length, int timeMs, Mp4Handle* handle) noexcept try {
    if (!handle || !nal || length <= 0) return MP4_FAILED;
    if (handle->kind == MP4_KIND_MJPEG) return mp4_mjpeg_write_picture(handle->mjpeg, nal, length, timeMs);
    const ByteSpan bytes(nal, static_cast<size_t>(length));
    const size_t startCode = StartCodeLength(bytes);
    if (startCode == 0 || timeMs < 0) return MP4_FAILED;
    const ByteSpan unit = TrimTrailingZeros(bytes.subspan(startCode));
    // A unit of zeros alone is empty after the trim: 00 00 01 00 00 fails, while 00 00 00 01 67 42
    // 00 passes on 67 42.
    if (unit.empty()) return MP4_FAILED;
    return mp4_writer_put_nal(handle->writer, unit, timeMs);
} catch (...) {
    return MP4_FAILED;
}

int mp4_write_nalus(const uint8_t* data, int length, int timeMs, Mp4Handle* handle) noexcept try {
    if (!handle || !data || length <= 0 || timeMs < 0) return MP4_FAILED;
    if (handle->kind == MP4_KIND_MJPEG) return mp4_mjpeg_write_picture(handle->mjpeg, data, length, timeMs);
    ByteSpan bytes(data, static_cast<size_t>(length));
    if (StartCodeLength(bytes) == 0) return MP4_FAILED;
    // The shared time keeps the slices of one picture in one sample. The first unit that fails
    // ends the loop, and the units before it stay written.
    for (ByteSpan unit; !(unit = TakeNalUnit(bytes)).empty();) {
        if (mp4_writer_put_nal(handle->writer, unit, timeMs) != MP4_OK) return MP4_FAILED;
    }
    return MP4_OK;
} catch (...) {
    return MP4_FAILED;
}

int mp4_write_audio(const uint8_t* data, int length, int timeMs, Mp4Handle* handle) noexcept try {
    if (!handle) return MP4_FAILED;
    if (handle->kind == MP4_KIND_MJPEG) return mp4_mjpeg_write_audio(handle->mjpeg, data, length);
    return mp4_write_pcm_h264(data, length, timeMs, handle->writer);
} catch (...) {
    return MP4_FAILED;
}

int mp4_set_audio_priming(Mp4Handle* handle, int samples) noexcept {
    if (!handle || !handle->writer || samples < 0) return MP4_FAILED;
    handle->writer->aacPriming = static_cast<uint32_t>(samples);
    return MP4_OK;
}

int mp4_close(Mp4Handle* handle) noexcept {
    if (!handle) return MP4_FAILED;
    // Frees the handle on every path out from here, so the pointer is dead after the call even
    // when MP4_FAILED comes back.
    const std::unique_ptr<Mp4Handle> owner(handle);
    try {
        if (handle->kind == MP4_KIND_MJPEG) return mp4_mjpeg_close(handle->mjpeg);
        return mp4_writer_close(handle->writer);
    } catch (...) {
        return MP4_FAILED;
    }
}

bool mp4_has_parameter_sets(const Mp4Handle* handle) noexcept {
    // The sets are those that mp4_writer_put_nal stored, so ask before the close; kind 1 has no
    // writer and gives false.
    return handle && handle->writer && !handle->writer->sets.sps.empty() && !handle->writer->sets.pps.empty();
}
