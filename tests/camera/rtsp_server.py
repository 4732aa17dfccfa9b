#!/usr/bin/python3
"""A camera's RTSP side, played by GStreamer's RTSP server.

It listens on loopback, prints its port, and ends when its standard input closes. Every client gets
a stream of its own, from the first picture on. At the end of a clip the server says BYE. Its standard
input also takes the commands of rtsp_faults, and one more:

    switch CODEC CLIP   later clients get this clip; the present ones are told BYE, as when a camera's
                        encoder is set anew
"""

import argparse
import random
import sys
from pathlib import Path

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer
from rtsp_faults import Faults, MediaWatch, Relay

MOUNTS = ("/multicastStream1", "/multicastStream2", "/multicastStream3")
ROLE = "viewer"

# Tuned as a camera's encoder is: no B-frames, and a key picture every second.
ENCODERS = {
    "h264": (
        "x264enc tune=zerolatency speed-preset=ultrafast key-int-max={rate}",
        "openh264enc complexity=low bitrate=2000000 gop-size={rate}",
    ),
    "h265": ("x265enc tune=zerolatency speed-preset=ultrafast key-int-max={rate}",),
}
TONES = {"alaw": "alawenc ! rtppcmapay", "mulaw": "mulawenc ! rtppcmupay"}


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", required=True)
    parser.add_argument("--realm", default="Test camera")
    parser.add_argument("--port", type=int, default=0, help="a free one by default")
    parser.add_argument("--codec", choices=ENCODERS, default="h264", help="of the clip or the pattern")
    parser.add_argument("--clip", type=Path, help="an elementary stream or an .mp4 file")
    parser.add_argument("--size", default="640x480", help="of the pattern that is sent without a clip")
    parser.add_argument("--rate", type=int, default=25, help="pictures a second; an MP4 file has its own")
    parser.add_argument("--tone", choices=TONES, help="adds 440 Hz in G.711, which never ends")
    parser.add_argument("--mount", action="append", help="a path to serve in place of the camera's own")
    return parser.parse_args()


def installed_encoder(codec):
    for encoder in ENCODERS[codec]:
        if Gst.ElementFactory.find(encoder.split()[0]):
            return encoder
    sys.exit(f"GStreamer has no {codec} encoder")


def video_source(options):
    if not options.clip:
        width, height = options.size.split("x")
        return (
            "videotestsrc is-live=true horizontal-speed=4 ! video/x-raw,format=I420,"
            f"width={width},height={height},framerate={options.rate}/1 ! "
            + installed_encoder(options.codec).format(rate=options.rate)
        )
    source = f'filesrc location="{options.clip}"'
    if options.clip.suffix == ".mp4":
        return f"{source} ! qtdemux"
    return f"{source} ! video/x-{options.codec},stream-format=byte-stream,framerate={options.rate}/1"


def describe_pipeline(options):
    codec = options.codec
    pipeline = (
        f"{video_source(options)} ! {codec}parse ! video/x-{codec},alignment=au ! "
        f"rtp{codec}pay name=pay0 pt=96 config-interval=-1"
    )
    if options.tone:
        pipeline += (
            f" audiotestsrc is-live={not options.clip} samplesperbuffer=320 ! "
            f"audio/x-raw,rate=8000,channels=1 ! {TONES[options.tone]} name=pay1"
        )
    return f"( {pipeline} )"


def stamp_pictures(media, rate):
    """An elementary stream has no times, and the server paces what it sends by them."""
    count = 0

    def stamp(_pad, info):
        nonlocal count
        picture = info.get_buffer()
        picture.pts = picture.dts = count * Gst.SECOND // rate
        count += 1
        return Gst.PadProbeReturn.OK

    pad = media.get_element().get_by_name("pay0").get_static_pad("sink")
    pad.add_probe(Gst.PadProbeType.BUFFER, stamp)


def make_factory(options, watch, medias):
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(describe_pipeline(options))
    factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP)

    def constructed(_, media):
        if options.clip and options.clip.suffix != ".mp4":
            stamp_pictures(media, options.rate)
        media.connect("prepared", watch.attach)
        medias.append(media)

    factory.connect("media-constructed", constructed)

    # Without a pool the media's ports would listen on every interface. Servers that run side by
    # side begin at different ports.
    pool = GstRtspServer.RTSPAddressPool()
    pool.add_range("127.0.0.1", "127.0.0.1", random.randrange(20000, 29000, 2), 29999, 0)
    factory.set_address_pool(pool)

    permissions = GstRtspServer.RTSPPermissions()
    for permission in ("media.factory.access", "media.factory.construct"):
        permissions.add_permission_for_role(ROLE, permission, True)
    factory.set_permissions(permissions)
    return factory


def make_login(options):
    token = GstRtspServer.RTSPToken()
    token.set_string("media.factory.role", ROLE)
    login = GstRtspServer.RTSPAuth()
    login.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
    login.set_realm(options.realm)
    login.add_digest(options.user, options.password, token)
    return login


def switch(options, factory, medias, codec, clip):
    options.codec, options.clip = codec, Path(clip)
    factory.set_launch(describe_pipeline(options))
    for media in medias:
        media.get_element().get_parent().send_event(Gst.Event.new_eos())
    medias.clear()


def main():
    options = parse_arguments()
    Gst.init(None)
    # The relay takes the camera's port and hands the connections on.
    server = GstRtspServer.RTSPServer(address="127.0.0.1", service="0")
    server.set_auth(make_login(options))
    faults, medias = Faults(), []
    factory = make_factory(options, MediaWatch(faults), medias)
    for mount in options.mount or MOUNTS:
        server.get_mount_points().add_factory(mount, factory)
    if not server.attach(None):
        sys.exit("cannot listen")
    print(Relay(faults, options.port, server.get_bound_port()).port, flush=True)

    loop = GLib.MainLoop()
    pending = b""

    def obey(line):
        word, *values = line.split() or [""]
        if word == "switch":
            switch(options, factory, medias, *values)
        elif (answer := faults.obey(line)) is not None:
            print(answer, flush=True)

    def read_input(*_):
        nonlocal pending
        data = sys.stdin.buffer.read1()
        if not data:
            loop.quit()
        *lines, pending = (pending + data).split(b"\n")
        for line in lines:
            obey(line.decode().strip())
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, read_input)
    loop.run()


if __name__ == "__main__":
    main()
