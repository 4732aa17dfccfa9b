"""The camera itself: it listens, checks logins and hands each connection to its protocol."""

import contextlib
import functools
import io
import socket
import threading
import time

from . import clips, parts, scene, tones
from .connection import Connection, ProtocolError
from .feed import Feed, Pacer
from .login import Doorman
from .options import Options
from .session import Session

_STREAM_PATHS = ("/stream/video/h264", "/stream/video/mjpeg")
_SPEAKER_PATHS = ("/speaker/audio/wavpcmblock", "/speaker/audio/mpegmp2block")
_OK, _UNAUTHORIZED = 200, 401
# Small, so that a client soon blocks when the camera stops reading.
_RECEIVE_BUFFER = 8192


def _bound_socket(address, port):
    bound = socket.socket()
    bound.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    bound.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, _RECEIVE_BUFFER)
    bound.bind((address, port))
    return bound


class Camera:
    """Listens from its creation until close(). The keyword arguments are fields of Options."""

    address = "127.0.0.1"

    def __init__(self, port=0, **options):
        self.options = Options(**options)
        self.connections = []  # of Connection, oldest first
        self.prepared_downloads = {}
        self._doorman = Doorman(self.options)
        self._sessions = {}
        self._threads = []
        self._errors = []
        self._reboot = None
        # Made before anyone waits for them.
        clips.load(self.options.clip)
        if self.options.audio:
            tones.load(self.options.audio, self.options.beeps)
        # Bound but never listening, this keeps the port ours while the power is off.
        self._reservation = _bound_socket(self.address, port)
        self.port = self._reservation.getsockname()[1]
        self._listener = self._acceptor = None
        self.power_on()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        """Raises the first error of the camera's threads, a client's breach of the protocol included."""
        if self._reboot:
            self._reboot.cancel()
            self._reboot.join()
        self.power_off()
        for thread in self._threads:
            thread.join()
        self._reservation.close()
        if self._errors:
            raise self._errors[0]

    def accepted(self, kind):
        """The connections of that Connection.kind, oldest first."""
        return [connection for connection in self.connections if connection.kind == kind]

    def power_on(self):
        self._listener = _bound_socket(self.address, self.port)
        self._listener.listen()
        self._acceptor = threading.Thread(target=self._accept, daemon=True)
        self._acceptor.start()

    def power_off(self):
        """Ends every connection and refuses new ones."""
        if self._listener:
            self._listener.shutdown(socket.SHUT_RDWR)
            self._acceptor.join()
            self._listener.close()
            self._listener = None
        for connection in self.connections:
            connection.end()

    def reboot(self, seconds):
        """Returns at once; the power comes back by itself."""
        self.power_off()
        self._reboot = threading.Timer(seconds, self.power_on)
        self._reboot.start()

    def cut(self):
        """Ends the present connections, each in the middle of its next picture."""
        for connection in self.connections:
            connection.cut_due = True

    def notify(self, **params):
        """Sends a notification in every open multipart session."""
        for connection, session in list(self._sessions.items()):
            if connection.kind:
                with contextlib.suppress(OSError):
                    session.notify(**params)

    def finish_streams(self, reason):
        """With "password_changed" or "media_encrypt_changed" the client takes its key for outdated."""
        self.notify(event_type="stream_finish", reason=reason)

    @functools.cached_property
    def stored_picture(self):
        """What a picture download delivers. A test may assign other bytes."""
        jpeg = io.BytesIO()
        next(scene.pictures(1)).save(jpeg, "JPEG")
        return jpeg.getvalue()

    def recording(self, start, end):
        """The transport stream that a download of these calendar seconds carries, unencrypted."""
        return b"".join(frame.packets for frame in Feed.recorded(self.options, start, end))

    def prepare_download(self, start, end):
        """Builds that download's parts now, with the present options, so that sending them costs little."""
        packer = parts.Packer(self.options, parts.key_exchange(self.options)[1])
        self.prepared_downloads[start, end] = list(packer.pack(Feed.recorded(self.options, start, end)))

    def spawn(self, connection, work, *arguments):
        """Runs work on a thread. When it fails the connection ends."""

        def run():
            try:
                work(*arguments)
            except Exception as error:
                # Whichever way a socket fails, the client has merely gone.
                if not isinstance(error, OSError):
                    self._errors.append(error)
                connection.end()

        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        self._threads.append(thread)

    def _accept(self):
        with contextlib.suppress(OSError):  # the listener was shut down
            while True:
                connection = Connection(self._listener.accept()[0], self.options)
                self.connections.append(connection)
                self.spawn(connection, self._serve, connection)

    def _serve(self, connection):
        with contextlib.closing(connection):
            self._route(connection)

    def _route(self, connection):
        head = connection.read_head()
        time.sleep(self.options.answer_delay)
        while not self._doorman.admits(head):
            self._answer(connection, _UNAUTHORIZED, {"WWW-Authenticate": self._doorman.challenge()})
            head = connection.read_head()
        if self.options.status != _OK:
            self._answer(connection, self.options.status, {})
        elif head.method == "GET" and head.path in _STREAM_PATHS:
            self._stream(connection)
        elif head.method == "POST" and head.path == "/stream":
            self._open_session(connection).run()
        elif head.method == "POST" and head.path in _SPEAKER_PATHS:
            self._open_session(connection).run_speaker()
        else:
            raise ProtocolError(f"unknown request: {head.method} {head.target}")

    def _answer(self, connection, status, headers):
        version = "1.1" if connection.heads[-1].method == "GET" else "1.0"
        reason = {_OK: "OK", _UNAUTHORIZED: "Unauthorized"}.get(status, "Refused")
        headers = {"Server": f"Streamd,{self.options.identity}", **headers}
        if status != _OK:
            headers["Content-Length"] = 0
        connection.send(parts.header_block(f"HTTP/{version} {status} {reason}", headers))

    def _stream(self, connection):
        self._answer(connection, _OK, {"Content-Type": "video/mp2t"})
        connection.kind = "stream"
        pacer = Pacer()
        for frame in Feed.live(self.options):
            pacer.wait_for(frame.due)
            connection.send_media(frame.packets, [frame.picture] if frame.picture else [])

    def _open_session(self, connection):
        headers, cipher = parts.key_exchange(self.options)
        headers["Content-Type"] = f"multipart/mixed;boundary={parts.BOUNDARY}"
        self._answer(connection, _OK, headers)
        self._sessions[connection] = Session(self, connection, cipher)
        return self._sessions[connection]
