"""The on-screen display from script, through the DLL: six titles and the camera's clock, where the
page puts them, what it reads back, and what the screen shows. The test camera's picture is 640 x
360, as is the host's window; the calm grey part of it lies behind every text placed here."""

from camera import scene

from .screen import to_pixels
from .waiting import wait_for_changes, wait_until

WIDTH, HEIGHT = scene.SIZE
INT_MIN, INT_MAX = -(2**31), 2**31 - 1
FONT = 24


def is_text(colour):
    """The text colour, Y 118 Cb 204 Cr 43, shows as about (0, 153, 253)."""
    red, green, blue = colour[:3]
    return red < 60 and 110 < green < 200 and blue > 200


def text_mask(desktop, left, top, right, bottom):
    """Which pixels of the box show text, row by row."""
    image = desktop.screenshot().convert("RGB")
    return tuple(tuple(is_text(image.getpixel((x, y))) for x in range(left, right)) for y in range(top, bottom))


def text_pixels(desktop, box):
    return sum(map(sum, text_mask(desktop, *box)))


def inside(x, y, width, height=FONT):
    """The box a text of the font drawn at the page position fills, less its frame."""
    left, top = to_pixels(x, y)
    return left + 3, top + 3, left + width, top + height - 3


def rightmost_text(desktop, box):
    mask = text_mask(desktop, *box)
    return max((box[0] + x for row in mask for x, drawn in enumerate(row) if drawn), default=None)


def test_titles_and_the_clock_show_where_the_page_put_them_and_read_back(desktop, playing):
    host = playing
    assert host.ShowOSD(0, 1, 2000, 1500, 0, FONT, "测试标题").result == 0
    assert host.ShowOSD(3, 1, 5000, 2000, 0, FONT, "OSD 3").result == 0
    assert host.ShowTime(1, 2000, 3500, 0, FONT).result == 0
    # Title 0 and the clock each have a place of their own.
    for what, box in [("title 0", inside(2000, 1500, 90)), ("title 3", inside(5000, 2000, 55)),
                      ("the clock", inside(2000, 3500, 180))]:
        wait_until(lambda: text_pixels(desktop, box) > 60, what=what)
    assert host.getOSDTitlePos(0).outs == [2000, 1500]
    assert host.getOSDTitlePos(3).outs == [5000, 2000]
    assert host.getOSDTimePos().outs == [2000, 3500]
    # Another text in the same place: the glyphs are the text's own, not a stand-in for each.
    title = inside(2000, 1500, 90)
    before = text_mask(desktop, *title)
    assert host.UpdateOSD(0, "测测测测").result == 0
    wait_until(lambda: text_mask(desktop, *title) != before, what="the new title")
    # Hidden, a title goes; the others stay.
    assert host.ShowOSD(3, 0, 5000, 2000, 0, FONT, "OSD 3").result == 0
    wait_until(lambda: text_pixels(desktop, inside(5000, 2000, 55)) == 0, what="title 3 to go")
    assert text_pixels(desktop, title) > 60


def test_the_clock_ticks_shows_the_week_day_and_survives_a_restart(desktop, playing):
    host = playing
    assert host.ShowTime(1, 2000, 3500, 0, FONT).result == 0
    left, top = to_pixels(2000, 3500)
    rows = (left, top + 3, WIDTH - 10, top + FONT - 3)

    def clock():
        return text_mask(desktop, *rows)

    wait_for_changes(clock, 3, what="the clock to tick twice")
    plain = rightmost_text(desktop, rows)

    assert host.put_bShowWeek(1).result == 0
    assert host.get_bShowWeek().outs == [0]  # one renderer draws
    # Three wide characters more: the clock grows to the right and stays where the page put it.
    wait_until(lambda: rightmost_text(desktop, rows) > plain + 2 * FONT, what="the week day")
    assert host.getOSDTimePos().outs == [2000, 3500]

    # A new stream of the same picture size keeps the graph, and the clock follows the new stream.
    assert host.StopVideo().result == 0
    assert host.PlayVideo().result == 0
    desktop.wait_for_motion(count=2)
    wait_for_changes(clock, 3, what="the clock to tick after the restart")


def test_the_members_refuse_as_the_page_expects(desktop, host, camera):
    # Before the picture runs: nothing is stored, and the reads are refused.
    assert host.ShowOSD(0, 1, 100, 100, 0, FONT, "early").result == 0
    assert host.ShowTime(1, 100, 100, 0, FONT).result == 0
    assert host.get_OSDArrLen().outs == [6]
    for reply in [host.getOSDTitlePos(0), host.getOSDTimePos(), host.put_bShowWeek(1), host.get_bShowWeek(),
                  host.put_OSDTitleStr(0, "x"), host.setOSDStatus(2)]:
        assert reply.result == 1
    assert host.setOSDStatus(1).result == 0
    assert host.setOSDSpacing(1, 2).result == 0
    assert host.UpdateOSDTime(-1).result == 0

    host.play(camera)
    desktop.wait_for_motion(count=2)
    assert host.put_OSDTitleStr(0, "NULL").result == 1
    assert host.put_OSDTitleStr(0, "null").result == 0
    for index, text in [(6, "x"), (-1, "x"), (0, None), (0, "x" * 128)]:
        assert host.put_OSDTitleStr(index, text).result == 1
    assert host.put_OSDTitleStr(5, "x" * 127).result == 0
    for index in (6, -1, INT_MAX, INT_MIN):
        assert host.getOSDTitlePos(index).result == 1
    assert host.ShowOSD(6, 1, 0, 0, 0, FONT, "x").result == 0
    assert host.setOSDStatus(2).result == 1
    assert host.setOSDStatus(0).result == 0
    assert host.setOSDStatus(1).result == 0

    # Boxes beyond the picture come back inside it; the font is at most 150 high.
    assert host.ShowTime(1, 9999, 9999, 0, 200).result == 0
    assert host.getOSDTimePos().outs == [0, (HEIGHT - 150) * 10000 // HEIGHT]
    assert host.ShowOSD(1, 1, 9999, 9999, 0, 40, "OSD").result == 0
    assert host.getOSDTitlePos(1).outs == [(WIDTH - 60) * 10000 // WIDTH, (HEIGHT - 40) * 10000 // HEIGHT]

    # No number from the page overruns anything, and the picture goes on.
    assert host.setOSDSpacing(INT_MAX, INT_MIN).result == 0
    assert host.ShowOSD(2, 1, 0, INT_MAX, INT_MAX, INT_MAX, "x" * 127).result == 0
    assert host.ShowOSD(4, 1, INT_MIN, INT_MIN, INT_MIN, INT_MIN, "x").result == 0
    assert host.ShowTime(1, INT_MAX, INT_MIN, INT_MIN, INT_MIN).result == 0
    assert host.ShowTime(1, INT_MIN, INT_MAX, 0, INT_MAX).result == 0
    assert host.put_bShowWeek(INT_MIN).result == 0
    assert host.setOSDStatus(1).result == 0
    desktop.wait_for_motion(count=2)
