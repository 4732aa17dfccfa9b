"""A camera that misbehaves on each of the three roads, through the DLL.

Whatever the camera does, the host lives, its calls return promptly, the page is told what the player
posts for the case, the picture comes back by itself, and every recording made meanwhile plays.
"""

import contextlib
import threading
import time

import pytest

from camera import clips
from camera.encoding import picture_md5s

from .media import assert_decodes
from .test_recording import RECORD_FILE
from .test_rtsp import STOP_LIMIT, RtspCamera
from .test_rtsp import play as play_rtsp
from .waiting import wait_until

ROADS = ("older", "multipart", "rtsp")
CONNECT_STATUS = {"none": 0, "connection": 1, "device": 4}
DRIP = 0.005  # seconds between bytes, and between datagrams
REBOOT = 10  # seconds: longer than the player takes to notice and to try again
PROMPT = 2  # seconds within which a member returns, whatever the camera does
RECOVERY = 60  # seconds for the slowest road to notice a silent camera and come back
CODECS = {"h264": "h264", "hevc": "h265"}


class HttpCamera:
    """The test camera on the older stream or on the multipart session."""

    def __init__(self, start_camera, multipart, clip):
        self.camera = start_camera(clip=clip)
        self._properties = {"bMultipartPreview": 1} if multipart else {}

    def play(self, host):
        host.play(self.camera, **self._properties)

    def begin(self, fault):
        options = self.camera.options
        match fault:
            case "silence":
                options.stall = True
            case "drip":
                options.drip = DRIP
            case "garbage":
                options.garbage = True
            case "cut":
                self.camera.cut()
            case "reboot":
                self.camera.reboot(REBOOT)

    def end(self):
        options = self.camera.options
        options.stall, options.drip, options.garbage = False, 0, False

    def spoiled(self):
        return sum(connection.spoiled for connection in self.camera.connections)

    def switch(self, clip):
        self.camera.options.clip = clip


class FaultyRtspCamera(RtspCamera):
    """The RTSP server, told its faults through its standard input; a reboot ends it and starts it anew."""

    def __init__(self, clip):
        super().__init__(clip)
        self._clip = clip
        self._lock = threading.Lock()
        self._reboot = None

    def play(self, host):
        play_rtsp(host, self.port)

    def command(self, line):
        with self._lock:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()

    def begin(self, fault):
        match fault:
            case "silence":
                self.command("stall 1")
            case "drip":
                self.command(f"drip {DRIP}")
            case "garbage":
                self.command("garbage 1")
            case "cut":
                self.command("cut")
            case "reboot":
                super().close()
                self._reboot = threading.Timer(REBOOT, self._power_on)
                self._reboot.start()

    def end(self):
        if not self._reboot:
            for line in ("stall 0", "drip 0", "garbage 0"):
                self.command(line)

    def spoiled(self):
        with self._lock:
            self.process.stdin.write("spoiled\n")
            self.process.stdin.flush()
            return int(self.process.stdout.readline())

    def switch(self, clip):
        self.command(f"switch {CODECS[clips.RECIPES[clip].codec]} {clips.load(clip).path}")

    def close(self):
        if self._reboot:
            self._reboot.cancel()
            self._reboot.join()
        super().close()

    def _power_on(self):
        super().__init__(self._clip, "--port", str(self.port))


@pytest.fixture
def start_road(start_camera):
    """Takes the road and the clip to start with."""
    with contextlib.ExitStack() as cameras:

        def start(road, clip="h264-360p"):
            if road == "rtsp":
                camera = FaultyRtspCamera(clip)
                cameras.callback(camera.close)
                return camera
            return HttpCamera(start_camera, road == "multipart", clip)

        yield start


class Recording:
    """Records from now until stop(), which returns the files that were made meanwhile."""

    def __init__(self, host, desktop):
        self._host = host
        assert host.Record().out == 1
        first = desktop.native_path(host.getFileStoragePath(RECORD_FILE).out)
        self._folder = first.parent
        self._before = set(self._folder.glob("*.mp4")) - {first}
        # The file begins at a key picture.
        wait_until(lambda: host.GetCameraTime().out >= 1, what="a second of recording")

    def stop(self):
        assert self._host.StopRecord().result == 0
        self._host.wait_message("RECORD_STATE", wparam=0)
        return sorted(set(self._folder.glob("*.mp4")) - self._before)


