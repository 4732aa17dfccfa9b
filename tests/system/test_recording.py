"""Local recording through the DLL: the live stream into an MP4 file that FFmpeg decodes."""

import json
import subprocess

import pytest

from camera import clips, tones

from . import BUILD, ROOT
from .media import assert_decodes, beep_lags, is_unbroken, picture_numbers, probe
from .sound import Sound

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


# Key pictures that outgrow one PES packet come in two from the stream's third second on: the
# camera changes its packing when the player has long seen whole pictures.
CUT_KEYS = dict(cut_from=2 * clips.RATE, cut_keys_only=True)


@pytest.mark.parametrize("multipart", [0, 1], ids=["older-stream", "multipart"])
@pytest.mark.parametrize("cut", ["timed", "untimed"])
def test_pictures_cut_in_several_pes_packets_are_recorded_whole(desktop, host, start_camera, multipart, cut):
    camera = start_camera(cut_pictures=cut, **CUT_KEYS)
    host.play(camera, bMultipartPreview=multipart)
    seen = desktop.wait_for_motion()
    assert seen == sorted(seen)
    assert host.Record().out == 1
    wait_until(lambda: host.GetCameraTime().out >= 5, what="five seconds of recording")
    assert host.StopRecord().result == 0
    host.wait_message("RECORD_STATE", wparam=0)
    assert host.wparams("SPLIT_RECORD") == [], "one file"
    path = desktop.native_path(host.getFileStoragePath(RECORD_FILE).out)
    assert_decodes(path)
    numbers = picture_numbers(path, "h264-360p")
    assert len(numbers) >= 4 * clips.RATE and is_unbroken(numbers, "h264-360p"), numbers
    assert max(numbers) >= 3 * clips.RATE, "the recording holds key pictures that came cut"


def test_a_recording_needs_a_picture(host):
    assert host.Record().outs == [0]


def stop_and_read(desktop, host, *paths):
    """Stops the recording; its files, each of which decodes, and the camera's pictures in each."""
    host.StopRecord()
    host.wait_message("RECORD_STATE", wparam=0)
    files = [desktop.native_path(path) for path in paths]
    for path in files:
        assert_decodes(path)
    return files, [picture_numbers(path, "h264-360p") for path in files]


@pytest.mark.parametrize("seconds", [-20, 10], ids=["back", "forward"])
def test_a_jump_in_the_stream_time_splits_the_recording_and_keeps_every_picture(desktop, host, start_camera,
                                                                              seconds):
    camera = start_camera(pts_jump=(100, seconds), audio="alaw")  # at the key picture four seconds in
    host.play(camera)
    desktop.wait_for_motion()
    host.wait_message("AUDIO_READY")
    assert host.Record().out == 1
    first = host.getFileStoragePath(RECORD_FILE).out
    split = host.wait_message("SPLIT_RECORD", wparam=1)
    assert split.lparam >= 1, "the seconds of the closed file"
    wait_until(lambda: host.getFileStoragePath(RECORD_FILE).out != first, what="the next file")
    second = host.getFileStoragePath(RECORD_FILE).out
    wait_until(lambda: host.GetCameraTime().out >= split.lparam + 2, what="the next file's seconds")
    files, (before, after) = stop_and_read(desktop, host, first, second)
    # The picture that showed the jump begins the second file: none is lost between the two.
    assert after[0] == 100 and before[-1] == 99, (before[-3:], after[:3])
    assert is_unbroken(before + after, "h264-360p"), before + after
    # And the sound goes with its pictures: none of it lies where the other file's time would put it.
    for path in files:
        durations = {stream["codec_type"]: float(stream["duration"]) for stream in probe(path)["streams"]}
        assert durations["audio"] == pytest.approx(durations["video"], abs=0.5), durations


WM_PLAYER_SPLIT_RECORD, SPLIT_HOURLY = 0x416, 0


def post_to_player(desktop, message, wparam=0, lparam=0):
    """As the player's own timers post, from outside the host."""
    command = [ROOT / "scripts" / "wine", BUILD / "post_message.exe", hex(message), str(wparam), str(lparam)]
    assert subprocess.run(command, env=desktop.environment, capture_output=True).returncode == 0


def test_the_hour_ends_its_file_at_the_next_key_picture_which_begins_the_next(desktop, host, start_camera):
    camera = start_camera(audio="alaw")
    host.play(camera)
    desktop.wait_for_motion()
    host.wait_message("AUDIO_READY")
    assert host.Record().out == 1
    first = host.getFileStoragePath(RECORD_FILE).out
    wait_until(lambda: host.GetCameraTime().out >= 2, what="two seconds of recording")
    since = host.mark()
    post_to_player(desktop, WM_PLAYER_SPLIT_RECORD, SPLIT_HOURLY)  # the split timer's hour is up
    wait_until(lambda: host.getFileStoragePath(RECORD_FILE).out != first, what="the next file")
    second = host.getFileStoragePath(RECORD_FILE).out
    (stream,) = camera.accepted("stream")
    sent = len(stream.pictures)
    wait_until(lambda: len(stream.pictures) >= sent + 3 * clips.RATE, what="three seconds more")
    _, (before, after) = stop_and_read(desktop, host, first, second)
    assert after[0] % clips.RATE == 0, "the next file begins with the key picture"
    assert is_unbroken(before + after, "h264-360p"), (before[-3:], after[:3])
    # The encoder asked for the split there, with the seconds of its file.
    (split,) = [message for message in host.messages[since:] if message.name == "SPLIT_RECORD" and message.wparam]
    assert split.wparam == 1 and split.lparam >= 2


