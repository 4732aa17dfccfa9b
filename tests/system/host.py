"""Drives the example host through its lines of text, as a page's script would drive the player."""

import functools
import json
import os
import re
import signal
import subprocess
import threading
import time
from typing import NamedTuple

from camera import scene

from . import BUILD, ROOT
from .waiting import TIMEOUT

PROGRAM = BUILD / "vkcamera_host.exe"

_VIDEO_CODEC_H264 = 2
_VALUE = re.compile(r'"(?:[^"\\]|\\.)*"|\S+')
_MESSAGE_BOX = "# message box: "


class HostError(Exception):
    """The host ended, hung or did not understand. The text never holds a call's arguments."""


class Reply(NamedTuple):
    result: int
    outs: list

    @property
    def out(self):
        """The only out value."""
        (value,) = self.outs
        return value


class Message(NamedTuple):
    name: str  # without WM_PLAYER_
    wparam: int
    lparam: int


class Host:
    """`host.put_port(80)` is short for `host.call("put_port", 80)`.

    The arguments go to the program. A size of None gives an ordinary window. A build ("win32" or
    "win64") other than the one that the environment names runs that build's host.
    """

    def __init__(self, desktop, *arguments, size=scene.SIZE, environment=None, build=None):
        self.transcript = []  # every line in both directions, with its time
        self.messages = []  # of Message
        self.output = []  # the lines that are neither replies nor messages
        self._replies = []  # None for a line that was not understood
        self._consumed = set()  # the indexes of the messages that wait_message has returned
        self._changed = threading.Condition()  # guards the lists above
        self._started = time.monotonic()
        self._killed = False
        sizing = ["--size", "{}x{}".format(*size)] if size else []
        self.process = subprocess.Popen(
            [ROOT / "scripts" / "wine", ROOT / "build" / build / PROGRAM.name if build else PROGRAM, *sizing,
             *arguments],
            env={**desktop.environment, **(environment or {})},
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            bufsize=0,
            start_new_session=True,  # so that kill() reaches Wine inside its sandbox
        )
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def __getattr__(self, member):
        if member.startswith("_"):
            raise AttributeError(member)
        return functools.partial(self.call, member)

    def call(self, member, *arguments, timeout=TIMEOUT):
        """Arguments are numbers, texts, or None for a null pointer."""
        values = [int(value) if isinstance(value, bool) else value for value in arguments]
        line = " ".join([member, *(json.dumps(value, ensure_ascii=False) for value in values)])
        return self.call_line(line, timeout)

    def call_line(self, line, timeout=TIMEOUT):
        """Sends the line as it stands and waits for its reply."""
        member = line.split(" ", 1)[0]
        index = len(self._replies)
        self.send_line(line)
        (reply,) = self._wait(lambda: self._replies[index : index + 1], timeout, f"the reply to {member}")
        if reply is None:
            raise HostError(f"the host did not understand the call of {member}")
        return reply

    def send_line(self, line):
        """Does not wait for an answer."""
        self._note(f"> {line}")
        try:
            self.process.stdin.write(f"{line}\n".encode())
        except BrokenPipeError:
            raise HostError(f"the host has ended with {self.process.wait()}") from None

    def configure(self, **properties):
        """Calls put_NAME for each; all must be accepted."""
        for name, value in properties.items():
            if result := self.call(f"put_{name}", value).result:
                raise HostError(f"put_{name} returned {result}")

    def point_at(self, camera, **properties):
        """Gives the player the test camera's address and credentials, and any further properties."""
        options = camera.options
        self.configure(ip=camera.address, port=camera.port, streamtype=_VIDEO_CODEC_H264)
        self.configure(username=options.user, password=options.password)
        self.configure(**{"originalPwd": options.original_password, **properties})

    def play(self, camera, **properties):
        """Starts the live view, without waiting for it. With bMultipartPreview=1 it takes the newer road."""
        self.point_at(camera, **properties)
        self.call("PlayVideo")

    def mark(self):
        """The present place in `messages`, for `since`."""
        return len(self.messages)

    def wparams(self, name, since=0):
        """Of all the messages of that name so far."""
        name = name.removeprefix("WM_PLAYER_")
        return [message.wparam for message in self.messages[since:] if message.name == name]

    def wait_message(self, name, wparam=None, since=0, timeout=TIMEOUT):
        """The oldest such message that no earlier wait has returned."""
        name = name.removeprefix("WM_PLAYER_")

        def take():
            for index, message in enumerate(self.messages[since:], since):
                if index not in self._consumed and message.name == name and wparam in (None, message.wparam):
                    self._consumed.add(index)
                    return message
            return None

        return self._wait(take, timeout, f"WM_PLAYER_{name}" + ("" if wparam is None else f" {wparam}"))

    def wait_output(self, text, timeout=TIMEOUT):
        """The first line of `output` that holds the text."""
        return self._wait(lambda: next((line for line in self.output if text in line), None), timeout, text)

    @property
    def message_boxes(self):
        """The captions of those that the host has dismissed."""
        return [line.removeprefix(_MESSAGE_BOX) for line in self.output if line.startswith(_MESSAGE_BOX)]

    def close(self, timeout=TIMEOUT):
        """Ends the input. The host must then exit with 0, unless it was killed."""
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise HostError("the host did not end with its input") from None
        self._drain()
        if code and not self._killed:
            raise HostError(f"the host ended with {code}")

    def kill(self):
        """As a power cut would."""
        self._killed = True
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def _drain(self):
        # The pipe's end may never come: a Wine server that the host started keeps it open.
        self._reader.join(1)

    def _wait(self, find, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            ended = self.process.poll() is not None
            if ended:
                self._drain()
            with self._changed:
                if found := find():
                    return found
                if ended:
                    raise HostError(f"the host ended with {self.process.returncode} before {what}")
                if time.monotonic() > deadline:
                    raise HostError(f"waited {timeout} s for {what}")
                self._changed.wait(0.1)

    def _note(self, line):
        self.transcript.append(f"{time.monotonic() - self._started:7.3f} {line[:500]}")

    def _read(self):
        with open(self.process.stdout.fileno(), encoding="utf-8", errors="replace", closefd=False) as lines:
            for line in lines:
                with self._changed:
                    self._take_line(line.rstrip("\n"))
                    self._changed.notify_all()

    def _take_line(self, line):
        self._note(line)
        if line.startswith("= "):
            result, *outs = map(json.loads, _VALUE.findall(line)[2:])
            self._replies.append(Reply(result, outs))
        elif line.startswith("! "):
            _, name, wparam, lparam = line.split()
            self.messages.append(Message(name.removeprefix("WM_PLAYER_"), int(wparam), int(lparam)))
        else:
            self.output.append(line)
            if line.startswith("? "):
                self._replies.append(None)
