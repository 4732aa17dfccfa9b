"""The fallback renderer, through the DLL: in a host whose process cannot create the Video Mixing
Renderer 9, the picture, the zoom and the tools' overlays come through the platform's Video Mixing
Renderer 7 and our presenter, which draws them itself. The test camera's picture is 640 x 360, as is
the host's window."""

import pytest

from camera import scene

from .host import Host
from .screen import near, to_pixels, wait_for_the_whole_picture, zoom_in_with_the_wheel
from .waiting import wait_until
VMR9_MISSING = "Video Mixing Renderer (VMR9) capabilities are required"
SHAPES = (0x5E, 0xED, 0xFC)  # every region tool's shapes on this renderer
TEXT, FRAME = (0x10, 0x10, 0xB4), (0x10, 0x10, 0xEB)  # the titles and the clock
CORNERS = ("red", "green", "blue", "yellow")


def shows_near(desktop, point, colour, reach=2):
    """Whether a pixel within reach of the point shows the colour."""
    image = desktop.screenshot().convert("RGB")
    x, y = point
    return any(near(image.getpixel((x + dx, y + dy)), colour) for dx in range(-reach, reach + 1)
               for dy in range(-reach, reach + 1))


def corner_colours(image):
    return {name: scene.colour_in(image, scene.PATCHES[name][0]) for name in CORNERS}


@pytest.fixture
def playing(desktop, start_host, camera):
    host = start_host("--without-vmr9")
    host.play(camera)
    desktop.wait_for_motion(count=2)
    return host


def test_the_picture_moves_the_right_way_up_in_the_colours_of_the_other_renderer(desktop, start_host, camera):
    with Host(desktop) as other:
        other.play(camera)
        desktop.wait_for_motion(count=2)
        vmr9 = desktop.screenshot()
    host = start_host("--without-vmr9")
    host.play(camera)
    numbers = desktop.wait_for_motion(count=3)
    assert len(set(numbers)) == 3
    vmr7 = desktop.screenshot()
    # The number blocks along the bottom read only the right way up; the corners tell the colours.
    expected = corner_colours(vmr9)
    for name, colour in corner_colours(vmr7).items():
        assert near(colour, expected[name], 16), (name, colour, expected[name])
        assert near(colour, scene.PATCHES[name][1], 12), (name, colour)
    assert host.message_boxes == [VMR9_MISSING]


def test_each_build_of_the_graph_tells_of_the_missing_renderer_once(desktop, start_host, start_camera):
    camera = start_camera(clip="h264-240p")
    host = start_host("--without-vmr9")
    host.play(camera)
    desktop.wait_for_motion()
    assert host.message_boxes == [VMR9_MISSING]
    # A new picture size builds the graph again, with a presenter of its own.
    since = host.mark()
    camera.options.clip = "h265-360p"
    host.wait_message("VIDEO_RESTART", since=since)
    wait_until(lambda: host.get_vWidth().out == 640, what="the new size")
    desktop.wait_for_motion()
    assert host.message_boxes == [VMR9_MISSING] * 2


def test_the_wheel_zooms_the_picture(desktop, playing):
    host = playing
    zoom_in_with_the_wheel(desktop, host)
    assert host.put_bDigitalZoomOn(0).result == 0
    wait_for_the_whole_picture(desktop)


