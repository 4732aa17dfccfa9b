"""A multipart session after its login: preview, playback, download, talk or clip upload."""

import queue
import threading
from fractions import Fraction

from . import parts
from .connection import ProtocolError
from .feed import Feed, Pacer

_RECORDING = 0  # the media type; the others are pictures
_POLL = 0.05


class Session:
    """The connection's thread reads the client's parts; media is sent from a second thread."""

    def __init__(self, camera, connection, cipher):
        self._camera = camera
        self._options = camera.options
        self._connection = connection
        self._packer = parts.Packer(camera.options, cipher)
        self._window = None
        self._acknowledged = 0  # guarded by _progress
        self._progress = threading.Condition()
        self._telling = threading.RLock()  # keeps a notification from overtaking the response
        self._play_requests = queue.SimpleQueue()

    def run(self):
        request = self._connection.read_part()
        senders = {"preview": self._preview, "playback": self._play_back, "download": self._download}
        kind = next((kind for kind in (*senders, "talk", "upload") if kind in request.params), None)
        if kind is None:
            raise ProtocolError(f"not a request: {request.raw}")
        if "X-Data-Window-Size" in request.headers:
            self._window = int(request.headers["X-Data-Window-Size"])
        if kind == "download" and request.params[kind]["media_type"] != _RECORDING:
            kind, senders = "picture", {"picture": self._send_picture}
        if self._accept(kind) and kind in senders:
            self._camera.spawn(self._connection, senders[kind], request.params.get(kind))
        self._listen()

    def run_speaker(self):
        """The older talk login stands for the request as well."""
        self._accept("talk")
        self._listen()

    def notify(self, **params):
        self._tell(type="notification", params=params)

    def _respond(self, **params):
        self._tell(type="response", seq=1, params=params)

    def _tell(self, **message):
        with self._telling:
            self._connection.send(parts.json_part(self._options.session_id, **message))

    def _accept(self, kind):
        if error_code := self._options.error_code:
            self._respond(error_code=error_code)
            return False
        with self._telling:
            self._connection.kind = kind
            session_id = self._options.session_id
            self._respond(error_code=0, **({} if session_id is None else {"session_id": str(session_id)}))
        return True

    def _listen(self):
        while True:
            part = self._connection.read_part()
            session_id = self._options.session_id
            if session_id is not None and part.headers.get("X-Session-Id") != str(session_id):
                raise ProtocolError(f"a part of another session: {part.headers}")
            if "X-Data-Received" in part.headers:
                with self._progress:
                    self._acknowledged = max(self._acknowledged, int(part.headers["X-Data-Received"]))
                    self._progress.notify()
            elif "play" in part.params:
                self._play_requests.put(part.params["play"])
            elif "stop" in part.params:
                self._respond(error_code=self._options.error_code)

    def _check_open(self):
        if self._connection.ended.is_set():
            raise ConnectionAbortedError

    def _send(self, part):
        with self._progress:
            while self._window and part.sequence > self._acknowledged + self._window:
                self._check_open()
                self._progress.wait(_POLL)
        self._connection.send_media(part.data, part.pictures)

    def _preview(self, _request):
        pacer = Pacer()
        for part in self._packer.pack(Feed.live(self._options)):
            pacer.wait_for(part.due)
            self._send(part)

    def _play_back(self, request):
        feed, pacer = Feed.recorded(self._options, self._options.recording_start), Pacer()
        self._steer(feed, request)
        while True:
            for part in self._packer.pack(feed):
                if self._options.paces_playback:
                    pacer.wait_for(part.due)
                self._send(part)
                self._obey_play_requests(feed)
            self.notify(status="finished")
            # A seek brings a finished playback back to life.
            while self._play_requests.empty():
                self._connection.ended.wait(_POLL)
                self._check_open()
            self._obey_play_requests(feed)

    def _obey_play_requests(self, feed):
        while not self._play_requests.empty():
            self._respond(error_code=0)
            self._steer(feed, self._play_requests.get())

    def _steer(self, feed, request):
        if "start_time" in request:
            feed.seek_time(int(request["start_time"]), self._options.decode_only_lead)
        if self._options.paces_playback:
            feed.speed = float(Fraction(request["scale"]))

    def _download(self, request):
        span = int(request["start_time"]), int(request["end_time"])
        prepared = self._camera.prepared_downloads.get(span)
        for part in prepared or self._packer.pack(Feed.recorded(self._options, *span)):
            self._send(part)
        self.notify(status="finished")

    def _send_picture(self, _request):
        """A picture follows the response bare, without a part around it."""
        picture = self._camera.stored_picture
        if self._options.cut_after is not None:
            self._connection.send(picture[: len(picture) // 2])
            raise ConnectionAbortedError
        self._connection.send_media(picture)
