"""Downloads of the camera's stored recordings and pictures through the DLL, into files that FFmpeg judges."""

import shutil
import time

import pytest

from camera import clips

from .media import assert_decodes, picture_numbers, probe
from .waiting import wait_until

DOWNLOAD_FILE = 1
DONE, FAILED = 100, -1


def verdicts(host, since=0):
    return [value for value in host.wparams("DOWNLOAD_PROGRESS", since) if value in (DONE, FAILED)]


def await_verdict(host, since=0):
    """The download's one verdict, after every progress message before it."""
    wait_until(lambda: verdicts(host, since), what="the download's verdict")
    progress = host.wparams("DOWNLOAD_PROGRESS", since)
    assert progress[-1] in (DONE, FAILED) and verdicts(host, since) == progress[-1:], progress
    assert progress[:-1] == sorted(progress[:-1]) and all(0 < value < 100 for value in progress[:-1]), progress
    return progress


def download_recording(host, camera, seconds, file_id="rec-1"):
    start = camera.options.recording_start
    size = len(camera.recording(start, start + seconds))
    since = host.mark()
    assert host.downloadVideo(start, start + seconds, file_id, size, 0, 0).result == 0
    return since


def downloaded(desktop, host):
    return desktop.native_path(host.getFileStoragePath(DOWNLOAD_FILE).out)


@pytest.mark.parametrize(
    "options",
    [
        dict(clip="h264-360p", audio="alaw"),
        dict(clip="h264-360p-delimiter"),
        dict(clip="h265-360p", audio="aac"),
        dict(clip="h264-360p", frames_per_part=60),  # more than a queue holds
        dict(clip="h264-360p", pts_jump=(40, 30)),
        dict(clip="h264-360p", pts_jump=(50, -20)),  # at a key picture, as after an encoder restart
        dict(clip="h264-360p", key_user="admin"),
        dict(clip="h264-360p", session_id=None),
        dict(clip="h264-360p", cut_pictures="untimed"),
        dict(clip="h264-360p", cut_pictures="timed", cut_from=2 * clips.RATE, cut_keys_only=True),
        dict(clip="h264-360p", cut_pictures="untimed", cut_from=2 * clips.RATE, cut_keys_only=True),
    ],
    ids=["alaw", "delimiter", "h265-aac", "long-parts", "time-jump", "time-jump-back", "encrypted", "no-session", "untimed-tails",
         "keys-cut-later", "keys-cut-later-untimed"],
)
def test_a_downloaded_recording_holds_every_picture_that_the_camera_sent(desktop, host, start_camera, options):
    camera = start_camera(**options)
    host.point_at(camera, clientId=7)
    seconds = 10 if "cut_from" in options else 4
    progress = await_verdict(host, download_recording(host, camera, seconds))
    assert progress[-1] == DONE and len(progress) > 2
    path = downloaded(desktop, host)
    assert path.parent.name == "downloadfiles" and path.name.endswith("_rec-1.mp4")
    assert_decodes(path)
    clip = options["clip"]
    length = len(clips.load(clip).pictures)
    assert picture_numbers(path, clip) == [number % length for number in range(seconds * clips.RATE)]
    if (jump := options.get("pts_jump")) and jump[1] > 0:
        # The file is as long as the recording: the jump stays a gap before the picture that made it.
        after, seconds = jump
        times = [float(packet["pts_time"]) for packet in probe(path, "packet=pts_time")["packets"]]
        assert times[after] - times[after - 1] == pytest.approx(seconds + 1 / clips.RATE, abs=0.01)


def test_a_recording_whose_sound_never_comes_keeps_every_picture(desktop, host, start_camera):
    # Far more pictures than a queue holds come while the file still waits for the sound.
    camera = start_camera(unsent_audio="alaw")
    host.point_at(camera)
    assert await_verdict(host, download_recording(host, camera, 10))[-1] == DONE
    path = downloaded(desktop, host)
    assert_decodes(path)
    assert [stream["codec_type"] for stream in probe(path)["streams"]] == ["video"]
    length = len(clips.load("h264-360p").pictures)
    assert picture_numbers(path, "h264-360p") == [number % length for number in range(10 * clips.RATE)]