def test_a_rectangle_an_area_a_line_and_the_osd_are_drawn(desktop, playing):
    host = playing
    assert host.put_bROIOn(1).result == 0
    assert host.addROIRect(1000, 1500, 3000, 2500).result == 0
    assert host.getROIRectPos(0).outs == [1000, 1500, 3000, 2500]
    left, top = to_pixels(1000, 1500)
    right, bottom = to_pixels(4000, 4000)
    for edge in [((left + right) // 2, top), ((left + right) // 2, bottom), (left, (top + bottom) // 2)]:
        wait_until(lambda: shows_near(desktop, edge, SHAPES), what=f"the rectangle's edge at {edge}")
    assert host.ShowOSD(0, 1, 1000, 7000, 0, 24, "标题 VMR7").result == 0
    assert host.ShowTime(1, 6000, 500, 0, 20).result == 0
    x, y = to_pixels(*host.getOSDTitlePos(0).outs)
    wait_until(lambda: shows_near(desktop, (x, y + 12), FRAME), what="the title's frame")
    image = desktop.screenshot().convert("RGB")
    glyphs = [image.getpixel((x + dx, y + dy)) for dx in range(3, 80) for dy in range(3, 21)]
    assert sum(near(colour, TEXT, 30) for colour in glyphs) > 20

    host.put_bROIOn(0)
    host.put_RegionInvasion(1)
    assert host.addRegionInvasion(-1, 5000, 2000, 8000, 2500, 7500, 7000, 5500, 6000).result == 0
    wait_until(lambda: shows_near(desktop, to_pixels(6500, 2250), SHAPES), what="the edge of the area")

    host.put_RegionInvasion(0)
    host.put_BorderDetection(1)
    assert host.addBorderDetection(-1, 1000, 2000, 4000, 8000, "AtoB").result == 0
    wait_until(lambda: shows_near(desktop, to_pixels(1750, 3500), SHAPES), what="the crossing line")
    # The area went with its tool.
    assert not shows_near(desktop, to_pixels(6500, 2250), SHAPES)


def drawn(desktop, shapes=(), clear=(), labels=()):
    """Whether one screenshot shows the shapes' colour at each of the points, not at the clear
    ones, and the labels' colour at the others."""
    image = desktop.screenshot().convert("RGB")
    return (all(near(image.getpixel(point), SHAPES) for point in shapes)
            and not any(near(image.getpixel(point), SHAPES) for point in clear)
            and all(near(image.getpixel(point), TEXT, 30) for point in labels))


# The picture, the window and the drawing surface are all 640 x 360, so page units map to pixels
# as they do to the video: x / 10000 * 640, y / 10000 * 360.
def test_the_shapes_stand_where_this_renderer_puts_them(desktop, playing):
    host = playing
    # A frame two pixels wide inside the box from (80, 90) to (240, 180), without corner blocks.
    assert host.put_bROIOn(1).result == 0
    assert host.addROIRect(1250, 2500, 2500, 2500).result == 0
    wait_until(lambda: drawn(desktop,
                             shapes=[(120, 90), (120, 91), (120, 179), (120, 180), (80, 112), (81, 112),
                                     (239, 112), (240, 112)],
                             clear=[(120, 89), (120, 92), (120, 178), (79, 112), (82, 112), (238, 112),
                                    (78, 88), (84, 94)]),
               what="the rectangle's frame")

    # A selected four-point area from (320, 90) round to (320, 270): edges two pixels thick, markers
    # of 4, and its number at p1, the highest of its points.
    host.put_bROIOn(0)
    host.put_RegionInvasion(1)
    assert host.addRegionInvasion(-1, 5000, 2500, 8750, 2500, 8750, 7500, 5000, 7500).result == 0
    wait_until(lambda: drawn(desktop,
                             shapes=[(440, 89), (440, 90), (559, 180), (560, 180), (440, 269), (440, 270),
                                     (562, 271)],
                             clear=[(440, 88), (440, 91), (558, 180), (561, 180), (563, 270), (562, 272)],
                             labels=[(320, 90), (321, 91)]),
               what="the area's edges, markers and label")

    # Three level lines drawn rightward at y = 180, one for each direction; the last is selected.
    # Arrows are K = 20 long from each middle, their heads open; A lies above.
    host.put_RegionInvasion(0)
    host.put_BorderDetection(1)
    for x1, x2, word in [(625, 3125, "AtoB"), (3750, 6250, "BtoA"), (6875, 9375, "both")]:
        assert host.addBorderDetection(-1, x1, 5000, x2, 5000, word).result == 0
    wait_until(lambda: drawn(desktop,
                             # B's tip of the first, A's of the second, both of the selected third,
                             # each a column left of the middle.
                             shapes=[(119, 200), (319, 160), (519, 160), (520, 160), (519, 200), (520, 200)],
                             # No arrow on the other sides, and none beyond the tips.
                             clear=[(119, 160), (119, 165), (319, 200), (319, 195), (119, 203), (319, 157),
                                    (519, 156), (519, 204)],
                             # The side labels at their arrows' heads, the first line's own to its left.
                             labels=[(115, 211), (116, 212), (324, 88), (325, 89), (515, 211), (524, 88),
                                     (0, 180), (1, 181)]),
               what="the crossing lines' arrows and labels")


def test_a_line_along_the_bottom_of_the_picture_is_drawn_on_its_last_row(desktop, playing):
    host = playing
    assert host.put_BorderDetection(1).result == 0
    # From (160, 360) to (480, 360): a pixel thick, one row above the line, on the window's last row.
    assert host.addBorderDetection(-1, 2500, 10000, 7500, 10000, "AtoB").result == 0
    wait_until(lambda: drawn(desktop, shapes=[(200, 359), (280, 359), (400, 359)],
                             clear=[(200, 357), (280, 357), (400, 357)]),
               what="the line on the last row")


def test_a_new_picture_size_keeps_the_regions_and_the_osd(desktop, start_host, start_camera):
    camera = start_camera(clip="h264-240p")
    host = start_host("--without-vmr9")
    host.play(camera)
    desktop.wait_for_motion()
    assert host.put_bROIOn(1).result == 0
    assert host.addROIRect(1250, 2500, 2500, 2500).result == 0
    assert host.ShowOSD(0, 1, 5000, 7000, 0, 24, "标题").result == 0
    title = host.getOSDTitlePos(0).outs
    since = host.mark()
    camera.options.clip = "h264-360p"
    host.wait_message("VIDEO_RESTART", since=since)
    wait_until(lambda: host.get_vWidth().out == 640, what="the new size")
    desktop.wait_for_motion()
    assert host.get_bROIOn().out == 1
    assert host.getROIRectPos(0).outs == [1250, 2500, 2500, 2500]
    assert host.getOSDTitlePos(0).outs[:2] == title[:2]
    wait_until(lambda: drawn(desktop, shapes=[(120, 90), (120, 91)], clear=[(120, 92)]),
               what="the rectangle on the new presenter")
    x, y = to_pixels(*title[:2])
    wait_until(lambda: shows_near(desktop, (x, y + 12), FRAME), what="the title on the new presenter")
