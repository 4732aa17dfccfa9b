"""What the tools' tests read off the screen. The test camera's picture is 640 x 360, as is the
host's window, so a window pixel is a video pixel."""

from camera import scene

from .desktop import WHEEL_UP
from .waiting import wait_until

WIDTH, HEIGHT = scene.SIZE
GREY = (128, 126, 128)  # the box that stands still in every picture
OUTSIDE_BOX = (40, 150)  # left of the grey box until a zoom widens it


def to_pixels(x, y):
    """A point of the page, in 1/10000 of the picture."""
    return x * WIDTH // 10000, y * HEIGHT // 10000


def page(x, y):
    """A window point, as the page reads it."""
    return x * 10000 // WIDTH, y * 10000 // HEIGHT


def near(colour, expected, tolerance=14):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def any_pixel_near(desktop, point, test, reach=2):
    """Whether a pixel within reach of the point passes the test."""
    image = desktop.screenshot().convert("RGB")
    x, y = point
    return any(test(image.getpixel((x + dx, y + dy))) for dx in range(-reach, reach + 1)
               for dy in range(-reach, reach + 1))


def settled(read):
    """The read-back once two in a row agree: the host handles the mouse as it comes."""
    seen = []

    def same():
        seen.append(read())
        return len(seen) > 1 and seen[-1] == seen[-2] and seen[-1]

    return wait_until(same, what="the edit to settle")


def zoom_in_with_the_wheel(desktop, host):
    """Eight notches at a point of the grey box: the box then covers a place left of it, and the
    point under the cursor stays on the box."""
    assert not near(desktop.screenshot().getpixel(OUTSIDE_BOX), GREY)
    assert host.put_bDigitalZoomOn(1).result == 0
    for _ in range(8):
        desktop.click((160, 90), WHEEL_UP)
    wait_until(lambda: near(desktop.screenshot().getpixel(OUTSIDE_BOX), GREY), what="the zoomed picture")
    assert near(desktop.screenshot().getpixel((160, 90)), GREY)


def wait_for_the_whole_picture(desktop):
    wait_until(lambda: not near(desktop.screenshot().getpixel(OUTSIDE_BOX), GREY), what="the whole picture")
