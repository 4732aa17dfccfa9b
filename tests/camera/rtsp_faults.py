"""The faults of the RTSP camera: a relay in front of its RTSP port, and a watch on the datagrams of its media.

The server's standard input takes one command a line:

    stall 1|0       nothing at all is sent, answers included
    drip SECONDS    answers go out a byte at a time and the media a datagram at a time, this far apart
    garbage 1|0     random datagrams go out in place of the media and of its reports
    cut             present sessions end in the middle of a picture, and their connections close
    spoiled         prints how many bytes a fault has sent in place of the camera's own, or held back

Every client gets its own media, so a fault on the present ones spares the clients that come later.
"""

import contextlib
import random
import socket
import threading
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import Gst

_POLL = 0.005
_CHUNK = 65536
_MARKER = 0x80


class Faults:
    def __init__(self):
        self.stall = False
        self.drip = 0.0
        self.garbage = False
        self.spoiled = 0  # bytes that a fault took over
        self.cut_medias = set()  # ids of the media whose session has been cut
        self.cut_listeners = []

    def obey(self, line):
        """Returns the text to print, if any."""
        word, _, value = line.partition(" ")
        if word == "stall":
            self.stall = value == "1"
        elif word == "drip":
            self.drip = float(value)
        elif word == "garbage":
            self.garbage = value == "1"
        elif word == "cut":
            for listener in self.cut_listeners:
                listener()
        elif word == "spoiled":
            return str(self.spoiled)
        elif word:
            return f"unknown command {word}"
        return None


class Relay:
    """Listens on the camera's port and hands each connection on to the server's own."""

    def __init__(self, faults, port, server_port):
        self._faults = faults
        self._server_port = server_port
        self._pairs = []
        self._lock = threading.Lock()
        self._listener = socket.socket()
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", port))
        self._listener.listen()
        self.port = self._listener.getsockname()[1]
        faults.cut_listeners.append(self.cut)
        threading.Thread(target=self._accept, daemon=True).start()

    def cut(self):
        with self._lock:
            pairs, self._pairs = self._pairs, []
        for pair in pairs:
            for end in pair:
                with contextlib.suppress(OSError):
                    end.shutdown(socket.SHUT_RDWR)

    def _accept(self):
        with contextlib.suppress(OSError):
            while True:
                client, _ = self._listener.accept()
                server = socket.create_connection(("127.0.0.1", self._server_port))
                for end in (client, server):
                    end.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                with self._lock:
                    self._pairs.append((client, server))
                threading.Thread(target=self._carry, args=(client, server, False), daemon=True).start()
                threading.Thread(target=self._carry, args=(server, client, True), daemon=True).start()

    def _carry(self, source, target, answers):
        with contextlib.suppress(OSError):
            while data := source.recv(_CHUNK):
                if answers:
                    self._answer(target, data)
                else:
                    target.sendall(data)
        for end in (source, target):
            with contextlib.suppress(OSError):
                end.shutdown(socket.SHUT_RDWR)

    def _answer(self, target, data):
        faults = self._faults
        rest = memoryview(data)
        while rest:
            while faults.stall:
                time.sleep(_POLL)
            if not faults.drip:
                target.sendall(rest)
                return
            target.sendall(rest[:1])
            rest = rest[1:]
            faults.spoiled += 1
            time.sleep(faults.drip)


class MediaWatch:
    """Looks at every datagram that a media's UDP sinks are given, and lets the faults have their way."""

    def __init__(self, faults):
        self._faults = faults
        self._random = random.Random(0)
        self._sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._medias = {}  # id: the state of its cut: None, "cutting" or "cut"
        self._last_drip = 0.0
        faults.cut_listeners.append(self._cut)

    def attach(self, media):
        """Call once the media is prepared; its sinks come with the first transport."""
        key = id(media)
        self._medias[key] = None
        kinds = Gst.PadProbeType.BUFFER | Gst.PadProbeType.BUFFER_LIST

        def watch(element):
            factory = element.get_factory()
            if factory and factory.get_name() == "multiudpsink":
                element.get_static_pad("sink").add_probe(kinds, self._probe, element, key)

        pipeline = media.get_element().get_parent()
        pipeline.iterate_recurse().foreach(watch)
        pipeline.connect("deep-element-added", lambda _bin, _sub_bin, element: watch(element))

    def _cut(self):
        for key, state in self._medias.items():
            if state is None:
                self._medias[key] = "cutting"

    def _probe(self, _pad, info, sink, key):
        buffers = info.get_buffer_list() if info.type & Gst.PadProbeType.BUFFER_LIST else None
        buffers = [buffers.get(i) for i in range(buffers.length())] if buffers else [info.get_buffer()]
        faults, state = self._faults, self._medias[key]
        if state == "cut" or faults.stall:
            return self._spoil(buffers)
        if state == "cutting":
            # The first datagram that does not end a picture is the last one sent.
            if any(not buffer.extract_dup(1, 1)[0] & _MARKER for buffer in buffers if buffer.get_size() > 1):
                self._medias[key] = "cut"
            return Gst.PadProbeReturn.OK
        if faults.garbage:
            for buffer in buffers:
                self._send_random(sink, buffer.get_size())
            return self._spoil(buffers)
        if faults.drip:
            now = time.monotonic()
            if now - self._last_drip < faults.drip:
                return self._spoil(buffers)
            self._last_drip = now
        return Gst.PadProbeReturn.OK

    def _spoil(self, buffers):
        self._faults.spoiled += sum(buffer.get_size() for buffer in buffers)
        return Gst.PadProbeReturn.DROP

    def _send_random(self, sink, size):
        for client in filter(None, sink.get_property("clients").split(",")):
            host, _, port = client.rpartition(":")
            with contextlib.suppress(OSError):
                self._sender.sendto(self._random.randbytes(size), (host, int(port)))