def test_a_new_picture_size_while_recording_starts_the_next_file(desktop, host, start_camera):
    camera = start_camera(clip="h264-240p")
    host.play(camera)
    desktop.wait_for_motion()
    assert host.Record().out == 1
    first = host.getFileStoragePath(RECORD_FILE).out
    wait_until(lambda: host.GetCameraTime().out >= 2, what="two seconds of recording")
    camera.options.clip = "h264-360p"
    host.wait_message("SPLIT_RECORD", wparam=2)
    wait_until(lambda: host.getFileStoragePath(RECORD_FILE).out != first, what="the next file")
    wait_until(lambda: host.get_vWidth().out == 640, what="the new size")
    wait_until(lambda: host.GetCameraTime().out >= 4, what="seconds in the next file")
    second = host.getFileStoragePath(RECORD_FILE).out
    host.StopRecord()
    assert streams_of(desktop.native_path(first))["h264"]["width"] == 320
    assert streams_of(desktop.native_path(second))["h264"]["width"] == 640


def frame_hashes(path, codec=None):
    """The decoded pictures' hashes, in order; of an elementary stream when its codec is given."""
    source = ["-f", codec, "-i", path] if codec else ["-i", path]
    output = subprocess.check_output(["ffmpeg", "-v", "error", *source, "-map", "0:v", "-f", "framemd5", "-"],
                                     text=True)
    return [line.rsplit(",", 1)[1].strip() for line in output.splitlines() if not line.startswith("#")]


def record_for(host, seconds):
    assert host.Record().out == 1
    wait_until(lambda: host.GetCameraTime().out >= seconds, what=f"{seconds} seconds of recording")
    host.StopRecord()
    return host.getFileStoragePath(RECORD_FILE).out


@pytest.mark.parametrize("clip", ["h264-360p-slices", "h265-360p"])
def test_a_recording_holds_exactly_the_cameras_pictures_from_a_key_picture_on(desktop, host, start_camera, clip):
    camera = start_camera(clip=clip)
    host.play(camera)
    desktop.wait_for_motion()
    recorded = frame_hashes(desktop.native_path(record_for(host, 3)))
    made = clips.load(clip)
    sent = frame_hashes(made.path, {"h264": "h264", "hevc": "hevc"}[made.codec])
    first = sent.index(recorded[0])
    assert first % 25 == 0, "a recording begins at a key picture"
    assert recorded == [sent[(first + i) % len(sent)] for i in range(len(recorded))]
    assert len(recorded) >= 2 * 25


def record_sound(desktop, host, start_camera, recipe, seconds=3, **options):
    """Some seconds of a camera that sends the tone of that recipe; the file's path."""
    host.play(start_camera(audio=recipe, **options))
    desktop.wait_for_motion()
    host.wait_message("AUDIO_READY")
    return desktop.native_path(record_for(host, seconds))


@pytest.mark.parametrize("recipe", sorted(tones.RECIPES))
def test_the_sound_of_every_codec_is_in_the_recording(desktop, host, start_camera, recipe):
    path = record_sound(desktop, host, start_camera, recipe)
    pcm = subprocess.check_output(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-ac", "1", "-ar", "48000",
                                   "-f", "s16le", "-"])
    sound = Sound.from_pcm(pcm, 48000)
    assert sound.seconds > 2
    assert sound.has_pitch(tones.RECIPES[recipe].pitch)


@pytest.mark.parametrize("recipe", ["alaw", "wave-g726"])
def test_transcoded_sound_begins_on_the_first_picture(desktop, host, start_camera, recipe):
    shown = probe(record_sound(desktop, host, start_camera, recipe), "stream=codec_type,start_time,sample_rate")
    streams = {stream["codec_type"]: stream for stream in shown["streams"]}
    assert float(streams["video"]["start_time"]) == 0, "no empty edit holds the pictures back"
    # Neither the encoder's own delay nor sound from before the first picture comes ahead of the
    # pictures: the sound begins where the camera put its first chunk that the recording kept, on
    # the first picture or a little after it.
    chunk_seconds = tones.RECIPES[recipe].frame_samples / tones.RECIPES[recipe].rate
    assert 0 <= float(streams["audio"]["start_time"]) < 2 * chunk_seconds


@pytest.mark.parametrize("recipe", sorted(tones.RECIPES))
def test_the_sound_keeps_in_step_with_its_pictures(desktop, host, start_camera, recipe):
    """The camera beeps from the picture that begins each second: within 40 ms of it in the recording,
    transcoded or passed through."""
    path = record_sound(desktop, host, start_camera, recipe, seconds=4, beeps=True)
    lags = beep_lags(path)
    assert len(lags) >= 2, lags
    assert all(abs(lag) <= 0.04 for lag in lags), lags


def test_recordings_one_after_another_leave_no_handle_behind(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion()

    def record_once():
        since = host.mark()
        assert host.Record().out == 1
        wait_until(lambda: host.GetCameraTime().out >= 1, what="a second of recording")
        assert host.StopRecord().result == 0
        host.wait_message("RECORD_STATE", wparam=0, since=since)

    record_once()  # the first builds what later files reuse
    handles = host.stats().outs[1]
    for _ in range(4):
        record_once()
    assert host.stats().outs[1] <= handles + 1
