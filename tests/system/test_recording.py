"""Local recording through the DLL: the live stream into an MP4 file that FFmpeg decodes."""

import json
import subprocess

import pytest

from camera import clips

from .waiting import wait_until

RECORD_FILE = 2


def streams_of(path):
    output = subprocess.check_output(
        ["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height,nb_frames", "-of", "json", path])
    return {stream["codec_name"]: stream for stream in json.loads(output)["streams"]}


@pytest.mark.parametrize("clip, audio", [("h264-360p", "alaw"), ("h265-360p", "aac"), ("h264-360p", None)])
def test_a_recording_decodes_to_the_pictures_and_the_sound(desktop, host, start_camera, clip, audio):
    camera = start_camera(clip=clip, audio=audio)
    host.play(camera)
    desktop.wait_for_motion()
    if audio:
        host.wait_message("AUDIO_READY")
    assert host.Record().out == 1
    wait_until(lambda: host.GetCameraTime().out >= 3, what="three seconds of recording")
    assert host.StopRecord().result == 0
    host.wait_message("RECORD_STATE", wparam=0)

    path = desktop.native_path(host.getFileStoragePath(RECORD_FILE).out)
    assert path.suffix == ".mp4" and path.parent.name == "videofiles"
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"], capture_output=True,
                             text=True)
    assert decoded.returncode == 0 and decoded.stderr == ""
    streams = streams_of(path)
    video = streams[{"h264": "h264", "hevc": "hevc"}[clips.RECIPES[clip].codec]]
    assert (video["width"], video["height"]) == clips.RECIPES[clip].size
    assert int(video["nb_frames"]) >= 2 * 25
    assert ("aac" in streams) == bool(audio)


def test_a_recording_needs_a_picture(host):
    assert host.Record().outs == [0]
