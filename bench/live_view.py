"""Live view beside ffplay: the delay from the camera's socket to the screen, whether every 1080p
picture is shown, and how soon StopVideo returns."""

import contextlib
import socket
import statistics
import subprocess
import time

from camera import Camera, scene
from system.desktop import WINDOW
from system.host import Host
from system.waiting import wait_until

NUMBERS = 1 << 10  # the picture numbers on the screen wrap
FFPLAY = ["ffplay", "-loglevel", "quiet", "-an", "-fflags", "nobuffer", "-flags", "low_delay", "-probesize", "32",
          "-analyzeduration", "0", "-vf", "setpts=0", "-noborder", "-left", "0", "-top", "0"]


def watch(desktop, seconds, box=WINDOW):
    """When each picture number was first seen on the screen, in order."""
    seen = {}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        number = desktop.picture_number(box)
        if number is not None and number not in seen:
            seen[number] = time.monotonic()
        if len(seen) > NUMBERS // 2:
            break
    return seen


def delays(sent, seen):
    """Seconds from the socket to the screen for each picture seen, in the order of sending."""
    result = []
    for picture in sent:
        shown = seen.get(picture.number % NUMBERS)
        if shown is not None and 0 <= shown - picture.time < 5:
            result.append(shown - picture.time)
    return result


def stream_url(camera):
    options = camera.options
    return f"http://{options.user}:{options.password}@{camera.address}:{camera.port}/stream/video/h264?resolution=vga"


@contextlib.contextmanager
def ffplay(desktop, camera, environment=None, url=None):
    width, height = scene.SIZE
    command = [*FFPLAY, "-x", str(width), "-y", str(height), url or stream_url(camera)]
    with subprocess.Popen(command, env={**desktop.environment, **(environment or {})},
                          stdin=subprocess.DEVNULL) as player:
        try:
            yield player
        finally:
            player.kill()


def delay_row(road, ours, theirs):
    return (f"delay from socket to screen, median, {road}", f"{statistics.median(ours) * 1000:.0f} ms",
            f"{statistics.median(theirs) * 1000:.0f} ms", "at most 0.75 of ffplay's")


def drift_row(road, ours):
    third = max(len(ours) // 3, 1)
    early, late = statistics.median(ours[:third]), statistics.median(ours[-third:])
    return (f"the same delay, first third and last third, {road}", f"{early * 1000:.0f} / {late * 1000:.0f} ms",
            "", "no growth")


def bench_delay(desktop, seconds=20):
    """Both roads of live view, then ffplay on the older stream, from one camera."""
    ours = {}
    with Camera(clip="h264-360p") as camera:
        for road, multipart, kind in (("older stream", 0, "stream"), ("multipart session", 1, "preview")):
            with Host(desktop) as host:
                host.play(camera, bMultipartPreview=multipart)
                desktop.wait_for_motion()
                seen = watch(desktop, seconds)
                ours[road] = delays(camera.accepted(kind)[-1].pictures, seen)
        with ffplay(desktop, camera):
            wait_until(lambda: len(camera.accepted("stream")) == 2, what="ffplay's connection")
            desktop.wait_for_motion(timeout=30)
            seen = watch(desktop, seconds)
            theirs = delays(camera.accepted("stream")[1].pictures, seen)
    return [row for road, measured in ours.items() for row in (delay_row(road, measured, theirs),
                                                                drift_row(road, measured))]


def bench_every_picture(desktop, seconds=8):
    """A clip loops every ten seconds, so a shorter watch sees each number once."""
    rows = []
    for clip, multipart in (("h264-1080p", 0), ("h265-1080p", 0), ("h264-1080p", 1), ("h265-1080p", 1)):
        with Camera(clip=clip) as camera, Host(desktop) as host:
            host.play(camera, bMultipartPreview=multipart)
            desktop.wait_for_motion(timeout=60)
            started = time.monotonic()
            seen = watch(desktop, seconds)
            (stream,) = camera.accepted("preview" if multipart else "stream")
            # What was sent early enough to be on the screen before the watch ended.
            due = [picture for picture in stream.pictures if started <= picture.time <= started + seconds - 0.5]
            shown = [picture for picture in due if seen.get(picture.number % NUMBERS, 0) >= picture.time]
            road = "multipart session" if multipart else "older stream"
            rows.append((f"{clip} at 25 a second over the {road}: pictures shown", f"{len(shown)} of {len(due)}",
                         "", "all"))
    return rows


@contextlib.contextmanager
def unanswered_port():
    """A port whose connections never complete: its queue of pending connections is full."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        fillers = [socket.socket() for _ in range(3)]
        for filler in fillers:
            filler.setblocking(False)
            filler.connect_ex(listener.getsockname())
        try:
            yield listener.getsockname()[1]
        finally:
            for filler in fillers:
                filler.close()


def stop_time(host):
    started = time.monotonic()
    host.StopVideo()
    return time.monotonic() - started


def closing_time(host):
    started = time.monotonic()
    host.close()
    return time.monotonic() - started


def bench_stop(desktop):
    times = {}
    with Camera() as camera, Host(desktop) as host:
        host.play(camera)
        desktop.wait_for_motion()
        times["playing"] = stop_time(host)
    with Camera(stall=True) as camera, Host(desktop) as host:
        host.play(camera)
        wait_until(lambda: camera.connections, what="the connection")
        times["camera silent"] = stop_time(host)
    with unanswered_port() as port, Host(desktop) as host:
        host.configure(ip="127.0.0.1", port=port, streamtype=2)
        host.PlayVideo()
        time.sleep(0.5)
        times["connect pending"] = stop_time(host)
    rows = [(f"StopVideo, {case}", f"{seconds * 1000:.0f} ms", "", "at most 200 ms") for case, seconds in times.items()]

    # The host's own end is the same with and without a player that plays, so the difference is the
    # player's teardown.
    idle = Host(desktop)
    idle.get_ostype()
    baseline = closing_time(idle)
    with Camera() as camera:
        host = Host(desktop)
        host.play(camera)
        desktop.wait_for_motion()
        teardown = closing_time(host) - baseline
    rows.append(("teardown while playing", f"{max(teardown, 0) * 1000:.0f} ms", "", "at most 200 ms"))
    return rows


BENCHES = {"delay": bench_delay, "1080p": bench_every_picture, "stop": bench_stop}
