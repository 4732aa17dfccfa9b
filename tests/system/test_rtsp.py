"""Live view over RTSP through the DLL, against GStreamer's RTSP server as the camera."""

import contextlib
import hashlib
import socket
import subprocess
import time
from pathlib import Path

import pytest

from camera import clips, encoding, scene

from .waiting import TIMEOUT

SERVER = Path(__file__).resolve().parents[1] / "camera" / "rtsp_server.py"
USER, PASSWORD, REALM = "admin", "secret", "Test camera"
CONNECTION_RTSP = 1
CONNECT_STATUS = {"none": 0, "connection": 1, "authentication": 2, "device": 4}
TONE_PITCH = 440
STOP_LIMIT = 0.2  # seconds


def digest_of(password):
    """The H(A1) that the page hands over in place of the password."""
    return hashlib.md5(f"{USER}:{REALM}:{password}".encode()).hexdigest()


def large_pictures(count=20, rate=5):
    """H.264 pictures of about 1.5 MB, numbered as the camera's are: lossless noise at 720p."""
    arguments = (
        f"-f rawvideo -pix_fmt rgb24 -s {scene.SIZE[0]}x{scene.SIZE[1]} -r {rate} -i - "
        "-vf scale=1280:720,setsar=1,format=yuv420p,noise=alls=40:allf=t "
        f"-c:v libx264 -preset ultrafast -qp 0 -x264-params bframes=0:keyint={rate} -f h264"
    )
    path = encoding.encoded("large.h264", arguments, (image.tobytes() for image in scene.pictures(count)))
    return path, path.stat().st_size // count


class RtspCamera:
    """The server runs until close(); it streams one of the test camera's clips, or a file of H.264."""

    def __init__(self, clip, *arguments):
        if clip in clips.RECIPES:
            codec = {"h264": "h264", "hevc": "h265"}[clips.RECIPES[clip].codec]
            path = clips.load(clip).path
        else:
            codec, path = "h264", clip
        command = ["/usr/bin/python3", SERVER, "--user", USER, "--password", PASSWORD, "--realm", REALM,
                   "--codec", codec, "--clip", path, *arguments]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            self.close()
            raise RuntimeError("the RTSP server did not start")
        self.port = int(line)

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def start_rtsp_camera():
    with contextlib.ExitStack() as cameras:

        def start(clip="h264-360p", *arguments):
            camera = RtspCamera(clip, *arguments)
            cameras.callback(camera.close)
            return camera

        yield start


@contextlib.contextmanager
def closed_port():
    """A port on loopback that refuses every connection."""
    with socket.socket() as reserved:
        reserved.bind(("127.0.0.1", 0))
        yield reserved.getsockname()[1]


@contextlib.contextmanager
def mute_server():
    """Accepts connections and never answers."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        listener.settimeout(TIMEOUT)
        yield listener


def point_at(host, port, digest=digest_of(PASSWORD), **properties):
    # The HTTP port goes unused over RTSP.
    host.configure(ip="127.0.0.1", port=1, streamtype=2, connectiontype=CONNECTION_RTSP)
    host.configure(rtspServerPort=port, username=USER, md5password=digest, **properties)


def play(host, port, digest=digest_of(PASSWORD), **properties):
    point_at(host, port, digest, **properties)
    host.call("PlayVideo")


def timed_stop(host):
    started = time.monotonic()
    assert host.StopVideo().result == 0
    return time.monotonic() - started


def assert_no_secret_printed(host, digest=digest_of(PASSWORD)):
    secrets = (digest, "Authorization", "response=")
    assert not any(secret in line for line in host.output for secret in secrets), "a secret was printed"


@pytest.mark.parametrize("clip", ["h264-360p", "h264-360p-slices", "h265-360p"])
def test_the_picture_moves_in_order_and_stops_at_once(desktop, host, start_rtsp_camera, clip):
    camera = start_rtsp_camera(clip)
    play(host, camera.port)
    seen = desktop.wait_for_motion(count=5)

    assert seen == sorted(seen)
    width, height = clips.RECIPES[clip].size
    assert (host.get_vWidth().out, host.get_vHeight().out) == (width, height)
    assert set(host.wparams("CONNECT_STATUS")) == {0}
    assert timed_stop(host) < STOP_LIMIT
    assert host.get_isVideoPlaying().out == 0
    assert_no_secret_printed(host)


def test_every_picture_sent_is_shown(desktop, host, start_rtsp_camera):
    camera = start_rtsp_camera("h264-360p")
    play(host, camera.port)
    desktop.wait_for_motion()
    seen = desktop.wait_for_motion(count=100)
    # A screenshot may now and then fall between two pictures.
    assert len(seen) >= 0.98 * (seen[-1] - seen[0] + 1)


def test_pictures_larger_than_half_a_megabyte_arrive_whole(desktop, host, start_rtsp_camera):
    path, picture_size = large_pictures()
    assert picture_size > 1_000_000
    camera = start_rtsp_camera(path, "--rate", "5")
    play(host, camera.port)
    # The number is at the bottom, which a cut picture loses first.
    seen = desktop.wait_for_motion(count=5)
    assert seen == list(range(seen[0], seen[0] + 5))


@pytest.mark.parametrize("codec", ["alaw", "mulaw"])
def test_the_tone_is_heard(desktop, host, start_rtsp_camera, codec):
    camera = start_rtsp_camera("h264-360p", "--tone", codec)
    play(host, camera.port)
    # Choosing the connection type silences the player.
    host.SetAudioVolume(100)
    desktop.wait_for_motion()
    desktop.wait_for_tone(TONE_PITCH)


@pytest.mark.parametrize(
    "arguments, digest, status",
    [
        ((), digest_of("wrong"), "authentication"),
        (("--mount", "/elsewhere"), digest_of(PASSWORD), "device"),
    ],
)
def test_a_refusal_reports_its_status(host, start_rtsp_camera, arguments, digest, status):
    camera = start_rtsp_camera("h264-360p", *arguments)
    play(host, camera.port, digest)
    host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS[status])
    assert_no_secret_printed(host, digest)


def test_a_server_that_cannot_be_reached_is_a_connection_error(host):
    with closed_port() as port:
        play(host, port)
        host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS["connection"])


def test_stop_returns_at_once_however_early_it_comes(host, start_rtsp_camera):
    camera = start_rtsp_camera("h264-360p")
    play(host, camera.port)
    assert timed_stop(host) < STOP_LIMIT
    with mute_server() as listener:
        play(host, listener.getsockname()[1])
        connection, _ = listener.accept()
        with connection:
            assert timed_stop(host) < STOP_LIMIT
    assert host.get_isVideoPlaying().out == 0
    assert CONNECT_STATUS["connection"] not in host.wparams("CONNECT_STATUS")
