"""What recording 1080p adds to live view: CPU, and whether every picture reaches the file."""

import json
import os
import subprocess
import time

from camera import Camera
from system.host import Host
from system.waiting import wait_until

RECORD_FILE = 2


def process_times():
    """Of every process: its parent, and its user and system time so far."""
    times = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        times[int(entry)] = (int(fields[1]), (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"))
    return times


def family(pid, times=None):
    """The process and its descendants: the host runs inside a sandbox's child."""
    times = times or process_times()
    found = {pid}
    for _ in range(5):
        found |= {child for child, (parent, _) in times.items() if parent in found}
    return found


def cpu_seconds(pid):
    """Of the process and its descendants."""
    times = process_times()
    members = family(pid, times)
    return sum(seconds for child, (_, seconds) in times.items() if child in members)


def cores_over(pid, seconds):
    before, started = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - started)


def pictures_in(path):
    output = subprocess.check_output(
        ["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v", "-show_entries",
         "stream=nb_read_packets", "-of", "json", path])
    return int(json.loads(output)["streams"][0]["nb_read_packets"])


def bench_recording(desktop, seconds=10):
    with Camera(clip="h264-1080p", audio="aac") as camera, Host(desktop) as host:
        host.play(camera)
        desktop.wait_for_motion(timeout=60)
        host.wait_message("AUDIO_READY")
        live = cores_over(host.process.pid, seconds)
        started = time.monotonic()
        assert host.Record().out == 1
        recording = cores_over(host.process.pid, seconds)
        host.StopRecord()
        stopped = time.monotonic()
        pictures = camera.accepted("stream")[0].pictures
        # The file begins at the first key picture after Record.
        first = next(i for i, picture in enumerate(pictures) if picture.time >= started and picture.is_key)
        sent = sum(1 for picture in pictures[first:] if picture.time < stopped)
        path = desktop.native_path(host.getFileStoragePath(RECORD_FILE).out)
        wait_until(lambda: path.exists(), what="the recording")
        recorded = pictures_in(path)
    return [
        ("1080p live view: CPU", f"{live:.2f} cores", "", ""),
        ("recording 1080p: CPU added to live view", f"{(recording - live):.2f} cores", "", "under 0.1 core"),
        ("recording 1080p: pictures in the file", f"{recorded} of {sent}", "", "all from the first key picture"),
    ]


BENCHES = {"record": bench_recording}
