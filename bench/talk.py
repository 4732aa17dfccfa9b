"""Talk: the delay from the microphone to the camera's socket, early and late in a long session, and
how soon StopSpeaker returns."""

import contextlib
import statistics
import subprocess
import threading
import time

import numpy as np

from camera import Camera, ts
from system.host import Host
from system.media import decode_g711
from system.waiting import wait_until

_RATE = 48000
_CHUNK = _RATE // 100  # 10 ms
_BEEP_EVERY, _BEEP_SECONDS = 1.0, 0.2
_ALAW_RATE = 8000
_TALK_PID = 0x44


class Speaker:
    """Plays silence into the null sink, with a beep every second; remembers when each beep began."""

    def __init__(self, desktop):
        command = ["pacat", "--playback", "--raw", "--format=s16le", f"--rate={_RATE}", "--channels=1",
                   "--latency-msec=10"]
        self._player = subprocess.Popen(command, stdin=subprocess.PIPE, env=desktop.environment)
        self.beeps = []  # of time.monotonic(), when the first sample was handed over
        self.beeping = False
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._play, daemon=True)
        self._thread.start()

    def close(self):
        self._stop.set()
        self._thread.join()
        self._player.stdin.close()
        self._player.kill()

    def _play(self):
        tone = (0.5 * 32767 * np.sin(2 * np.pi * 500 * np.arange(_CHUNK) / _RATE)).astype("<i2").tobytes()
        silence = bytes(2 * _CHUNK)
        start, chunk, beep_chunks = time.monotonic(), 0, round(_BEEP_SECONDS * 100)
        while not self._stop.is_set():
            due = start + chunk / 100
            if (pause := due - time.monotonic()) > 0:
                time.sleep(pause)
            place = chunk % round(_BEEP_EVERY * 100)
            if self.beeping and place == 0:
                self.beeps.append(time.monotonic())
            self._player.stdin.write(tone if self.beeping and place < beep_chunks else silence)
            self._player.stdin.flush()
            chunk += 1


def onsets(connection):
    """For each beep that the camera received: the time of the part that carried its first sound,
    less the sound that followed it in the part."""
    parts = connection.parts_of("audio/mp2t")
    counts = [len(ts.elementary_stream(part.body, _TALK_PID)) for part in parts]
    loud = np.abs(decode_g711(connection.talk_audio(), "alaw", _ALAW_RATE).samples) > 0.1
    ends = np.cumsum(counts)
    found, quiet_since = [], 0
    for index in np.flatnonzero(loud):
        if index - quiet_since > 0.5 * _ALAW_RATE:
            part = int(np.searchsorted(ends, index, side="right"))
            if part < len(parts):
                found.append(parts[part].time - (ends[part] - index) / _ALAW_RATE)
        quiet_since = index
    return found


def delays(speaker, connection):
    """Each onset against the last beep that was handed over before it."""
    result = []
    for onset in onsets(connection):
        earlier = [beep for beep in speaker.beeps if beep <= onset]
        if earlier and onset - earlier[-1] < _BEEP_EVERY / 2:
            result.append(onset - earlier[-1])
    return result


def bench_talk(desktop, minutes=5):
    rows = []
    with Camera() as camera, Host(desktop) as host, contextlib.closing(Speaker(desktop)) as speaker:
        host.point_at(camera, speakerSampleRate=_ALAW_RATE)
        host.StartSpeaker()
        (connection,) = wait_until(lambda: camera.accepted("talk"), what="a talk session")
        wait_until(lambda: connection.talk_audio(), what="the first words")
        speaker.beeping = True
        time.sleep(minutes * 60)
        measured = delays(speaker, connection)
        minute = len(measured) // minutes
        first, last = measured[:minute], measured[-minute:]
        began = time.monotonic()
        host.StopSpeaker()
        stop = time.monotonic() - began
    rows.append((f"microphone to the camera's socket, median of the first minute ({len(first)} beeps)",
                 f"{statistics.median(first) * 1000:.0f} ms", "", "under 200 ms"))
    rows.append((f"the same in minute {minutes}", f"{statistics.median(last) * 1000:.0f} ms", "", "no growth"))
    rows.append(("StopSpeaker while talking", f"{stop * 1000:.0f} ms", "", "at most 200 ms"))
    rows.append(("StopSpeaker when the camera has stopped reading", f"{stalled_stop(desktop) * 1000:.0f} ms", "",
                 "at most 200 ms"))
    return rows


def stalled_stop(desktop):
    with Camera() as camera, Host(desktop) as host, contextlib.closing(Speaker(desktop)) as speaker:
        speaker.beeping = True
        host.point_at(camera, speakerSampleRate=16000)
        host.StartSpeaker()
        (connection,) = wait_until(lambda: camera.accepted("talk"), what="a talk session")
        wait_until(lambda: connection.talk_audio(), what="the first words")
        camera.options.reads = False
        time.sleep(5)  # the socket's buffers fill, and the sender blocks
        began = time.monotonic()
        host.StopSpeaker()
        return time.monotonic() - began


BENCHES = {"talk": bench_talk}
