"""A hostile page: every scriptable member in random order, with arguments that no sane page sends,
before, while and after the player plays, plays back, records and talks. No call may crash the host
or keep it, and a normal live view must still show a moving picture at the end.

The seed comes from VK_HOSTILE_SEED, or is drawn and printed; a failure names it and the last calls,
and the same seed repeats the same calls. VK_HOSTILE_CALLS sets the number of calls in each phase.
"""

import json
import os
import random
import re
import time

import pytest

from . import ROOT
from .host import HostError
from .test_playback import start_playback
from .test_talk import talked
from .waiting import wait_until

# The workers of one parallel run share its id, and so draw one seed.
SEED = int(os.environ.get("VK_HOSTILE_SEED") or
           random.Random(os.environ.get("PYTEST_XDIST_TESTRUNUID")).randrange(1 << 32))
CALLS = int(os.environ.get("VK_HOSTILE_CALLS") or 300)
BOUND = 10  # seconds that one call may take on a busy machine
SHOWN = 12  # of the last calls, in a failure's message

# They start Explorer, whose window would cover the picture.
LEFT_OUT = {"openStoragePath", "openFileStoragePath"}
# Members that start, stop, switch, add and delete: drawn more often, so that they meet one another
# in every order.
LIFECYCLE = re.compile(r"^(Play|Stop|Record|StartSpeaker|playback$|stopPlayback|pausePlayback|SetFullScreen"
                       r"|Change|setPlayback|put_.*(Invasion|Detection|On)$|MotionDetection|add|del|start|end"
                       r"|download|stopDownloading|sendAudioData)")

INT_MAX, INT_MIN = 2**31 - 1, -(2**31)
NUMBERS = [INT_MIN, INT_MIN + 1, -10001, -10000, -101, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 17, 31,
           32, 100, 101, 255, 256, 1000, 8000, 9999, 10000, 10001, 16000, 65535, 65536, INT_MAX - 1, INT_MAX]
FACTORS = [float("nan"), float("inf"), float("-inf"), -1e308, -1.0, 0.0, 5e-324, 0.5, 1.0, 1.5, 64.0, 64.5, 1e308]
TEXTS = [
    None, "", " ", "a" * 65536, "管" * 32768, '"', "'", '\\"', 'a" b="c', "%s%s%s%n", "%", "%00", "%d%x%p",
    "..", "..\\..\\..\\windows\\win.ini", "../../../etc/passwd", "/", "\\", "C:\\", "\\\\?\\C:\\x",
    "\\\\server\\share\\x", "CON", "NUL", "a\0b", "\0", "\r\nX-Injected: 1", "\t\b\f", "管理员", "摄像机 😀",
    "\ud800", "\udc00", "a\ud800b", "\udfff\ud800", "\ufffe\uffff", "\u202eevil", "AtoB", "BtoA", "both",
    "left", "right", "1/1", "4/1", "1/4", "0/0", "1/0", "-1/1", "1,2", "[1]", "127.0.0.1", "0.0.0.0",
    "256.256.256.256", "::1", "UklGRiQAAABXQVZF", "AAAA" * 4096, "=", '{"a":1}', "<script>", "$(reboot)",
    "; del *", "a" * 255, "a" * 256, "a" * 257,
]


def scriptable_members():
    """(name, parameter kinds, inert) of each scriptable member, from the class's own header."""
    header = (ROOT / "include" / "vkcamera" / "camera_base.h").read_text()
    body = header.split("---- The scriptable members")[1].split("// clang-format on")[0]
    kind = re.compile(r"(const wchar_t\*|wchar_t\*\*|long\*|int\*|long|int|unsigned|double)\s*\w*")
    members = []
    for found in re.finditer(r"(// Inert\.\n\s*)?virtual long (\w+)\(([^)]*)\);[ \t]*(//[^\n]*)?", body):
        said_before, name, parameters, comment = found.groups()
        kinds = [kind.fullmatch(each.strip()).group(1) for each in parameters.split(",") if each.strip()]
        members.append((name, kinds, bool(said_before) or (comment or "").strip() == "// inert"))
    return members


MEMBERS = [member for member in scriptable_members() if member[0] not in LEFT_OUT]


def draw_arguments(rng, kinds):
    """The words of one call, as values; the host gives every out-parameter itself."""
    values = []
    for kind in kinds:
        if kind in ("long", "int"):
            values.append(rng.choice(NUMBERS) if rng.random() < 0.8 else rng.randint(-20000, 20000))
        elif kind == "unsigned":
            values.append(rng.randint(0, 8))  # the host's buffer of corners
        elif kind == "double":
            values.append(rng.choice(FACTORS))
        elif kind == "const wchar_t*":
            values.append(rng.choice(TEXTS))
    return values


def shown(value):
    if isinstance(value, str) and len(value) > 40:
        return json.dumps(value[:12]) + f"...({len(value)})"
    return json.dumps(value)


