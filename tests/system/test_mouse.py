"""Editing with the real mouse through the DLL: the page's read-backs and the screen agree."""

import pytest

from .desktop import RIGHT_BUTTON
from .screen import HEIGHT, WIDTH, any_pixel_near, near, page, settled, wait_for_the_whole_picture, \
    zoom_in_with_the_wheel
from .test_regions import is_line, is_outline
from .waiting import wait_until


def test_a_rectangle_is_drawn_moved_and_resized(desktop, playing):
    host = playing
    host.put_bROIOn(1)
    desktop.drag((100, 80), (200, 150), (300, 200))
    drawn = settled(lambda: host.getROIRectPos(0).outs)
    assert drawn == [*page(100, 80), 200 * 10000 // WIDTH, 120 * 10000 // HEIGHT]
    wait_until(lambda: any_pixel_near(desktop, (200, 80), is_outline), what="the top edge")

    desktop.drag((200, 140), (250, 160), (260, 170))  # inside: the rectangle follows
    moved = settled(lambda: host.getROIRectPos(0).outs)
    assert moved[:2] == list(page(160, 110)) and moved[2:] == drawn[2:]

    desktop.drag((360, 170), (400, 170), (420, 170))  # its right edge
    resized = settled(lambda: host.getROIRectPos(0).outs)
    assert resized[:2] == moved[:2] and resized[2] == 260 * 10000 // WIDTH
    wait_until(lambda: any_pixel_near(desktop, (420, 200), is_outline), what="the new right edge")


def click_an_area(desktop, host, corners):
    """Clicks the corners of the intrusion tool's first area; its read-back, which is checked."""
    for corner in corners:
        desktop.click(corner)
    area = settled(lambda: host.getRegionInvasionPos(0, 8).outs[0])
    expected = [value for corner in corners for value in page(corner[0] & ~1, corner[1] & ~3)]
    assert all(abs(a - b) <= 100 for a, b in zip(area, expected)), area
    return area


def test_an_area_is_clicked_corner_by_corner_and_a_line_end_to_end(desktop, playing):
    host = playing
    host.put_RegionInvasion(1)
    area = click_an_area(desktop, host, [(350, 60), (600, 80), (580, 300), (380, 280)])
    wait_until(lambda: any_pixel_near(desktop, (475, 70), is_outline), what="the area's first edge")
    desktop.drag((480, 180), (450, 170), (440, 160))  # inside: the area follows
    moved = settled(lambda: host.getRegionInvasionPos(0, 8).outs[0])
    shift = [-40 if i % 2 == 0 else -20 for i in range(8)]
    assert all(abs(a - (b + d * 10000 // (WIDTH if i % 2 == 0 else HEIGHT))) <= 100
               for i, (a, b, d) in enumerate(zip(moved, area, shift))), moved

    host.put_RegionInvasion(0)
    host.put_BorderDetection(1)
    desktop.click((50, 50))
    desktop.click((200, 300))
    line = settled(lambda: host.getBorderDetectionPos(0, 4).outs[0])
    assert all(abs(a - b) <= 100 for a, b in zip(line, [*page(50, 48), *page(200, 300)])), line
    wait_until(lambda: any_pixel_near(desktop, (88, 112), is_line), what="the line")
    # Its second end, pressed a little beside the last click, which would make a double click.
    desktop.drag((203, 303), (300, 310), (400, 320))
    stretched = settled(lambda: host.getBorderDetectionPos(0, 4).outs[0])
    assert stretched[:2] == line[:2] and abs(stretched[2] - page(400, 320)[0]) <= 100, stretched


def test_the_wheel_zooms_around_the_cursor_and_a_right_click_ends_it(desktop, playing):
    host = playing
    zoom_in_with_the_wheel(desktop, host)

    desktop.click((160, 90), RIGHT_BUTTON)
    host.wait_message("DZOOM_EXIT", 8)
    assert host.get_bDigitalZoomOn().out == 0
    wait_for_the_whole_picture(desktop)


def test_a_title_is_dragged_and_stays_in_the_picture(desktop, playing):
    host = playing
    assert host.ShowOSD(0, 1, 1000, 1000, 0, 24, "拖动标题").result == 0
    start = settled(lambda: host.getOSDTitlePos(0).outs)
    left, top = start[0] * WIDTH // 10000, start[1] * HEIGHT // 10000
    grab = (left + 10, top + 10)
    desktop.drag(grab, (grab[0] + 50, grab[1] + 30), (grab[0] + 100, grab[1] + 60))
    moved = settled(lambda: host.getOSDTitlePos(0).outs)
    assert abs(moved[0] - page(left + 100, 0)[0]) <= 50 and abs(moved[1] - page(0, top + 60)[1]) <= 100, moved
    # Dragged far beyond the right edge, it stops there.
    grab = (moved[0] * WIDTH // 10000 + 10, moved[1] * HEIGHT // 10000 + 10)
    desktop.drag(grab, (grab[0] + 400, grab[1]), (WIDTH - 1, grab[1]))
    pushed = settled(lambda: host.getOSDTitlePos(0).outs)
    assert 5000 < pushed[0] < 10000


def test_a_ptz_cover_and_a_focus_area_are_drawn_with_the_mouse(desktop, playing):
    host = playing
    host.put_bRegionCoverPTZOn(1)
    desktop.drag((100, 100), (200, 150), (300, 250))
    host.wait_message("PTZ_COVER_EDIT", 1)
    assert settled(lambda: host.get_curPTZRegionCoverCnt().out) == 1
    inside = (200, 175)
    wait_until(lambda: not near(desktop.screenshot().getpixel(inside), (0, 0, 0), 0), what="the cover")
    # With a limit, a press on empty space draws no cover though the table has room. The title that
    # the next drag moves shows that the press before it has been handled.
    host.put_bRegionCoverPTZOn(1)
    assert host.get_curPTZRegionCoverCnt().out == 0
    host.put_RegionCoverPTZLimit(1)
    assert host.ShowOSD(0, 1, 7000, 7000, 0, 24, "限").result == 0
    title = settled(lambda: host.getOSDTitlePos(0).outs)
    desktop.drag((400, 100), (450, 150), (500, 200))
    grab = (title[0] * WIDTH // 10000 + 10, title[1] * HEIGHT // 10000 + 10)
    desktop.drag(grab, (grab[0] + 20, grab[1]), (grab[0] + 40, grab[1]))
    wait_until(lambda: host.getOSDTitlePos(0).outs != title, what="the title to move")
    assert host.get_curPTZRegionCoverCnt().out == 0

    host.put_bRegionCoverPTZOn(0)
    host.put_bRegionFocusOn(1)
    since = host.mark()
    desktop.drag((320, 90), (400, 150), (480, 270))
    host.wait_message("AREA_DRAWN", since=since)
    # The drawn rectangle is the host's to read; the picture keeps none.
    assert host.get_bRegionFocusOn().out == 1


def test_in_the_second_behaviour_the_page_starts_the_line_that_a_press_began(desktop, playing):
    host = playing
    host.put_OverLineDetectionOn(1)
    assert host.setIllegalStatus(1).result == 0
    since = host.mark()
    desktop.click((100, 100))
    assert host.wait_message("REGION_SELECT", since=since).wparam == -1
    assert host.getOverLineDetectionPos(0, 4).outs == [[-1] * 4]  # a press alone starts nothing
    assert host.setHighlightRect(-1, 0).result == 0
    desktop.click((400, 250))
    line = settled(lambda: host.getOverLineDetectionPos(0, 4).outs[0])
    assert all(abs(a - b) <= 100 for a, b in zip(line, [*page(100, 100), *page(400, 248)])), line


def clipped(host, free):
    """Whether the mouse is kept in a part of the screen, as while a drag or a drawing goes on."""
    return host.clip().outs != free


@pytest.mark.parametrize("refuse, allow", [("put_bROIOn", "put_bROIOn"), ("setOSDStatus", "setOSDStatus")],
                         ids=["tool-switched-off", "editing-forbidden"])
def test_a_release_that_edits_nothing_still_ends_the_press(desktop, playing, refuse, allow):
    host = playing
    free = host.clip().outs
    host.put_bROIOn(1)
    desktop.press((100, 80))
    desktop.move((200, 150))
    wait_until(lambda: host.getROIRectPos(0).outs != [-1] * 4 and clipped(host, free), what="the drag")
    host.call(refuse, 0)
    desktop.release()
    wait_until(lambda: not clipped(host, free), what="the mouse to be let go")
    host.call(allow, 1)
    host.put_bROIOn(1)  # an empty table again
    # A new drag draws from its own press, not from the one that was refused.
    desktop.drag((160, 90), (320, 180), (480, 270))
    assert settled(lambda: host.getROIRectPos(0).outs) == [*page(160, 90), *page(320, 180)]


def test_a_shape_tool_switched_off_between_corners_lets_the_mouse_go(desktop, playing):
    host = playing
    free = host.clip().outs
    host.put_RegionInvasion(1)
    for corner in [(350, 60), (600, 80)]:
        desktop.click(corner)
    wait_until(lambda: clipped(host, free), what="the mouse kept in the window between the corners")
    host.put_RegionInvasion(0)
    wait_until(lambda: not clipped(host, free), what="the mouse to be let go")
    # Switched on again, the tool draws a new area from its first corner.
    host.put_RegionInvasion(1)
    click_an_area(desktop, host, [(100, 60), (300, 80), (280, 300), (120, 280)])


@pytest.mark.parametrize("areas, selected", [(4, None), (1, 0)],
                         ids=["begun-on-a-full-table", "another-area-selected"])
def test_a_right_click_abandons_only_the_area_being_drawn(desktop, playing, areas, selected):
    host = playing
    host.put_RegionInvasion(1)
    assert host.setIllegalStatus(1).result == 0
    for i in range(areas):
        left = 500 + 2400 * i
        assert host.addRegionInvasion(-1, left, 1000, left + 1500, 1000, left + 1500, 3000, left, 3000).result == 0
    finished = [host.getRegionInvasionPos(i, 8).outs[0] for i in range(areas)]
    since = host.mark()
    desktop.click((320, 250))  # below the areas
    host.wait_message("REGION_SELECT", since=since)
    assert host.setHighlightRect(-1, 0).result == 0  # the page begins the drawing there
    if selected is not None:
        assert host.setHighlightRect(selected, 0).result == 0
    desktop.move((400, 300))
    desktop.click((400, 300), RIGHT_BUTTON)
    # The next press on empty space is no corner of it any more: the page hears of it.
    since = host.mark()
    desktop.click((200, 320))
    host.wait_message("REGION_SELECT", since=since)
    assert [host.getRegionInvasionPos(i, 8).outs[0] for i in range(areas)] == finished
    if areas < 4:
        assert host.getRegionInvasionPos(areas, 8).outs == [[-1] * 8]  # the half-drawn area went
