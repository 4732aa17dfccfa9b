"""What the clips show, and how to read it back from a screenshot of any size.

Areas are (left, top, right, bottom) in fractions of the picture.
"""

import numpy as np
from PIL import Image, ImageDraw

SIZE = (640, 360)

# Nothing moves here, so whatever differs from CALM_COLOUR was drawn by the player.
CALM_AREA = (0.15, 0.10, 0.85, 0.54)
CALM_COLOUR = (128, 128, 128)

# Name: area and colour. The last two stay in view when the middle is magnified.
PATCHES = {
    "red": ((0.00, 0.00, 0.10, 0.15), (220, 30, 30)),
    "green": ((0.90, 0.00, 1.00, 0.15), (30, 200, 30)),
    "blue": ((0.00, 0.75, 0.10, 0.90), (30, 30, 220)),
    "yellow": ((0.90, 0.75, 1.00, 0.90), (230, 220, 30)),
    "cyan": ((0.40, 0.55, 0.45, 0.62), (30, 210, 210)),
    "magenta": ((0.55, 0.55, 0.60, 0.62), (210, 30, 210)),
}

# From far to near: the height of the ridge, and the colour.
_HILLS = [(0.66, (96, 130, 160)), (0.73, (70, 130, 110)), (0.81, (45, 105, 70))]

# The picture's number and a check value, as black and white blocks along the bottom.
_CHECK_BITS = 6
_BLOCKS = [(i / 16, 0.90, (i + 1) / 16, 1.00) for i in range(16)]


def _code(number):
    return number << _CHECK_BITS | (number * 37 + 21) % (1 << _CHECK_BITS)


def to_pixels(area, size):
    """The area as a box in an image of that size."""
    return tuple(round(fraction * extent) for fraction, extent in zip(area, size * 2))


def colour_in(image, area):
    """The median colour of the area, which a thin line drawn across it does not change."""
    pixels = np.asarray(image.crop(to_pixels(area, image.size)).convert("RGB"))
    return tuple(int(value) for value in np.median(pixels.reshape(-1, 3), axis=0))


def read_number(image):
    """The number of the picture that fills the image; None when it shows no such picture."""
    row = image.crop(to_pixels((0, 0.93, 1, 0.97), image.size)).convert("L")
    code = 0
    for block in np.array_split(np.asarray(row), len(_BLOCKS), axis=1):
        level = np.median(block)
        if 80 < level < 175:
            return None
        code = code << 1 | int(level > 128)
    number = code >> _CHECK_BITS
    return number if code == _code(number) else None


def _draw_landscape(image, phase):
    width, height = SIZE
    draw = ImageDraw.Draw(image)
    x = np.arange(0, width + 1, 4)
    for waves, (level, colour) in enumerate(_HILLS, 1):
        angle = 2 * np.pi * waves * (x / width + phase)
        y = height * (level + 0.04 * np.sin(angle) + 0.015 * np.sin(3 * angle))
        draw.polygon([*zip(x.tolist(), y.tolist()), (width, height), (0, height)], fill=colour)
    ball_x = width * (0.5 + 0.35 * np.sin(4 * np.pi * phase))
    ball_y = height * (0.86 - 0.18 * abs(np.sin(20 * np.pi * phase)))
    draw.ellipse((ball_x - 13, ball_y - 13, ball_x + 13, ball_y + 13), fill=(250, 160, 60))


def pictures(count):
    """RGB images of SIZE, numbered from 0. The last one leads smoothly into the first."""
    shades = np.linspace((90, 150, 220), (255, 225, 190), SIZE[1]).astype(np.uint8)
    sky = Image.fromarray(shades[:, np.newaxis]).resize(SIZE)
    for number in range(count):
        image = sky.copy()
        _draw_landscape(image, number / count)
        bits = f"{_code(number):0{len(_BLOCKS)}b}"
        blocks = [(area, "white" if bit == "1" else "black") for area, bit in zip(_BLOCKS, bits)]
        for area, colour in [(CALM_AREA, CALM_COLOUR), *PATCHES.values(), *blocks]:
            image.paste(colour, to_pixels(area, SIZE))
        yield image
