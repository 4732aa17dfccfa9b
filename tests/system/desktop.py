"""The screen, mouse, keyboard, speaker, microphone and drives that the Windows programs have."""

import contextlib
import os
import subprocess
import tempfile
from pathlib import Path, PureWindowsPath

from PIL import ImageGrab

from camera import scene

from . import ROOT
from .sound import Sound
from .waiting import TIMEOUT, wait_for_changes, wait_until

# The host's window, unless a test asks for another size: (left, top, right, bottom).
WINDOW = (0, 0, *scene.SIZE)
LEFT_BUTTON, RIGHT_BUTTON, WHEEL_UP, WHEEL_DOWN = 1, 3, 4, 5

_RATE = 48000
_PCM = ["--raw", "--format=s16le", f"--rate={_RATE}", "--channels=1", "--latency-msec=30"]


class Desktop:
    """The one that the environment names with DISPLAY, PULSE_SERVER and WINEPREFIX."""

    def __init__(self, environment):
        self.environment = dict(environment)

    @classmethod
    @contextlib.contextmanager
    def private(cls):
        script = ROOT / "scripts" / "private-desktop"
        with subprocess.Popen([script], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True) as keeper:
            settings = dict(line.split("=", 1) for line in iter(lambda: keeper.stdout.readline().strip(), ""))
            if not settings:
                raise RuntimeError(f"{script} failed")
            yield cls({**os.environ, **settings})

    def screenshot(self, box=WINDOW):
        """A PIL image of the box; of the whole screen for None."""
        return ImageGrab.grab(box, xdisplay=self.environment["DISPLAY"])

    def picture_number(self, box=WINDOW):
        """Of the test camera's picture that fills the box; None when there is none."""
        return scene.read_number(self.screenshot(box))

    def wait_for_motion(self, box=WINDOW, count=3, timeout=TIMEOUT):
        """The numbers of the next so many different pictures that are seen."""
        return wait_for_changes(lambda: self.picture_number(box), count, timeout, "a moving picture")

    def listen(self, seconds=0.5):
        """What the speaker plays from now on."""
        command = ["parec", "--device=@DEFAULT_MONITOR@", *_PCM]
        with self._running(command, stdout=subprocess.PIPE) as recorder:
            pcm = recorder.stdout.read(2 * round(seconds * _RATE))
        if not pcm:
            raise RuntimeError("parec recorded nothing")
        return Sound.from_pcm(pcm, _RATE)

    def wait_for_tone(self, pitch, timeout=TIMEOUT):
        """The first sound of that pitch that is heard."""

        def heard():
            sound = self.listen()
            return sound if sound.has_pitch(pitch) else None

        return wait_until(heard, timeout, f"a tone of {pitch} Hz")

    @contextlib.contextmanager
    def playing_tone(self, pitch, seconds=60, level=0.25):
        """Plays into the speaker, whose monitor is the microphone, until the block or the tone ends."""
        with tempfile.NamedTemporaryFile(buffering=0) as file:
            file.write(Sound.tone(pitch, seconds, level, _RATE).to_pcm())
            with self._running(["paplay", *_PCM, file.name]):
                yield

    def xdotool(self, *arguments):
        command = ["xdotool", *map(str, arguments)]
        return subprocess.check_output(command, env=self.environment, text=True, timeout=TIMEOUT)

    def move(self, point):
        self.xdotool("mousemove", *point)

    def press(self, point):
        """Holds the left button down at the point, until release."""
        self.xdotool("mousemove", *point, "mousedown", LEFT_BUTTON)

    def release(self):
        self.xdotool("mouseup", LEFT_BUTTON)

    def click(self, point, button=LEFT_BUTTON, times=1):
        self.xdotool("mousemove", *point, "click", "--repeat", times, "--delay", 50, button)

    def drag(self, start, *points):
        """Presses the left button at the start, passes the points and lets go at the last."""
        # Without the pauses Wine would merge the moves into one.
        moves = [word for point in points for word in ("sleep", 0.05, "mousemove", *point)]
        press, release = ("mousedown", LEFT_BUTTON), ("sleep", 0.05, "mouseup", LEFT_BUTTON)
        self.xdotool("mousemove", *start, *press, *moves, *release)

    def press_key(self, name):
        """By its X name, such as "Escape" or "alt+Return"."""
        self.xdotool("key", name)

    def native_path(self, windows_path):
        path = PureWindowsPath(windows_path)
        drive = Path(self.environment["WINEPREFIX"], "dosdevices", path.drive.lower())
        return drive.joinpath(*path.parts[1:]).resolve()

    @staticmethod
    def windows_path(native_path):
        return str(PureWindowsPath("Z:", Path(native_path).resolve()))

    @contextlib.contextmanager
    def _running(self, command, **pipes):
        with subprocess.Popen(command, env=self.environment, **pipes) as process:
            try:
                yield process
            finally:
                process.kill()
