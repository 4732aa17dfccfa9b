"""How soon the first picture is on the screen: from PlayVideo, on the older HTTP stream and over
RTSP, beside ffplay from its start on the same stream. Both are timed by watching the screen."""

import contextlib
import statistics
import time

from camera import Camera
from live_view import ffplay
from system.host import Host
from system.test_rtsp import PASSWORD, USER, RtspCamera, point_at
from system.waiting import wait_until

ROUNDS = 7
RTSP_PATH = "multicastStream1"


def picture_shown(desktop):
    return desktop.picture_number() is not None


def time_to_picture(desktop, start):
    """Seconds from start() to the first picture of the test camera on the screen."""
    wait_until(lambda: not picture_shown(desktop), what="a screen without a picture")
    began = time.monotonic()
    start()
    wait_until(lambda: picture_shown(desktop), timeout=30, what="the first picture")
    return time.monotonic() - began


def ours(desktop, configure):
    times = []
    with Host(desktop) as host:
        configure(host)
        for _ in range(ROUNDS):
            times.append(time_to_picture(desktop, host.PlayVideo))
            host.StopVideo()
    return times


def theirs(desktop, camera, url):
    times = []
    for _ in range(ROUNDS):
        with contextlib.ExitStack() as players:
            times.append(time_to_picture(desktop, lambda: players.enter_context(ffplay(desktop, camera, url=url))))
    return times


def rows_of(road, our_times, their_times):
    return [(f"from PlayVideo to the first picture, {road}, median of {ROUNDS} (slowest)",
             f"{statistics.median(our_times) * 1000:.0f} ms ({max(our_times) * 1000:.0f})",
             f"{statistics.median(their_times) * 1000:.0f} ms ({max(their_times) * 1000:.0f}) from ffplay's start",
             "")]


def bench_first_picture(desktop):
    rows = []
    with Camera() as camera:
        rows += rows_of("older HTTP stream", ours(desktop, lambda host: host.point_at(camera)),
                        theirs(desktop, camera, None))
    rtsp = RtspCamera("h264-360p")
    try:
        url = f"rtsp://{USER}:{PASSWORD}@127.0.0.1:{rtsp.port}/{RTSP_PATH}"
        rows += rows_of("RTSP", ours(desktop, lambda host: point_at(host, rtsp.port)),
                        theirs(desktop, None, url))
    finally:
        rtsp.close()
    return rows


BENCHES = {"first": bench_first_picture}
