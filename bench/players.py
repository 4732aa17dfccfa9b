"""Nine and sixteen players in one host process, as pages of that many cameras hold them, on each
Windows build that runs here: each shows the test camera's 640 x 360 at 25 pictures a second in a tile
of the screen. Measured: the memory that each player adds, the peak of the process's address space
and the pictures that each player shows a second."""

import json
import math
import os
import statistics
import time

from camera import Camera, scene
from live_view import watch
from recording import address_space, program_process
from system.host import Host

COUNTS = (9, 16)
SECONDS = 4  # of watching each tile
WARM_UP = 3  # seconds after every tile moves
MB = 1 << 20


def builds():
    """What ./dev bench built: the product first, where it runs."""
    return os.environ.get("VKCAMERA_BUILDS", os.environ.get("VKCAMERA_BUILD", "win64")).split()


def tile(index, players):
    """Where the host puts that player's window: in rows of as many as make a square."""
    columns = math.isqrt(players - 1) + 1
    width, height = scene.SIZE
    left, top = index % columns * width, index // columns * height
    return left, top, left + width, top + height


def rates_shown(desktop, players, seconds):
    """Pictures shown a second in each tile, watched in turn: a small box is read faster than the
    pictures change, the whole screen is not."""
    rates = []
    for index in range(players):
        started = time.monotonic()
        seen = watch(desktop, seconds, tile(index, players))
        rates.append(len(seen) / (time.monotonic() - started))
    return rates


def memory(host):
    """Private bytes, resident bytes and the first 2 GB of address space, which a 32-bit host that is
    not large-address-aware has (the 64-bit build is not held to it)."""
    private = host.stats().outs[0]
    pid = program_process(host.process.pid)
    try:
        with open(f"/proc/{pid}/statm") as pages:
            resident = int(pages.read().split()[1]) * 4096
    except OSError:
        resident = 0
    return private, resident, address_space(pid)[1]


def play(host, index, camera):
    options = camera.options
    prefix = f"@{index} " if index else ""
    for member, value in [("put_ip", camera.address), ("put_port", camera.port), ("put_streamtype", 2),
                          ("put_username", options.user), ("put_password", options.password),
                          ("put_originalPwd", options.original_password)]:
        assert host.call_line(f"{prefix}{member} {json.dumps(value)}").result == 0
    assert host.call_line(f"{prefix}PlayVideo").result == 0


def measure(desktop, build, players):
    with Camera() as camera, Host(desktop, "--players", str(players), build=build) as host:
        idle = memory(host)
        steps, spaces = [], [idle[2]]
        for index in range(players):
            before = memory(host)
            play(host, index, camera)
            desktop.wait_for_motion(tile(index, players), timeout=60)
            time.sleep(1)
            after = memory(host)
            steps.append(after[0] - before[0])
            spaces.append(after[2])
        time.sleep(WARM_UP)
        rates = rates_shown(desktop, players, SECONDS)
        playing = memory(host)
        spaces.append(playing[2])
    private, resident = ((playing[i] - idle[i]) / players / MB for i in range(2))
    # The first player brings what the platform maps once, Direct3D's rasterizer and its threads.
    further = statistics.median(b - a for a, b in zip(spaces[1:-2], spaces[2:-1])) / MB if players > 1 else 0
    name = f"{players} players of 640 x 360 at 25 a second in one process, {build}"
    rows = [
        (f"{name}: memory added per player",
         f"{private:.1f} MB private, {resident:.1f} MB resident (each step {min(steps) / MB:.1f} to "
         f"{max(steps) / MB:.1f} MB)", "", ""),
        (f"{name}: pictures shown a second per player, median (least)",
         f"{statistics.median(rates):.1f} ({min(rates):.1f})", "", "25"),
    ]
    if build == "win32":
        rows.insert(1, (f"{name}: address space below 2 GB: idle, the first player, each further one, peak",
                        f"{spaces[0] / MB:.0f} MB, +{(spaces[1] - spaces[0]) / MB:.0f} MB, +{further:.1f} MB, "
                        f"{max(spaces) / MB:.0f} MB", "", "peak under 2048 MB"))
    return rows


def bench_players(desktop):
    return [row for build in builds() for players in COUNTS for row in measure(desktop, build, players)]


BENCHES = {"players": bench_players}
