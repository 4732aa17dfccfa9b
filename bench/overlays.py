"""What the tools' overlays cost a 1080p picture: the decoder's drawing of 128 motion rectangles,
six titles and the clock, timed alone, and the CPU that 128 rectangles with their covers add to
live view."""

import subprocess

from camera import Camera
from recording import cores_over
from system import BUILD, ROOT
from system.host import Host
from system.waiting import wait_until

PROGRAM = BUILD / "overlay_bench.exe"
PICTURES_PER_SECOND = 25


def bench_overlays(desktop, seconds=10):
    drawing = float(subprocess.check_output([ROOT / "scripts" / "wine", PROGRAM], env=desktop.environment,
                                            text=True).split()[-1])
    with Camera(clip="h264-1080p") as camera, Host(desktop) as host:
        host.play(camera)
        desktop.wait_for_motion(timeout=60)
        plain = cores_over(host.process.pid, seconds)
        assert host.MotionDetection(2).result == 0
        for index in range(128):
            x, y = index % 16 * 600 + 50, index // 16 * 1200 + 50
            assert host.addMDRect(x, y, 500, 1000).result == 0
        wait_until(lambda: host.getMDPos(127).outs[0] != -1, what="the rectangles")
        covered = cores_over(host.process.pid, seconds)
    added_ms = (covered - plain) * 1000 / PICTURES_PER_SECOND
    return [
        ("overlays on a 1080p picture: 128 rectangles, six titles and the clock, drawn by the decoder",
         f"{drawing:.2f} ms", "", "under 2 ms"),
        ("128 rectangles with covers in 1080p live view: CPU added per picture", f"{added_ms:.2f} ms", "",
         "under 2 ms"),
    ]


BENCHES = {"overlays": bench_overlays}
