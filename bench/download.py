"""An encrypted download to MP4 beside ffmpeg copying the same recording, unencrypted, into MP4."""

import subprocess
import tempfile
import time
from pathlib import Path

from camera import Camera
from system.host import Host
from system.waiting import wait_until

DONE = 100


def bench_download(desktop, seconds=60):
    with Camera(clip="h264-720p", audio="aac", key_user="admin") as camera, Host(desktop) as host:
        start = camera.options.recording_start
        stream = camera.recording(start, start + seconds)
        camera.prepare_download(start, start + seconds)
        host.point_at(camera, clientId=7)
        since = host.mark()
        began = time.monotonic()
        assert host.downloadVideo(start, start + seconds, "bench", len(stream), 0, 0).result == 0
        wait_until(lambda: DONE in host.wparams("DOWNLOAD_PROGRESS", since) or -1 in host.wparams(
            "DOWNLOAD_PROGRESS", since), timeout=300, what="the download")
        ours = time.monotonic() - began
        assert DONE in host.wparams("DOWNLOAD_PROGRESS", since)
        path = desktop.native_path(host.getFileStoragePath(1).out)
        pictures = subprocess.check_output(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v",
                                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                                           text=True).strip()
    with tempfile.TemporaryDirectory() as folder:
        source = Path(folder, "recording.ts")
        source.write_bytes(stream)
        began = time.monotonic()
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", source, "-c:v", "copy", "-c:a", "aac",
                        Path(folder, "copy.mp4")], check=True)
        theirs = time.monotonic() - began
    return [(f"download of {seconds} s of 720p with AAC to MP4, encrypted ({pictures} pictures)", f"{ours:.2f} s",
             f"{theirs:.2f} s", "at most twice ffmpeg's")]


BENCHES = {"download": bench_download}
