"""The camera's sound: a steady tone in each audio format, each at a pitch of its own."""

import functools
import math
import struct
from dataclasses import dataclass

from . import encoding

LEVEL = 0.25  # the tone's amplitude, of full scale

# The private stream types. The last leaves the format to a WAVE or ADTS header on each frame.
_ALAW_8K, _MULAW_16K, _SELF_DESCRIBED = 0x90, 0x91, 0x92
_SETTLING_FRAMES = 25


@dataclass(frozen=True)
class Recipe:
    stream_type: int
    encoder: str
    rate: int
    pitch: int
    frame_samples: int
    frame_bytes: int | None = None  # None: ADTS frames, which tell their length
    wave: tuple[int, int] | None = None  # the format tag and the bits of a sample


RECIPES = {
    "aac": Recipe(_SELF_DESCRIBED, "aac", 16000, 440, 1024),
    "aac-44100": Recipe(_SELF_DESCRIBED, "aac", 44100, 490, 1024),
    "alaw": Recipe(_ALAW_8K, "pcm_alaw", 8000, 560, 320, 320),
    "mulaw": Recipe(_MULAW_16K, "pcm_mulaw", 16000, 620, 640, 640),
    "wave-alaw": Recipe(_SELF_DESCRIBED, "pcm_alaw", 8000, 680, 320, 320, wave=(6, 8)),
    "wave-mulaw": Recipe(_SELF_DESCRIBED, "pcm_mulaw", 8000, 740, 320, 320, wave=(7, 8)),
    "wave-adpcm": Recipe(_SELF_DESCRIBED, "adpcm_ima_wav", 8000, 800, 2041, 1024, wave=(17, 4)),
    "wave-g726": Recipe(_SELF_DESCRIBED, "g726 -b:a 32k", 8000, 880, 320, 160, wave=(69, 4)),
}


def _with_wave_header(recipe, frame):
    tag, bits = recipe.wave
    block = len(frame) if recipe.encoder == "adpcm_ima_wav" else 1
    form = struct.pack("<IHHIIHH", 16, tag, 1, recipe.rate, recipe.rate * bits // 8, block, bits)
    body = b"WAVEfmt " + form + b"data" + struct.pack("<I", len(frame)) + frame
    return b"RIFF" + struct.pack("<I", len(body)) + body


def _split_frames(recipe, stream):
    start = 0
    while start < len(stream):
        length = recipe.frame_bytes or int.from_bytes(stream[start + 3 : start + 6], "big") >> 5 & 0x1FFF
        yield stream[start : start + length]
        start += length


@functools.cache
def load(name, beeps=False):
    """The frames of that tone: whole periods from a settled encoder, which loop without a click.

    Beeps sound only in the first half of each second, from the first sample of the second: the
    loop then lasts whole seconds, and its first frame begins one. (Blocks of IMA ADPCM hold 2,041
    samples: at 8,000 Hz their loop lasts 2,041 s.)
    """
    recipe = RECIPES[name]
    if beeps:
        count = recipe.rate // math.gcd(recipe.rate, recipe.frame_samples)
    else:
        count = recipe.rate // math.gcd(recipe.rate, recipe.frame_samples * recipe.pitch)
    seconds = math.ceil((count + 2 * _SETTLING_FRAMES) * recipe.frame_samples / recipe.rate)
    signal = f"{LEVEL}*sin(2*PI*{recipe.pitch}*t)"
    if beeps:
        # The seconds counted from the first frame kept, past the settling ones. An AAC encoder's
        # frames come a frame late (its priming): the beep goes in that much early, so that it sounds
        # from the second's first sample, as the camera's time stamps say.
        delay = 1024 / recipe.rate if recipe.encoder == "aac" else 0
        shift = (delay - _SETTLING_FRAMES * recipe.frame_samples / recipe.rate) % 1
        signal += f"*lt(mod(t+{shift:.9f}\\,1)\\,0.5)"
    arguments = (
        f"-f lavfi -i aevalsrc={signal}:s={recipe.rate}:d={seconds} "
        f"-map 0:a -c:a {recipe.encoder} -f {'data' if recipe.frame_bytes else 'adts'}"
    )
    stream = encoding.encoded(f"{name}{'.beeps' if beeps else ''}.audio", arguments).read_bytes()
    frames = list(_split_frames(recipe, stream))[_SETTLING_FRAMES:][:count]
    return [_with_wave_header(recipe, frame) for frame in frames] if recipe.wave else frames