class HostilePage:
    """Draws the calls from the seed and keeps them, so that a failure can tell what came before."""

    def __init__(self, host, phase):
        self.host = host
        self.phase = phase
        self.rng = random.Random(f"{SEED}-{phase}")
        self.done = []  # (line as shown, seconds, result)
        self.lifecycle = [member for member in MEMBERS if LIFECYCLE.match(member[0])]

    def fail(self, why):
        last = "\n".join(f"  {line}  ({seconds:.2f} s) -> {result}" for line, seconds, result in self.done[-SHOWN:])
        pytest.fail(f"{why}\nVK_HOSTILE_SEED={SEED}, phase {self.phase}, after {len(self.done)} calls; the last:\n"
                    f"{last}", pytrace=False)

    def call(self, name, values=(), inert=False):
        line = " ".join([name, *map(json.dumps, values)])  # ASCII escapes carry lone surrogates too
        self.done.append([" ".join([name, *map(shown, values)]), 0.0, None])
        began = time.monotonic()
        try:
            reply = self.host.call_line(line, timeout=BOUND)
        except HostError as error:
            self.fail(str(error))
        self.done[-1][1:] = [time.monotonic() - began, reply.result]
        if inert and reply.result != 0:
            self.fail(f"{name} does nothing and must return 0, not {reply.result}")
        return reply

    def run(self, count=CALLS):
        for _ in range(count):
            if self.rng.random() < 0.1:
                # Lets the threads' messages in between the calls: pictures, restarts, failures.
                self.host.send_line(f"wait {self.rng.randint(10, 300)}")
            if self.done and self.rng.random() < 0.1:
                name, values, inert = self.previous  # the same call twice
            else:
                name, kinds, inert = self.rng.choice(self.lifecycle if self.rng.random() < 0.3 else MEMBERS)
                values = draw_arguments(self.rng, kinds)
            self.previous = name, values, inert
            self.call(name, values, inert)


def tidy(page):
    """What a page does to see the whole picture again: no tool, no shape, no title, no zoom."""
    for name, _, _ in MEMBERS:
        if re.fullmatch(r"put_(b.*On|MDOccludeOn|RegionInvasion|BorderDetection|OverLineDetectionOn|areaCompensation"
                        r"|whiteBalance)", name):
            page.call(name, [0])
    page.call("MotionDetection", [0])
    page.call("delACRect", [0])
    for index in range(6):
        page.call("ShowOSD", [index, 0, 0, 0, 0, 0, ""])
    page.call("ShowTime", [0, 0, 0, 0, 0])
    page.call("SetVideoZoom", [1.0])


def live_view_comes_back(desktop, host, camera, page):
    """After the storm, stop everything and play as a page would that sets all that live view reads."""
    for name in ("StopSpeaker", "stopDownloading", "StopRecord", "stopPlayback", "StopVideo"):
        page.call(name)
    try:
        host.setPlayVideoChannel(0)
        port = camera.port
        host.point_at(camera, vhttpdInnerPort=port, vhttpdExtPort=port, connectiontype=0, bMultipartPreview=0,
                      streamresolution=0, audiostreamtype=0, authtype=1, timeout=10, cloud=0, useragent="")
        host.SetFluncy(0)
        page.call("PlayVideo")
        wait_until(lambda: time.sleep(0.1) or host.get_isVideoPlaying().out == 1, what="the video to run")
        tidy(page)
        desktop.press_key("Escape")  # out of full screen, if a call went into it
        desktop.wait_for_motion()
    except (HostError, TimeoutError) as error:
        page.fail(f"no moving picture at the end: {error}")


def before_playing(desktop, host, camera):
    host.point_at(camera)


def playing_live(desktop, host, camera):
    host.play(camera)
    desktop.wait_for_motion(count=2)


def playing_back(desktop, host, camera):
    start_playback(host, camera, camera.options.recording_start + 10)
    desktop.wait_for_motion(count=2)


def recording(desktop, host, camera):
    playing_live(desktop, host, camera)
    assert host.Record().out == 1


def talking(desktop, host, camera):
    playing_live(desktop, host, camera)
    assert host.StartSpeaker().result == 0
    talked(camera)


def stopped(desktop, host, camera):
    playing_live(desktop, host, camera)
    assert host.StopVideo().result == 0


@pytest.mark.parametrize("browser", ["ie", "other"])
@pytest.mark.parametrize("setup", [before_playing, playing_live, playing_back, recording, talking, stopped],
                         ids=lambda setup: setup.__name__)
def test_random_hostile_calls_neither_crash_nor_hang_and_the_picture_comes_back(desktop, start_host, start_camera,
                                                                             setup, browser):
    print(f"VK_HOSTILE_SEED={SEED}")
    host = start_host("--browser", browser)
    # A camera that lets everybody in: a clip upload sends no credentials, and one that the login
    # refuses waits out its reads on the page's thread.
    camera = start_camera(logins=())
    setup(desktop, host, camera)
    page = HostilePage(host, f"{setup.__name__}-{browser}")
    page.run()
    line, seconds, _ = max(page.done, key=lambda done: done[1])
    print(f"the slowest call: {line} ({seconds:.2f} s)")
    live_view_comes_back(desktop, host, camera, page)
    try:
        host.close()
    except HostError as error:
        page.fail(f"the host did not end cleanly: {error}")


@pytest.mark.parametrize("first", [[], ["stopPlayback"]], ids=["rebuilt", "stopped"])
def test_one_escape_leaves_full_screen_after_its_graph_was_rebuilt_or_taken_away(desktop, host, camera, first):
    playing_back(desktop, host, camera)
    assert host.SetFullScreen().result == 0
    for name in first:
        assert host.call(name).result == 0
    since = host.mark()
    host.PlayVideo()  # playback builds its graph anew; after the stop it is live view that starts
    host.wait_message("STREAM_STATUS", wparam=1, since=since)
    desktop.press_key("Escape")
    desktop.wait_for_motion()
