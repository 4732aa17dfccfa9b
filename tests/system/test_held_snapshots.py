"""Snapshots of paused and single-stepped playback, through the DLL, on both renderers: the JPEG is
the decoded picture that the player holds, without the region that the screen shows over it. The
test camera's picture is 640 x 360, as is the host's window."""

import pytest
from PIL import Image

from camera import scene

from .screen import any_pixel_near, to_pixels
from .test_playback import START, stands_still, start_playback
from .test_regions import is_outline
from .waiting import wait_until

ROI = (1000, 1500, 3000, 2500)
EDGES = [to_pixels(2500, 1500), to_pixels(2500, 4000), to_pixels(1000, 2750), to_pixels(4000, 2750)]
HOLDS = {"pause": lambda host: host.pausePlayback(1), "step": lambda host: host.PlaySingleFrame()}


def snapshot(desktop, host):
    since = host.mark()
    assert host.SnapShot("").result == 0
    assert host.wait_message("SNAPSHOT_RESULT", since=since).wparam == 0
    return Image.open(desktop.native_path(host.getFileStoragePath(3).out)).convert("RGB")


def outlined(image, point, reach=2):
    x, y = point
    return any(is_outline(image.getpixel((x + dx, y + dy))) for dx in range(-reach, reach + 1)
               for dy in range(-reach, reach + 1))


@pytest.mark.parametrize("arguments", [(), ("--without-vmr9",)], ids=["vmr9", "vmr7"])
def test_a_snapshot_of_held_playback_is_the_held_picture_without_the_overlays(
    desktop, start_host, camera, arguments
):
    host = start_host(*arguments)
    start_playback(host, camera, START + 4)
    desktop.wait_for_motion(count=3)
    assert host.put_bROIOn(1).result == 0
    assert host.addROIRect(*ROI).result == 0
    if not arguments:
        for edge in EDGES:
            wait_until(lambda: any_pixel_near(desktop, edge, is_outline), what=f"the outline at {edge}")
    for name, hold in HOLDS.items():
        assert hold(host).result == 0, name
        held = wait_until(lambda: stands_still(desktop), what="a still picture")
        picture = snapshot(desktop, host)
        assert picture.size == scene.SIZE
        assert scene.read_number(picture) == held, name
        assert not any(outlined(picture, edge) for edge in EDGES), name
        assert host.pausePlayback(0).result == 0
        desktop.wait_for_motion(count=3)
