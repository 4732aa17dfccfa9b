"""A long run of one player: live view with recording for a while, then many rounds of starting and
stopping, while the host's process is watched for memory, handles, threads, GDI and USER objects and
address space that grow. VKCAMERA_SOAK_MINUTES and VKCAMERA_SOAK_ROUNDS shorten it for a try."""

import os
import statistics
import time

from camera import Camera
from recording import address_space, program_process
from system.host import Host
from system.waiting import wait_until

MINUTES, ROUNDS = 20, 500
SAMPLE_EVERY = 20  # seconds of live view, and rounds
RECORD_EVERY = 5  # rounds
STREAM_RUNNING, RECORD_STOPPED = 1, 0
WARM_UP = 0.2  # of the samples, left out of the trend
# Of the stats command's out values: a name, its place, and the growth after warm-up that is still noise.
MEASURES = [("private bytes", 0, lambda level: max(4 << 20, level * 0.02)), ("handles", 1, lambda _: 4),
            ("threads", 2, lambda _: 2), ("GDI objects", 3, lambda _: 4), ("USER objects", 4, lambda _: 2),
            ("address space", 6, lambda level: max(4 << 20, level * 0.02))]
IN_BYTES = {"private bytes", "address space"}


def sample(host):
    """The stats command's out values, then the address space that a 32-bit host runs out of."""
    outs = host.stats().outs
    total, low = address_space(program_process(host.process.pid))
    return [*outs, low if os.environ.get("VKCAMERA_BUILD") == "win32" else total]


def shown(name, value):
    return f"{value / (1 << 20):.1f} MB" if name in IN_BYTES else f"{value:.0f}"


def trend(values):
    """After warm-up: the median of the last quarter less that of the first."""
    kept = values[int(len(values) * WARM_UP):]
    quarter = max(len(kept) // 4, 1)
    return statistics.median(kept[-quarter:]) - statistics.median(kept[:quarter])


def rows_of(phase, samples):
    rows = []
    for name, index, noise in MEASURES:
        values = [each[index] for each in samples]
        growth = trend(values)
        flat = growth <= noise(values[0])
        text = (f"{shown(name, values[0])} / {shown(name, values[-1])} / {shown(name, max(values))}, "
                f"{'+' if growth >= 0 else '-'}{shown(name, abs(growth))} after warm-up: "
                f"{'flat' if flat else 'grows'}")
        rows.append((f"{phase}: {name}, first / last / peak", text, "", "flat"))
    return rows


def live_view(host, camera, desktop, minutes):
    host.play(camera)
    desktop.wait_for_motion(timeout=60)
    host.wait_message("AUDIO_READY")
    assert host.Record().out == 1
    samples, ends = [], time.monotonic() + minutes * 60
    while time.monotonic() < ends:
        samples.append(sample(host))
        time.sleep(min(SAMPLE_EVERY, max(ends - time.monotonic(), 0)))
    samples.append(sample(host))
    assert host.StopRecord().result == 0
    host.StopVideo()
    return samples


def one_round(host, number):
    since = host.mark()
    host.PlayVideo()
    host.wait_message("STREAM_STATUS", wparam=STREAM_RUNNING, since=since, timeout=60)
    if number % RECORD_EVERY == 0:
        assert host.Record().out == 1
        wait_until(lambda: host.GetCameraTime().out >= 1, what="a second of recording")
        assert host.StopRecord().result == 0
        host.wait_message("RECORD_STATE", wparam=RECORD_STOPPED, since=since)
    host.StopVideo()


def rounds(host, count):
    samples = [sample(host)]
    for number in range(1, count + 1):
        one_round(host, number)
        if number % SAMPLE_EVERY == 0 or number == count:
            samples.append(sample(host))
    return samples


def bench_soak(desktop):
    minutes = float(os.environ.get("VKCAMERA_SOAK_MINUTES", MINUTES))
    count = int(os.environ.get("VKCAMERA_SOAK_ROUNDS", ROUNDS))
    with Camera(clip="h264-720p", audio="aac") as camera, Host(desktop) as host:
        began = time.monotonic()
        watched = live_view(host, camera, desktop, minutes)
        lived = time.monotonic() - began
        began = time.monotonic()
        cycled = rounds(host, count)
        cycling = time.monotonic() - began
    return [
        *rows_of(f"{minutes:g} min of 720p live view with sound and recording", watched),
        *rows_of(f"{count} rounds of PlayVideo and StopVideo, every {RECORD_EVERY}th recording", cycled),
        ("soak: time taken", f"{lived / 60:.1f} + {cycling / 60:.1f} min", "", ""),
    ]


BENCHES = {"soak": bench_soak}
