"""Runs ffmpeg, and keeps what it encodes in build/clips."""

import fcntl
import hashlib
import subprocess
from pathlib import Path

FOLDER = Path(__file__).resolve().parents[2] / "build" / "clips"
FFMPEG = ["ffmpeg", "-nostdin", "-v", "error", "-y"]


def encoded(name, arguments, chunks=(), version=b""):
    """The file that ffmpeg makes from these arguments, with the chunks as its standard input.

    It is made on first use, once even when several processes ask, and again when the arguments or the
    version change.
    """
    recipe = hashlib.md5(arguments.encode() + version).hexdigest()[:8]
    path = FOLDER / f"{recipe}-{name}"
    FOLDER.mkdir(parents=True, exist_ok=True)
    with open(f"{path}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not path.exists():
            unfinished = Path(f"{path}.part")
            with subprocess.Popen([*FFMPEG, *arguments.split(), unfinished], stdin=subprocess.PIPE) as ffmpeg:
                ffmpeg.stdin.writelines(chunks)
            if ffmpeg.returncode:
                raise RuntimeError(f"ffmpeg could not make {name}")
            unfinished.rename(path)
    return path


def decode(path, arguments, input_arguments=""):
    """What ffmpeg writes for the file with these output arguments. Any complaint of it is a failure."""
    command = [*FFMPEG, *input_arguments.split(), "-i", path, *arguments.split(), "-"]
    done = subprocess.run(command, capture_output=True)
    if done.returncode or done.stderr:
        raise AssertionError(f"ffmpeg cannot decode {path}:\n{done.stderr.decode(errors='replace')}")
    return done.stdout


def picture_md5s(path):
    """The MD5 of each decoded picture of a video file, none dropped or repeated for its time stamp."""
    lines = decode(path, "-map 0:v -fps_mode passthrough -enc_time_base -1 -f framemd5").decode().splitlines()
    return [line.split()[-1] for line in lines if not line.startswith("#")]
