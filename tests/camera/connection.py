"""One client's socket: what came in and went out on it, and the faults of the wire."""

import contextlib
import fcntl
import json
import random
import socket
import struct
import termios
import threading
import time
from dataclasses import dataclass

from . import ts
from .feed import Picture

_CLIENT_BOUNDARY = b"----client-stream-boundary--\r\n"
_TALK_PID = 0x44
_POLL = 0.005


@dataclass(frozen=True)
class Head:
    raw: bytes
    method: str
    target: str
    headers: dict[str, str]

    @property
    def path(self):
        return self.target.partition("?")[0]


@dataclass(frozen=True)
class ClientPart:
    raw: bytes  # from the boundary to the line end after the body
    headers: dict[str, str]
    body: bytes
    time: float  # of time.monotonic()

    @property
    def params(self):
        """Those of a JSON part; empty for any other."""
        if self.headers.get("Content-Type") != "application/json":
            return {}
        # The preview request has a comma before its closing braces.
        return json.loads(self.body.decode("latin-1").replace("],}", "]}"))["params"]


@dataclass(frozen=True)
class SentPicture(Picture):
    time: float = 0  # of time.monotonic(), as it was handed to the socket


class ProtocolError(Exception):
    """The client sent what no camera would understand."""


class Connection:
    """Reads and sends raise ConnectionError once either side has ended it."""

    def __init__(self, client, options):
        self.kind = None  # once accepted: stream, preview, playback, download, picture, talk or upload
        self.heads = []  # of Head
        self.parts = []  # of ClientPart
        self.pictures = []  # of SentPicture
        self.received = bytearray()  # every byte that has been read
        self.spoiled = 0  # bytes that went out dripped or as garbage
        self.ended = threading.Event()
        self.cut_due = False
        self._socket = client
        self._input = client.makefile("rb")
        self._options = options
        self._sending = threading.Lock()
        self._random = random.Random(0)
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def parts_of(self, content_type):
        return [part for part in self.parts if part.headers.get("Content-Type") == content_type]

    def talk_audio(self):
        """The G.711 bytes that the client has spoken."""
        return ts.elementary_stream(b"".join(part.body for part in self.parts_of("audio/mp2t")), _TALK_PID)

    def uploaded(self):
        return b"".join(part.body for part in self.parts_of("audio/alaw"))

    def unread(self):
        """The bytes that the client has sent and that wait in the camera's socket."""
        return struct.unpack("i", fcntl.ioctl(self._socket.fileno(), termios.FIONREAD, b"\0" * 4))[0]

    def end(self):
        """May be called from any thread; the connection's own threads then come to their end."""
        self.ended.set()
        with contextlib.suppress(OSError):
            self._socket.shutdown(socket.SHUT_RDWR)

    def close(self):
        self.end()
        self._input.close()
        self._socket.close()

    def read_head(self):
        start = len(self.received)
        words = self._read_line().decode("latin-1").split()
        if len(words) != 3:
            raise ProtocolError(f"not a request line: {words}")
        headers = self._read_headers()
        self.heads.append(Head(bytes(self.received[start:]), words[0], words[1], headers))
        return self.heads[-1]

    def read_part(self):
        self._wait_while(lambda: not self._options.reads)
        start = len(self.received)
        if (line := self._read_line()) != _CLIENT_BOUNDARY:
            raise ProtocolError(f"not a boundary: {line}")
        headers = self._read_headers()
        body = self._input.read(int(headers["Content-Length"]))
        self.received += body
        if self._read_line() != b"\r\n":
            raise ProtocolError("a part is longer than its Content-Length")
        self.parts.append(ClientPart(bytes(self.received[start:]), headers, body, time.monotonic()))
        return self.parts[-1]

    def send(self, data):
        with self._sending:
            rest = memoryview(data)
            while rest:
                self._wait_while(lambda: self._options.stall)
                pause = self._options.drip
                rest = rest[self._socket.send(rest[:1] if pause else rest) :]
                if pause:
                    self.spoiled += 1
                    self.ended.wait(pause)

    def send_media(self, data, pictures=()):
        """Sends bytes that complete these pictures, unless a fault takes their place."""
        options = self._options
        self._wait_while(lambda: options.stall)
        over_limit = options.cut_after is not None and len(self.pictures) + len(pictures) > options.cut_after
        if pictures and (self.cut_due or over_limit):
            # An odd length is never the end of a packet or of a cipher block.
            self.send(data[: len(data) // 2 | 1])
            raise ConnectionAbortedError
        if options.garbage:
            data = self._random.randbytes(len(data))
            self.spoiled += len(data)
        else:
            now = time.monotonic()
            self.pictures += [SentPicture(**vars(picture), time=now) for picture in pictures]
        self.send(data)

    def _wait_while(self, condition):
        while condition():
            if self.ended.wait(_POLL):
                raise ConnectionAbortedError

    def _read_line(self):
        line = self._input.readline()
        self.received += line
        if not line.endswith(b"\n"):
            raise ConnectionResetError
        return line

    def _read_headers(self):
        lines = iter(self._read_line, b"\r\n")
        return dict(line.decode("latin-1").removesuffix("\r\n").partition(": ")[::2] for line in lines)
