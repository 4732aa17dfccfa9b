"""What recording 1080p adds to live view: CPU, and whether every picture reaches the file; and where a
recording puts the sound of each codec against its pictures."""

import json
import os
import subprocess
import time
from pathlib import Path

from camera import Camera, tones
from system.host import Host
from system.media import beep_lags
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


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as command:
            return [word.decode(errors="replace") for word in command.read().split(b"\0")]
    except OSError:
        return []


def wine_prefix(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            entries = environ.read().split(b"\0")
    except OSError:
        return None
    return next((entry for entry in entries if entry.startswith(b"WINEPREFIX=")), None)


def started_apart(pid, times):
    """What Wine's "start.exe /exec PROGRAM" in that process started: a 32-bit program becomes a
    process of its own outside the caller's tree, known by its prefix and the program's name."""
    words = command_line(pid)
    if len(words) < 3 or not words[0].endswith("start.exe") or words[1] != "/exec":
        return set()
    name, prefix = "\\" + Path(words[2]).name.lower(), wine_prefix(pid)
    return {other for other in times if other != pid and command_line(other)[:1] and
            command_line(other)[0].lower().endswith(name) and wine_prefix(other) == prefix}


def family(pid, times=None):
    """The process and its descendants: the host runs inside a sandbox's child."""
    times = times or process_times()
    found = {pid}
    for _ in range(5):
        found |= {child for child, (parent, _) in times.items() if parent in found}
        found |= {apart for member in list(found) for apart in started_apart(member, times)}
    return found


def program_process(pid, name="vkcamera_host"):
    """The Wine process among the family that runs the named Windows program; None before it runs."""
    return next((member for member in sorted(family(pid)) if name in (command_line(member) or [""])[0]), None)


# A 32-bit Windows program that is not large-address-aware has the first 2 GB.
LOW_ADDRESSES = 1 << 31


def address_space(pid):
    """The bytes mapped into the process: (in all, below 2 GB)."""
    total = low = 0
    try:
        with open(f"/proc/{pid}/maps") as maps:
            for line in maps:
                start, end = (int(bound, 16) for bound in line.split(" ", 1)[0].split("-"))
                total += end - start
                low += max(0, min(end, LOW_ADDRESSES) - start)
    except OSError:
        pass
    return total, low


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


def bench_sound(desktop, seconds=12):
    """The camera beeps from the picture that begins each second."""
    rows = []
    for recipe in sorted(tones.RECIPES):
        with Camera(audio=recipe, beeps=True) as camera, Host(desktop) as host:
            host.play(camera)
            desktop.wait_for_motion()
            host.wait_message("AUDIO_READY")
            assert host.Record().out == 1
            wait_until(lambda: host.GetCameraTime().out >= seconds, what="the recording")
            host.StopRecord()
            host.wait_message("RECORD_STATE", wparam=0)
            lags = beep_lags(desktop.native_path(host.getFileStoragePath(RECORD_FILE).out))
        rows.append((f"sound of a recording after its picture, {recipe}, {len(lags)} beeps",
                     f"{min(lags) * 1000:.1f} to {max(lags) * 1000:.1f} ms", "", "within 40 ms either way"))
    return rows


BENCHES = {"record": bench_recording, "sound": bench_sound}
