"""A network camera on loopback that speaks the real protocols with real media, and misbehaves on request.

    with Camera(clip="h265-360p", audio="aac") as camera:
        ...                             # a client connects to camera.port
        camera.options.stall = True     # see Options for what can be set, also while it runs
        camera.connections[0].heads     # see Connection for what is noted

It shares no code with the engine, so that a misreading of a protocol cannot cancel itself out.
"""

from .options import Options
from .server import Camera

__all__ = ["Camera", "Options"]
