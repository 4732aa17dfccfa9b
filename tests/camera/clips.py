"""The camera's video: the scene, encoded as cameras do it: no B-frames, a key picture a second."""

import functools
import re
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

from . import encoding, scene, tones

RATE = 25
_DELIMITER = bytes.fromhex("00000001 09f0")


@dataclass(frozen=True)
class Recipe:
    codec: str
    size: tuple[int, int]
    parameters: str = ""  # more for the encoder
    delimiter: bool = False
    realistic: bool = False  # sensor noise at 4 Mbit/s, for benchmarks; slow to make


RECIPES = {
    "h264-360p": Recipe("h264", (640, 360)),
    "h264-360p-delimiter": Recipe("h264", (640, 360), delimiter=True),
    "h264-360p-slices": Recipe("h264", (640, 360), ":slices=4"),
    "h264-240p": Recipe("h264", (320, 240)),
    "h264-720p": Recipe("h264", (1280, 720)),
    "h264-1080p": Recipe("h264", (1920, 1080), realistic=True),
    "h265-360p": Recipe("hevc", (640, 360)),
    "h265-360p-cra": Recipe("hevc", (640, 360), ":open-gop=1"),
    "h265-720p": Recipe("hevc", (1280, 720)),
    "h265-1080p": Recipe("hevc", (1920, 1080), realistic=True),
}

_GROUPS = f"bframes=0:keyint={RATE}:min-keyint={RATE}:scenecut=0"
_ENCODERS = {
    "h264": f"-c:v libx264 -preset veryfast -x264-params {_GROUPS}",
    "hevc": f"-c:v libx265 -preset ultrafast -x265-params {_GROUPS}:open-gop=0:repeat-headers=1:info=0"
    ":log-level=error",
}


@dataclass(frozen=True)
class Clip:
    path: Path
    codec: str
    size: tuple[int, int]
    pictures: list[bytes]  # by their numbers

    @functools.cached_property
    def md5s(self):
        """Of the decoded pictures, by their numbers."""
        return encoding.picture_md5s(self.path)


def _make(recipe):
    (width, height), seconds = recipe.size, 10 if recipe.realistic else 20
    quality = ",noise=alls=8:allf=t -b:v 4M -maxrate 4M -bufsize 4M" if recipe.realistic else " -crf 23"
    arguments = (
        f"-f rawvideo -pix_fmt rgb24 -s {scene.SIZE[0]}x{scene.SIZE[1]} -r {RATE} -i - "
        f"-vf scale={width}:{height},setsar=1,format=yuv420p{quality} "
        f"{_ENCODERS[recipe.codec]}{recipe.parameters} -f {recipe.codec}"
    )
    chunks = (image.tobytes() for image in scene.pictures(seconds * RATE))
    return encoding.encoded(f"{height}p.{recipe.codec}", arguments, chunks, Path(scene.__file__).read_bytes())


def _split_pictures(stream, codec):
    """A picture begins with whatever follows a slice, unless that is a further slice of the same picture."""
    starts, after_slice = [0], False
    for start_code in re.finditer(b"\0?\0\0\1", stream):
        unit = stream[start_code.end() : start_code.end() + 3]
        if codec == "h264":
            is_slice, is_first = unit[0] & 0x1F <= 5, unit[1] & 0x80
        else:
            is_slice, is_first = unit[0] >> 1 < 32, unit[2] & 0x80
        if after_slice and (is_first or not is_slice):
            starts.append(start_code.start())
        after_slice = is_slice
    return [stream[start:end] for start, end in zip(starts, [*starts[1:], None])]


@functools.cache
def load(name):
    """The clip of that name, made now if need be."""
    recipe = RECIPES[name]
    path = _make(recipe)
    prefix = _DELIMITER if recipe.delimiter else b""
    pictures = [prefix + picture for picture in _split_pictures(path.read_bytes(), recipe.codec)]
    return Clip(path, recipe.codec, recipe.size, pictures)


def make_small_clips():
    """Makes all but the benchmarks' clips, and the tones."""
    with ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(_make, [recipe for recipe in RECIPES.values() if not recipe.realistic]))
        list(pool.map(tones.load, tones.RECIPES))
