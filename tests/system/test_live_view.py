"""Live view through the DLL: the older stream's login, the picture, the sound, banners and restarts."""

import time

import pytest

from camera import clips, tones

from .desktop import WINDOW
from .waiting import wait_until

BANNER_TEXT = (39, 151, 255)
BACKGROUND = (180, 180, 180)
CONNECT_STATUS = {"none": 0, "connection": 1, "authentication": 2, "unavailable": 3, "limit": 5, "bandwidth": 6}


def shows(desktop, colour):
    """Whether some pixel of the window has the colour."""
    return colour in {pixel for _, pixel in desktop.screenshot().convert("RGB").getcolors(1 << 20)}


@pytest.mark.parametrize(
    "clip", ["h264-360p", "h265-360p", "h264-360p-delimiter", "h264-360p-slices", "h265-360p-cra", "h264-720p"]
)
def test_the_picture_moves_in_order(desktop, host, start_camera, clip):
    camera = start_camera(clip=clip)
    host.play(camera)
    seen = desktop.wait_for_motion(count=5)

    (stream,) = camera.accepted("stream")
    assert seen == sorted(seen)
    assert set(seen) <= {picture.number for picture in stream.pictures}
    width, height = clips.RECIPES[clip].size
    assert (host.get_vWidth().out, host.get_vHeight().out) == (width, height)
    assert set(host.wparams("CONNECT_STATUS")) == {0}
    assert host.get_isVideoPlaying().out == 1


@pytest.mark.parametrize("recipe", sorted(tones.RECIPES))
def test_the_sound_of_every_codec_is_heard(desktop, host, start_camera, recipe):
    camera = start_camera(audio=recipe)
    host.SetAudioVolume(100)
    host.play(camera)
    desktop.wait_for_tone(tones.RECIPES[recipe].pitch)


@pytest.mark.parametrize(
    "options, properties, status, banner",
    [
        ({}, {"password": "wrong"}, "authentication", True),
        ({"logins": ("Basic",)}, {"authtype": 0}, "none", False),
        ({"logins": ("Basic",)}, {"authtype": 0, "password": "wrong"}, "authentication", True),
        ({"status": 503}, {}, "unavailable", True),
        ({"status": 453}, {}, "bandwidth", True),
        ({"status": 429}, {}, "limit", True),
    ],
)
def test_a_login_reports_its_outcome_and_a_failure_shows_its_banner(
    desktop, host, start_camera, options, properties, status, banner
):
    camera = start_camera(**options)
    host.play(camera, **properties)
    host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS[status])
    if banner:
        wait_until(lambda: shows(desktop, BANNER_TEXT) and shows(desktop, BACKGROUND), what="the banner")
        assert 0 not in host.wparams("CONNECT_STATUS")
    else:
        desktop.wait_for_motion()


def test_a_camera_that_cannot_be_reached_is_a_connection_error(host, start_camera):
    camera = start_camera()
    camera.power_off()
    host.play(camera)
    host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS["connection"])


def test_stop_returns_at_once_while_the_camera_is_silent(host, start_camera):
    camera = start_camera(stall=True)
    host.play(camera)
    wait_until(lambda: camera.connections, what="the connection")
    started = time.monotonic()
    host.call("StopVideo", timeout=2)
    assert time.monotonic() - started < 2
    assert host.get_isVideoPlaying().out == 0


def test_the_picture_comes_back_after_the_camera_rebooted(desktop, host, start_camera):
    camera = start_camera()
    host.play(camera)
    desktop.wait_for_motion()
    camera.reboot(1)
    since = host.mark()
    host.wait_message("VIDEO_SOCK_RESTART", since=since, timeout=30)
    desktop.wait_for_motion(timeout=30)


def test_a_new_picture_size_in_mid_stream_builds_the_graph_again(desktop, host, start_camera):
    camera = start_camera(clip="h264-240p")
    host.play(camera)
    desktop.wait_for_motion()
    since = host.mark()
    camera.options.clip = "h265-360p"
    host.wait_message("VIDEO_RESTART", since=since)
    wait_until(lambda: host.get_vWidth().out == 640, what="the new size")
    desktop.wait_for_motion()


def test_stop_and_play_again_shows_the_picture_again(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion()
    assert host.StopVideo().result == 0
    assert host.get_isVideoPlaying().out == 0
    host.PlayVideo()
    wait_until(lambda: host.get_isVideoPlaying().out == 1, what="the video to run again")
    desktop.wait_for_motion()


def test_full_screen_fills_the_screen_and_escape_leaves_it(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion()
    assert host.SetFullScreen().result == 0
    screen = (0, 0, *desktop.screenshot(None).size)
    desktop.wait_for_motion(box=screen)
    desktop.press_key("Escape")
    desktop.wait_for_motion(box=WINDOW)
    assert desktop.picture_number(screen) is None


def test_smooth_mode_keeps_the_picture_moving_and_real_time_returns(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion()
    assert host.SetFluncy(2).result == 0
    seen = desktop.wait_for_motion(count=10)
    assert seen == sorted(seen)
    assert host.SetFluncy(0).result == 0
    desktop.wait_for_motion()


def test_the_volume_reaches_the_speaker(desktop, host, start_camera):
    camera = start_camera(audio="alaw")
    host.SetAudioVolume(100)
    host.play(camera)
    desktop.wait_for_tone(tones.RECIPES["alaw"].pitch)
    assert host.SetVolume(0).result == 1
    wait_until(lambda: desktop.listen().is_silent, what="silence")
    assert host.SetAudioVolume(101).result == 0
    assert host.SetAudioVolume(80).result == 1
    desktop.wait_for_tone(tones.RECIPES["alaw"].pitch)


def test_the_volume_of_a_camera_without_sound_is_set_once_it_plays(desktop, host, camera):
    assert host.SetVolume(50).result == 0, "nothing plays"
    host.play(camera)
    desktop.wait_for_motion()
    assert [host.SetVolume(level).result for level in (0, 50, 100, 101)] == [1, 1, 1, 0]


def test_a_new_stream_resolution_asks_the_camera_again(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion()
    assert host.get_streamresolution().out == 0
    assert host.ChangeStreamResolution(1).result == 0
    assert host.get_streamresolution().out == 1
    wait_until(lambda: len(camera.accepted("stream")) == 2, what="the second request")
    assert "resolution=vga" in camera.accepted("stream")[0].heads[0].target
    assert "resolution=hd" in camera.accepted("stream")[1].heads[0].target
    desktop.wait_for_motion()
