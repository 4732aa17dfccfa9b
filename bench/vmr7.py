"""Live view on the fallback renderer: how many 1080p pictures a second reach the screen when the
Video Mixing Renderer 9 cannot be had and our presenter scales and draws each one itself, from the
test camera and as fast as the presenter takes them."""

import re
import subprocess
import time

from camera import Camera
from live_view import NUMBERS, watch
from system import BUILD, ROOT
from system.host import Host

UNIT_TESTS = BUILD / "unit_tests.exe"
CAPACITY_TEST = "Presenter7Graph.PresentsFullHdIntoAHalfSizeWindow"


def bench_vmr7(desktop, seconds=8):
    rows = []
    for clip in ("h264-1080p", "h265-1080p"):
        with Camera(clip=clip) as camera, Host(desktop, "--without-vmr9") as host:
            host.play(camera)
            desktop.wait_for_motion(timeout=60)
            started = time.monotonic()
            seen = watch(desktop, seconds)
            spent = time.monotonic() - started
            (stream,) = camera.accepted("stream")
            due = [picture for picture in stream.pictures if started <= picture.time <= started + seconds - 0.5]
            shown = [picture for picture in due if seen.get(picture.number % NUMBERS, 0) >= picture.time]
            rate = len(shown) / max(spent - 0.5, 0.001)
            rows.append((f"{clip} at 25 a second on the fallback renderer: pictures shown a second", f"{rate:.1f}",
                         "", "20 or more"))
    # The camera sends no faster than 25 a second: the presenter's own pace is measured without it.
    output = subprocess.check_output([ROOT / "scripts" / "wine", UNIT_TESTS, f"--gtest_filter={CAPACITY_TEST}"],
                                     env=desktop.environment, text=True)
    rate = re.search(r"(\d+) pictures a second", output).group(1)
    rows.append(("1080p RGB pictures through the fallback renderer into a 960 x 540 window, as fast as they come",
                 f"{rate} a second", "", "20 or more"))
    return rows


BENCHES = {"vmr7": bench_vmr7}