@pytest.mark.parametrize("kind", [1, 2])
def test_a_downloaded_picture_is_the_cameras_jpeg(desktop, host, camera, kind):
    host.point_at(camera)
    picture = camera.stored_picture
    since = host.mark()
    assert host.downloadPicture(1_700_000_123, "pic-1", len(picture), 3, kind).result == 0
    assert await_verdict(host, since)[-1] == DONE
    path = downloaded(desktop, host)
    assert path.parent.name == "downloadpics" and path.suffix == ".jpg"
    assert path.read_bytes() == picture
    request = camera.accepted("picture")[0].parts[0].params["download"]
    assert (request["start_time"], request["end_time"], request["media_type"]) == ("1700000123", "1700000123", kind)
    assert request["event_type"] == ["3"]


def test_a_picture_cut_short_fails(host, start_camera):
    camera = start_camera(cut_after=0)
    host.point_at(camera)
    picture = camera.stored_picture
    since = host.mark()
    host.downloadPicture(1_700_000_123, "pic-1", len(picture), 0, 2)
    assert await_verdict(host, since)[-1] == FAILED


@pytest.mark.parametrize("fault", ["no-camera", "login", "request", "cut", "no-pictures"])
def test_a_failed_download_ends_with_one_failure(desktop, host, start_camera, fault):
    camera = start_camera(error_code=-52406 if fault == "request" else 0, cut_after=30 if fault == "cut" else None)
    host.point_at(camera)
    if fault == "no-camera":
        camera.power_off()
    if fault == "login":
        host.configure(password="wrong")
    since = download_recording(host, camera, 0 if fault == "no-pictures" else 4)
    assert await_verdict(host, since)[-1] == FAILED
    if fault == "cut":
        assert_decodes(downloaded(desktop, host))  # what came stays playable


def test_a_changed_key_fails_the_download_and_keeps_what_came(desktop, host, start_camera):
    camera = start_camera()
    host.point_at(camera)
    since = download_recording(host, camera, 600)
    host.wait_message("DOWNLOAD_PROGRESS", since=since)
    camera.finish_streams("password_changed")
    assert await_verdict(host, since)[-1] == FAILED
    assert_decodes(downloaded(desktop, host))


def test_a_file_that_cannot_be_made_fails_the_download(desktop, host, camera):
    host.point_at(camera)
    assert await_verdict(host, download_recording(host, camera, 1))[-1] == DONE
    path = downloaded(desktop, host)
    path.unlink()
    path.mkdir()
    try:
        assert await_verdict(host, download_recording(host, camera, 1))[-1] == FAILED
    finally:
        shutil.rmtree(path)


def test_a_cancelled_download_posts_no_verdict_and_stays_playable(desktop, host, camera):
    host.point_at(camera)
    since = download_recording(host, camera, 600)
    host.wait_message("DOWNLOAD_PROGRESS", since=since)
    began = time.monotonic()
    assert host.stopDownloading().result == 0
    assert time.monotonic() - began < 0.2
    cancelled = downloaded(desktop, host)
    assert_decodes(cancelled)
    # The next download's verdict is the first: none of the cancelled one came before it.
    progress = await_verdict(host, download_recording(host, camera, 1, file_id="rec-2"))
    assert verdicts(host, since) == [DONE] and progress[-1] == DONE


def test_a_file_id_can_neither_leave_its_folder_nor_the_request(desktop, host, camera):
    host.point_at(camera)
    assert host.downloadVideo(0, 1, 'x","media_type":1', 100, 0, 0).result == 1
    assert await_verdict(host, download_recording(host, camera, 1, file_id="../../escape"))[-1] == DONE
    path = downloaded(desktop, host)
    assert path.parent.name == "downloadfiles" and "escape" in path.name
