// A whole multipart session as the camera answers it: the login and its key exchange, the
// response to the request, then parts until the stream ends or breaks.
#include "stream/multipart/stream_session.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sinks.h"
#include "fuzz/fuzz_target.h"
#include "stream/scripted_connection.h"

namespace {

struct Host final : IStreamSessionHost {
    void OnVideoFrame(FrameSlot frame) override { FuzzFrameSink::Check(frame); }
    void OnAudioFrame(FrameSlot frame) override { FuzzFrameSink::Check(frame); }
    void OnAudioStreamType(TsStreamType) override {}
    void OnTimeBase(int64_t) override {}
    bool Stopping() const override { return false; }
    bool AwaitRoom() override { return true; }
    void Pause(uint32_t) override {}
    void OnSessionStarted(int32_t) override {}
    void OnFinished() override {}
    bool VideoQueueEmpty() override { return true; }
    void ReportStreamStatus(StreamStatus) override {}
};

}  // namespace

FUZZ_TARGET(stream_session) {
    FuzzInput input(bytes);
    StreamSessionSettings settings{.kind = input.Byte() & 1 ? SESSION_PLAYBACK : SESSION_PREVIEW,
                                   .login = {.head = {.host = "10.0.0.5", .port = 80},
                                             .credentials = {"admin", "secret"},
                                             .originalPwd = "secret"},
                                   .requestPart = "request"};
    ScriptedConnection connection({std::string(AsText(input.Rest()))});
    MediaKeyState key;
    Host host;
    RunStreamSession(connection, settings, key, host);
}
