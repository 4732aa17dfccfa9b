"""What the page drew and placed over the picture outlives a new graph, through the DLL: the camera
comes back at another size or with another codec, and the tools, the titles and the clock read back,
answer and show where they were in the picture. The host's window is 640 x 360."""

import pytest

from .screen import any_pixel_near, to_pixels
from .test_osd import FONT, inside, text_pixels
from .test_playback import START, start_playback
from .test_regions import is_line, is_outline
from .waiting import wait_until

TITLE = (5000, 6000)
CLOCK = (5000, 1000)


class Rectangle:
    """The region of interest: a table of one."""

    shape = [1000, 1500, 3000, 2500]
    edges = [to_pixels(2500, 1500), to_pixels(2500, 4000), to_pixels(1000, 2750), to_pixels(4000, 2750)]
    drawn = staticmethod(is_outline)

    def place(self, host):
        assert host.put_bROIOn(1).result == 0
        assert host.addROIRect(*self.shape).result == 0

    def read(self, host):
        return host.getROIRectPos(0).outs

    def answers(self, host):
        assert host.addROIRect(0, 0, 100, 100).result == 1  # full
        assert host.delROIArr(-1).result == 0
        assert host.addROIRect(*self.shape).result == 0
        assert self.read(host) == self.shape


class Line:
    """A crossing line of the border detection, which takes four."""

    shape = [[1000, 2000, 4000, 8000]]
    edges = [to_pixels(1750, 3500)]
    drawn = staticmethod(is_line)

    def place(self, host):
        assert host.put_BorderDetection(1).result == 0
        assert host.addBorderDetection(-1, *self.shape[0], "AtoB").result == 0

    def read(self, host):
        return host.getBorderDetectionPos(0, 4).outs

    def answers(self, host):
        assert host.addBorderDetection(-1, 6000, 2000, 9000, 8000, "BtoA").result == 0
        assert host.getBorderDetectionPos(1, 4).outs == [[6000, 2000, 9000, 8000]]


def switch_to(host, camera, clip, width, height):
    since = host.mark()
    camera.options.clip = clip
    host.wait_message("VIDEO_RESTART", since=since)
    wait_until(lambda: (host.get_vWidth().out, host.get_vHeight().out) == (width, height), what="the new stream")


def shows(desktop, tool):
    for edge in tool.edges:
        wait_until(lambda: any_pixel_near(desktop, edge, tool.drawn), what=f"the shape at {edge}")


@pytest.mark.parametrize("first, second", [("h264-720p", "h264-360p"), ("h264-360p", "h265-360p")])
@pytest.mark.parametrize("tool", [Rectangle(), Line()], ids=["rectangle", "line"])
def test_the_tools_the_titles_and_the_clock_outlive_a_new_stream(desktop, host, start_camera, first, second, tool):
    camera = start_camera(clip=first)
    host.play(camera)
    desktop.wait_for_motion(count=2)
    tool.place(host)
    assert host.ShowOSD(0, 1, *TITLE, 0, FONT, "标题").result == 0
    assert host.ShowTime(1, *CLOCK, 0, FONT).result == 0
    assert host.getOSDTitlePos(0).outs == list(TITLE)

    switch_to(host, camera, second, 640, 360)
    desktop.wait_for_motion(count=2)
    assert tool.read(host) == tool.shape
    assert host.getOSDTitlePos(0).outs == list(TITLE)
    assert host.getOSDTimePos().outs == list(CLOCK)
    shows(desktop, tool)
    wait_until(lambda: text_pixels(desktop, inside(*TITLE, 2 * FONT)) > 30, what="the title")
    wait_until(lambda: text_pixels(desktop, inside(*CLOCK, 19 * FONT // 2)) > 60, what="the clock")
    tool.answers(host)


# Playback builds its graph anew for every start; a recording of another size brings one more.
def test_a_region_outlives_the_new_graph_of_a_recording_of_another_size(desktop, host, start_camera):
    camera = start_camera(clip="h264-720p")
    start_playback(host, camera, START + 40)
    desktop.wait_for_motion(count=2)
    tool = Rectangle()
    tool.place(host)
    switch_to(host, camera, "h264-360p", 640, 360)
    desktop.wait_for_motion(count=2)
    assert tool.read(host) == tool.shape
    shows(desktop, tool)
    tool.answers(host)