def pictures_of(path, names):
    """The (clip, number) of each picture of the file; None for a picture that no clip has."""
    known = {md5: (name, number) for name in names for number, md5 in enumerate(clips.load(name).md5s)}
    return [known.get(md5) for md5 in picture_md5s(path)]


def assert_plays(files, names, seconds=1):
    """Each file decodes to pictures that the camera sent, of one clip; together they last long enough."""
    assert files, "no file was recorded"
    shown = []
    for path in files:
        assert_decodes(path)
        pictures = pictures_of(path, names)
        numbers = [picture and picture[1] for picture in pictures]
        assert None not in pictures, f"{path.name} holds pictures that the camera never sent: {numbers}"
        assert len({name for name, _ in pictures}) <= 1, f"{path.name} mixes two formats"
        shown += pictures
    assert len(shown) >= seconds * clips.RATE
    return {name for name, _ in shown}


def assert_prompt(host):
    started = time.monotonic()
    for member in ("get_isVideoPlaying", "GetCameraTime", "get_vWidth"):
        host.call(member, timeout=PROMPT)
    assert time.monotonic() - started < PROMPT


def assert_stops_at_once(host):
    started = time.monotonic()
    assert host.StopVideo().result == 0
    assert time.monotonic() - started < STOP_LIMIT
    assert host.get_isVideoPlaying().out == 0
    assert host.process.poll() is None


# Whether the player ends the session and connects anew, and what else the page may be told then.
FAULTS = {
    "silence": (True, set()),
    "drip": (False, set()),
    "garbage": (False, set()),
    "cut": (True, set()),
    "reboot": (True, {CONNECT_STATUS["connection"]}),
}


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("road", ROADS)
def test_the_player_lives_through_the_fault_and_the_picture_comes_back(desktop, host, start_road, road, fault):
    camera = start_road(road)
    camera.play(host)
    desktop.wait_for_motion()
    recording = Recording(host, desktop)
    since = host.mark()
    camera.begin(fault)

    reconnects, told = FAULTS[fault]
    if reconnects:
        host.wait_message("VIDEO_SOCK_RESTART", since=since, timeout=RECOVERY)
    else:
        spoiled = camera.spoiled()
        wait_until(lambda: camera.spoiled() > spoiled + 500, what="the fault")
    assert_prompt(host)
    camera.end()
    desktop.wait_for_motion(timeout=RECOVERY)

    statuses = host.wparams("CONNECT_STATUS", since)
    # Over RTSP a session that the server lets fall reports it; the other roads leave it to reconnection.
    if road == "rtsp" and reconnects:
        told = told | {CONNECT_STATUS["device"]}
    assert set(statuses) <= {CONNECT_STATUS["none"], *told}
    assert told <= set(statuses), "the page was not told"
    assert not statuses or statuses[-1] == CONNECT_STATUS["none"]
    assert_plays(recording.stop(), ["h264-360p"])
    assert_stops_at_once(host)


@pytest.mark.parametrize(
    "road, first, second",
    [
        ("older", "h264-360p", "h265-360p"),
        ("multipart", "h265-360p", "h264-360p"),
        ("multipart", "h264-240p", "h264-360p"),
        ("rtsp", "h264-360p", "h265-360p"),
        ("rtsp", "h265-360p", "h264-360p"),
        ("rtsp", "h264-240p", "h264-360p"),
    ],
)
def test_a_new_codec_or_size_while_recording_goes_into_a_file_of_its_own(
    desktop, host, start_road, road, first, second
):
    camera = start_road(road, first)
    camera.play(host)
    desktop.wait_for_motion()
    recording = Recording(host, desktop)
    since = host.mark()
    camera.switch(second)

    # The HTTP roads change within the session; an RTSP server ends it, and the player connects anew.
    host.wait_message("VIDEO_SOCK_RESTART" if road == "rtsp" else "VIDEO_RESTART", since=since)
    width, height = clips.RECIPES[second].size
    wait_until(lambda: (host.get_vWidth().out, host.get_vHeight().out) == (width, height), what="the new size")
    desktop.wait_for_motion()
    recorded = host.GetCameraTime().out
    wait_until(lambda: host.GetCameraTime().out >= recorded + 2, what="two seconds of the new format")
    assert_prompt(host)
    assert assert_plays(recording.stop(), [first, second], seconds=3) == {first, second}
    assert_stops_at_once(host)
