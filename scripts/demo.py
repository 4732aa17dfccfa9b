"""Plays a camera in the example host, and leaves a recording and a snapshot. ./dev demo starts it."""

import argparse
import contextlib
import getpass
import os
import sys
import time

from camera import Camera
from system import ROOT
from system.desktop import Desktop
from system.host import Host, HostError
from system.waiting import wait_for_changes, wait_until

SCREENSHOT = ROOT / "build" / "demo" / "screenshot.png"
RECORDING_SECONDS = 4
VOLUME = 50

VIDEO_CODEC_H264 = 2
RECORD_FILE, SNAPSHOT_FILE = 2, 3
CONNECT_FAILURES = {
    1: "the camera cannot be reached",
    2: "the camera refused the login",
    3: "the stream is not available",
    4: "the camera reported an error",
    5: "the camera has too many clients",
    6: "the camera has no bandwidth left",
}


def parse_arguments():
    parser = argparse.ArgumentParser(prog="./dev demo", description="Plays the test camera, or a real one.")
    parser.add_argument("--camera", metavar="HOST:PORT", help="a real camera; the password is asked for")
    parser.add_argument("--user", metavar="NAME", help="the user at that camera")
    parser.add_argument("--windowed", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if bool(arguments.camera) != bool(arguments.user):
        parser.error("--camera and --user go together")
    if arguments.camera:
        arguments.address, _, port = arguments.camera.rpartition(":")
        if not (arguments.address and port.isdecimal()):
            parser.error("--camera takes HOST:PORT")
        arguments.port = int(port)
    return arguments


def start_playing(host):
    def is_playing():
        for status in host.wparams("CONNECT_STATUS"):
            if status in CONNECT_FAILURES:
                raise HostError(CONNECT_FAILURES[status])
        return host.get_isVideoPlaying().out

    host.SetAudioVolume(VOLUME)
    host.PlayVideo()
    wait_until(is_playing, what="the picture")


def record_and_snap(host, desktop):
    if not host.Record().out:
        raise HostError("the recording did not start")
    time.sleep(RECORDING_SECONDS)
    host.StopRecord()
    print("recording:", desktop.native_path(host.getFileStoragePath(RECORD_FILE).out), flush=True)

    host.SnapShot("")
    host.wait_message("SNAPSHOT_RESULT", wparam=0)
    print("snapshot:", desktop.native_path(host.getFileStoragePath(SNAPSHOT_FILE).out), flush=True)


def check_motion(desktop, is_test_camera):
    observe = desktop.picture_number if is_test_camera else lambda: desktop.screenshot().tobytes()
    try:
        wait_for_changes(observe, 3, what="the picture to move")
    finally:
        SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
        desktop.screenshot().save(SCREENSHOT)
        print("screenshot:", SCREENSHOT, flush=True)


def run(arguments, resources):
    desktop = Desktop(os.environ)
    if arguments.camera:
        password = getpass.getpass(f"Password of {arguments.user} at {arguments.camera}: ")
    else:
        camera = resources.enter_context(Camera(clip="h264-720p", audio="aac"))
    host = resources.enter_context(Host(desktop, size=None) if arguments.windowed else Host(desktop))
    try:
        if arguments.camera:
            host.configure(ip=arguments.address, port=arguments.port, streamtype=VIDEO_CODEC_H264)
            host.configure(username=arguments.user, password=password, originalPwd=password)
        else:
            host.point_at(camera)
        start_playing(host)
        record_and_snap(host, desktop)
    except HostError:
        # Closing the window early is no failure.
        if not (arguments.windowed and host.process.poll() == 0):
            raise
    if arguments.windowed:
        print("Close the window or press Ctrl-C to end.", flush=True)
        with contextlib.suppress(KeyboardInterrupt):
            host.process.wait()
    else:
        check_motion(desktop, is_test_camera=not arguments.camera)


def main():
    arguments = parse_arguments()
    try:
        with contextlib.ExitStack() as resources:
            run(arguments, resources)
    except (HostError, TimeoutError) as error:
        sys.exit(f"demo: {error}")
    except KeyboardInterrupt:
        sys.exit("demo: interrupted")


if __name__ == "__main__":
    main()
