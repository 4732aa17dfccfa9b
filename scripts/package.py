"""Zips the product: the stripped 32-bit DLL, its import library, the headers, the example host with
its source, and the notice that FFmpeg's licence asks for."""

import subprocess
import sys
import zipfile
from pathlib import Path

root = Path(__file__).resolve().parents[1]
ffmpeg = Path(sys.argv[1])
version = sys.argv[2]
build = root / "build" / "win32"
stage = root / "build" / "package"
name = f"vkcamera-{version}-win32"


def stripped(path):
    """A copy without symbols, beside the build's own."""
    stage.mkdir(parents=True, exist_ok=True)
    target = stage / path.name
    subprocess.run(["i686-w64-mingw32-strip", "-o", target, path], check=True)
    return target


def notice():
    release = (ffmpeg / "source" / "RELEASE").read_text().strip()
    # "ffmpeg (7:5.1.9-0+deb12u1) bookworm-security; ..." names the package and its version.
    first = (ffmpeg / "source" / "debian" / "changelog").read_text().split("\n", 1)[0]
    package = first.split(")", 1)[0].replace(" (", " ")
    licence = (ffmpeg / "source" / "COPYING.LGPLv2.1").read_text()
    return f"""vkcamera.dll contains parts of FFmpeg {release} (libavcodec, libavutil, libswresample and
libswscale), linked statically. FFmpeg is free software under the GNU Lesser General Public
License, version 2.1 or later; its text follows. The FFmpeg source used is that of the Debian
package "{package}", unchanged, configured with:

  --enable-cross-compile --target-os=mingw32 --arch=i686 --disable-everything --disable-autodetect
  --enable-w32threads --disable-programs --disable-doc --disable-debug --disable-avdevice
  --disable-avfilter --disable-avformat --disable-network
  --enable-decoder=h264,hevc,aac,mp2,pcm_alaw,pcm_mulaw,adpcm_ima_wav,adpcm_g726
  --enable-encoder=pcm_alaw,pcm_mulaw,mp2,aac

To link vkcamera.dll with another build of FFmpeg, build vkcamera from its source with the variable
VKCAMERA_FFMPEG naming that build, then run ./dev package.

{licence}"""


def main():
    archive = root / "build" / f"{name}.zip"
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zipped:
        zipped.write(stripped(build / "vkcamera.dll"), f"{name}/vkcamera.dll")
        zipped.write(build / "src" / "player" / "libvkcamera.dll.a", f"{name}/lib/libvkcamera.dll.a")
        for header in sorted((root / "include" / "vkcamera").glob("*.h")):
            zipped.write(header, f"{name}/include/vkcamera/{header.name}")
        # Beside the DLL, which it loads.
        zipped.write(stripped(build / "vkcamera_host.exe"), f"{name}/vkcamera_host.exe")
        for source in sorted((root / "host").iterdir()):
            if source.suffix in (".cpp", ".h", ".txt"):
                zipped.write(source, f"{name}/host/source/{source.name}")
        zipped.write(root / "docs" / "hosting.md", f"{name}/hosting.md")
        zipped.writestr(f"{name}/NOTICE-FFmpeg.txt", notice())
    print(archive)


main()
