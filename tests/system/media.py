"""FFmpeg as the judge of files. Whatever it complains about raises AssertionError."""

import json
import subprocess
import tempfile

import numpy as np

from camera import clips, tones
from camera.encoding import decode, picture_md5s

from .sound import Sound


def probe(path, entries="format:stream"):
    """What ffprobe shows of these entries, for example "packet=pts_time,codec_type"."""
    command = ["ffprobe", "-v", "error", "-of", "json", "-show_entries", entries, path]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode or done.stderr:
        raise AssertionError(f"ffprobe cannot read {path}:\n{done.stderr}")
    return json.loads(done.stdout)


def assert_decodes(path):
    """Every stream of the file, to its end."""
    decode(path, "-map 0 -fps_mode passthrough -enc_time_base -1 -f null")


def picture_numbers(path, clip):
    """The number of each picture of the file in the named clip; None for one that is not exactly in it."""
    numbers = {md5: number for number, md5 in enumerate(clips.load(clip).md5s)}
    return [numbers.get(md5) for md5 in picture_md5s(path)]


def is_unbroken(numbers, clip):
    """Whether there are numbers, and each follows the one before in the named clip, which loops."""
    if not numbers or numbers[0] is None:
        return False
    length = len(clips.load(clip).pictures)
    return numbers == [(numbers[0] + step) % length for step in range(len(numbers))]


def sound_of(path, rate=16000):
    return Sound.from_pcm(decode(path, f"-map 0:a -ac 1 -ar {rate} -f s16le"), rate)


def decode_g711(data, law, rate):
    """The law is "alaw" or "mulaw"."""
    with tempfile.NamedTemporaryFile(buffering=0) as file:
        file.write(data)
        return Sound.from_pcm(decode(file.name, "-f s16le", f"-f {law} -ar {rate}"), rate)


def onsets(sound, quiet=0.3):
    """The seconds at which the sound grows loud after being quiet for that long."""
    loud = np.abs(sound.samples) > tones.LEVEL / 2
    found, last_loud = [], 0
    for index in np.flatnonzero(loud):
        if index - last_loud > quiet * sound.rate:
            found.append(index / sound.rate)
        last_loud = index
    return found


def beep_lags(path):
    """Of a recording of the test camera's beeps, which sound from the picture that begins each
    second: how late each is heard after its picture, in seconds. The sound on the movie's time
    line, silence in front of its first sample; sound that begins before the first picture holds
    the pictures back by an empty edit."""
    pcm = decode(path, "-map 0:a -af aresample=async=1:first_pts=0 -ac 1 -ar 48000 -f s16le")
    streams = probe(path, "stream=codec_type,start_time")["streams"]
    pictures = float(next(stream["start_time"] for stream in streams if stream["codec_type"] == "video"))
    beeps = [onset - pictures for onset in onsets(Sound.from_pcm(pcm, 48000))]
    return [round(beep - round(beep), 4) for beep in beeps]
