"""Runs the camera alone. From the project's root: /usr/bin/python3 -m tests.camera --help"""

import argparse
import contextlib
import signal

from . import Camera, Options, clips, tones


def main():
    parser = argparse.ArgumentParser(prog="tests.camera", description="The test camera, until Ctrl-C.")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--clip", choices=clips.RECIPES, default=Options.clip)
    parser.add_argument("--audio", choices=tones.RECIPES)
    parser.add_argument("--key-user", help="encrypt multipart media, and announce this user")
    parser.add_argument("--make-clips", action="store_true", help="only make the clips that the tests use")
    settings = vars(parser.parse_args())
    if settings.pop("make_clips"):
        clips.make_small_clips()
        return
    with Camera(**settings) as camera, contextlib.suppress(KeyboardInterrupt):
        print(f"{camera.address}:{camera.port} user {Options.user} password {Options.password}", flush=True)
        signal.pause()


main()
