"""The CPU that 1080p live view takes, beside ffplay on the same stream into a window of the same
size, both drawn without a GPU: our Direct3D presenter runs on Wine's OpenGL over Mesa's software
rasterizer; ffplay runs on SDL's software renderer, and once more on SDL's OpenGL renderer over the
same rasterizer.

What is counted is the user and system time of the player's processes: for ours the host with
everything it started and the Wine server of its desktop, which carries its window and
synchronisation calls; for ffplay its own process. The X server's share is shown apart: both pay
it, and the screen watching that counts the pictures adds to it."""

import contextlib
import os
import time

from camera import Camera
from live_view import ffplay, watch
from recording import cpu_seconds, process_times
from system.host import Host
from system.waiting import wait_until

WARM_UP = 3  # seconds after the first moving pictures
SECONDS = 12
RENDERERS = {"software": "SDL's software renderer", "opengl": "SDL's OpenGL renderer, Mesa's rasterizer"}


def processes_named(prefix, environment_entry=None):
    """The pids whose command begins so, and whose environment holds the entry if one is given."""
    found = []
    for pid in process_times():
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if not comm.read().startswith(prefix):
                    continue
            if environment_entry:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if environment_entry.encode() not in environ.read().split(b"\0"):
                        continue
            found.append(pid)
        except OSError:
            continue
    return found


def wine_server(desktop):
    return processes_named("wineserver", f"WINEPREFIX={desktop.environment['WINEPREFIX']}")


def x_server(desktop):
    """Xvfb was started with -displayfd: its command line does not name the display, its socket does."""
    socket = f"/tmp/.X11-unix/X{desktop.environment['DISPLAY'].lstrip(':')}"
    with open("/proc/net/unix") as sockets:
        inodes = {line.split()[6] for line in sockets if line.rstrip().endswith(socket)}
    for pid in processes_named("Xvfb"):
        with contextlib.suppress(OSError):
            if any(os.readlink(f"/proc/{pid}/fd/{fd}").strip("socket:[]") in inodes
                   for fd in os.listdir(f"/proc/{pid}/fd")):
                return [pid]
    return []


def measure(desktop, players, servers):
    """Cores of the players and of the X server, and the pictures shown a second, over SECONDS."""
    time.sleep(WARM_UP)
    x = x_server(desktop)

    def seconds():
        return sum(map(cpu_seconds, players)) + sum(map(cpu_seconds, servers)), sum(map(cpu_seconds, x))

    (before, x_before), started = seconds(), time.monotonic()
    seen = watch(desktop, SECONDS)
    (after, x_after), spent = seconds(), time.monotonic() - started
    return (after - before) / spent, (x_after - x_before) / spent, len(seen) / spent


def shown(cores, x_cores, rate):
    return f"{cores:.2f} cores ({rate:.1f} pictures a second shown; X server {x_cores:.2f})"


def bench_cpu(desktop):
    results = {}
    with Camera(clip="h264-1080p") as camera:
        with Host(desktop) as host:
            host.play(camera)
            desktop.wait_for_motion(timeout=60)
            results["ours"] = measure(desktop, [host.process.pid], wine_server(desktop))
        for driver in RENDERERS:
            connections = len(camera.accepted("stream"))
            with ffplay(desktop, camera, {"SDL_RENDER_DRIVER": driver}) as player:
                wait_until(lambda: len(camera.accepted("stream")) > connections, what="ffplay's connection")
                desktop.wait_for_motion(timeout=30)
                results[driver] = measure(desktop, [player.pid], [])
    ours, theirs = results["ours"], results["software"]
    rows = [("1080p H.264 live view into 640 x 360, CPU (Direct3D on Mesa's software rasterizer)", shown(*ours),
             f"{shown(*theirs)}, {RENDERERS['software']}", "at most 1.5 times ffplay's")]
    rows.append(("the same, ffplay on " + RENDERERS["opengl"], "", shown(*results["opengl"]), ""))
    rows.append(("ratio of the CPU to ffplay's on SDL's software renderer", f"{ours[0] / theirs[0]:.2f}", "",
                 "at most 1.5"))
    return rows


BENCHES = {"cpu": bench_cpu}
