"""The region, line and grid tools from script, through the DLL: what the page reads back and what
the screen shows. The test camera's picture is 640 x 360, as is the host's window."""

from .screen import GREY, HEIGHT, any_pixel_near, near, to_pixels
from .waiting import wait_until


def is_outline(colour):
    return min(colour) >= 150 and colour[1] >= 230


def is_line(colour):
    return colour[0] < 60 and colour[2] > 200


def test_a_rectangle_is_outlined_where_the_page_put_it_and_reads_back(desktop, playing):
    host = playing
    assert host.put_bROIOn(1).result == 0
    assert host.addROIRect(1000, 1500, 3000, 2500).result == 0
    assert host.getROIRectPos(0).outs == [1000, 1500, 3000, 2500]
    assert host.get_ROIArrLen().out == 1
    left, top = to_pixels(1000, 1500)
    right, bottom = to_pixels(4000, 4000)
    middle = ((left + right) // 2, (top + bottom) // 2)
    for edge in [(middle[0], top), (middle[0], bottom), (left, middle[1]), (right, middle[1])]:
        wait_until(lambda: any_pixel_near(desktop, edge, is_outline), what=f"the outline at {edge}")
    # The table of one is full. A number is no index: with nothing selected nothing goes, and once a
    # click has selected the region, it goes whatever the number.
    assert host.addROIRect(0, 0, 100, 100).result == 1
    assert host.delROIArr(5).result == 0
    assert host.getROIRectPos(0).outs == [1000, 1500, 3000, 2500]
    since = host.mark()
    desktop.click(middle)
    assert host.wait_message("REGION_SELECT", since=since).wparam == 0
    assert host.delROIArr(5).result == 0
    assert host.getROIRectPos(0).outs == [-1, -1, -1, -1]
    assert host.addROIRect(1000, 1500, 3000, 2500).result == 0
    assert host.delROIArr(-1).result == 0
    assert host.getROIRectPos(0).outs == [-1, -1, -1, -1]


def test_covers_are_translucent_and_go_with_their_tool(desktop, playing):
    host = playing
    host.put_bRegionCoverOn(1)
    # Over the grey box, which stands still.
    for x in (4000, 6000):
        assert host.addRegionCoverRect(x, 1500, 1000, 2000).result == 0
    inside = to_pixels(4500, 2500)
    expected = tuple(round(0.73 * grey + 0.27 * cover) for grey, cover in zip(GREY, (0x55, 0xCC, 0xFF)))
    wait_until(lambda: near(desktop.screenshot().getpixel(inside), expected), what="a translucent cover")
    # The position reads back aligned as the camera places areas: the top on a row of four.
    assert host.getRegionCoverPos(1).outs == [6000, 52 * 10000 // HEIGHT, 1000, 2000]
    host.put_bRegionCoverOn(0)
    host.put_bROIOn(1)
    wait_until(lambda: near(desktop.screenshot().getpixel(inside), GREY), what="the cover to go")


def test_a_crossing_line_and_an_intrusion_area_are_drawn_with_their_labels(desktop, playing):
    host = playing
    host.put_BorderDetection(1)
    assert host.addBorderDetection(-1, 1000, 2000, 4000, 8000, "AtoB").result == 0
    assert host.getBorderDetectionPos(0, 4).outs == [[1000, 2000, 4000, 8000]]
    quarter = to_pixels(1750, 3500)
    wait_until(lambda: any_pixel_near(desktop, quarter, is_line), what="the crossing line")

    host.put_BorderDetection(0)
    host.put_RegionInvasion(1)
    corners = [5000, 2000, 8000, 2500, 7500, 7000, 5500, 6000]
    assert host.addRegionInvasion(-1, *corners).result == 0
    assert host.wparams("REGION_SELECT")[-1] == 0
    outs = host.getRegionInvasionPos(0, 8).outs[0]
    assert all(abs(a - b) <= 100 for a, b in zip(outs, corners))
    edge = to_pixels(6500, 2250)
    wait_until(lambda: any_pixel_near(desktop, edge, is_outline), what="the edge of the area")


def test_the_tools_exclude_each_other_and_refuse_what_does_not_fit(playing):
    host = playing
    assert host.put_bROIOn(1).result == 0
    assert host.put_bRegionCoverOn(1).result == 0
    assert host.get_bRegionCoverOn().out == 0
    assert host.put_bROIOn(0).result == 0
    assert host.put_RegionInvasion(1).result == 0
    assert host.getRegionInvasionPos(0, 4).result == 1
    assert host.getRegionInvasionPos(0, 8).outs == [[-1] * 8]
    assert host.put_RegionInvasion(0).result == 0
    assert host.setACReso(0, 4).result == 1
    assert host.setHighlightRect(-1, 0).result == 1  # only in the second mouse behaviour
    assert host.put_areaCompensation(1).result == 0
    assert host.put_whiteBalance(1).result == 0  # the pair may be on together
    assert host.setACReso(4, 3).result == 0
    assert host.addACRect(1, 1, 2, 1).result == 0
    assert host.getACPos(0).outs == [1, 1, 2, 1]


def test_a_ptz_cover_from_the_page_is_handed_back_once_while_the_picture_runs(playing):
    host = playing
    host.put_bRegionCoverPTZOn(1)
    # On pixels that the camera's alignment keeps: even columns, rows that are multiples of 4.
    corners = [1000, 1000, 4000, 2000, 3750, 5000, 1250, 4000]
    assert host.startPTZRegionCoverEdit(*corners).result == 0
    assert host.wparams("PTZ_COVER_EDIT")[-1] == 2
    assert host.get_curPTZRegionCoverCnt().out == 1
    assert host.endPTZRegionCoverEdit(0, 7).result == 1
    assert host.endPTZRegionCoverEdit(0, 8).outs == [corners]
    assert host.wparams("PTZ_COVER_EDIT")[-1] == 0
    assert host.get_curPTZRegionCoverCnt().out == 0
    assert host.endPTZRegionCoverEdit(0, 8).outs == [[-1] * 8]

    assert host.startPTZRegionCoverEdit(*corners).result == 0
    host.StopVideo()
    assert host.endPTZRegionCoverEdit(0, 8).result == 1
