"""Nine players in one host process, as a page of nine cameras holds them: each shows the test
camera's 640 x 360 at 25 pictures a second in a tile of the screen. Measured: the memory that each
player adds and the pictures that each shows a second."""

import json
import statistics
import time

from camera import Camera, scene
from live_view import watch
from recording import family
from system.host import Host

PLAYERS = 9
COLUMNS = 3
SECONDS = 4  # of watching each tile
WARM_UP = 3  # seconds after every tile moves


def tile(index):
    width, height = scene.SIZE
    left, top = index % COLUMNS * width, index // COLUMNS * height
    return left, top, left + width, top + height


def rates_shown(desktop, seconds):
    """Pictures shown a second in each tile, watched in turn: a small box is read faster than the
    pictures change, the whole screen is not."""
    rates = []
    for index in range(PLAYERS):
        started = time.monotonic()
        seen = watch(desktop, seconds, tile(index))
        rates.append(len(seen) / (time.monotonic() - started))
    return rates


def resident_bytes(host):
    """Of the host's Wine process, as the system counts it."""
    for pid in sorted(family(host.process.pid), reverse=True):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as command, open(f"/proc/{pid}/statm") as pages:
                if b"vkcamera_host" in command.read().split(b"\0")[0]:
                    return int(pages.read().split()[1]) * 4096
        except OSError:
            continue
    return 0


def memory(host):
    return host.stats().outs[0], resident_bytes(host)


def play(host, index, camera):
    options = camera.options
    prefix = f"@{index} " if index else ""
    for member, value in [("put_ip", camera.address), ("put_port", camera.port), ("put_streamtype", 2),
                          ("put_username", options.user), ("put_password", options.password),
                          ("put_originalPwd", options.original_password)]:
        assert host.call_line(f"{prefix}{member} {json.dumps(value)}").result == 0
    assert host.call_line(f"{prefix}PlayVideo").result == 0


def bench_players(desktop):
    with Camera() as camera, Host(desktop, "--players", str(PLAYERS)) as host:
        idle = memory(host)
        added = []
        for index in range(PLAYERS):
            before = memory(host)
            play(host, index, camera)
            desktop.wait_for_motion(tile(index), timeout=60)
            time.sleep(1)
            after = memory(host)
            added.append([a - b for a, b in zip(after, before)])
        time.sleep(WARM_UP)
        rates = rates_shown(desktop, SECONDS)
        playing = memory(host)
    mb = 1 << 20
    private, resident = ((playing[i] - idle[i]) / PLAYERS / mb for i in range(2))
    steps = [step[0] / mb for step in added]
    return [
        (f"{PLAYERS} players of 640 x 360 at 25 a second in one process: memory added per player",
         f"{private:.1f} MB private, {resident:.1f} MB resident (each step {min(steps):.1f} to {max(steps):.1f} MB)",
         "", ""),
        (f"{PLAYERS} players in one process: pictures shown a second per player, median (least)",
         f"{statistics.median(rates):.1f} ({min(rates):.1f})", "", "25"),
    ]


BENCHES = {"players": bench_players}
