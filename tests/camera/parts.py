"""The parts that the camera sends in a multipart session, and their encryption."""

import hashlib
import itertools
import json
from dataclasses import dataclass

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from . import ts
from .feed import Picture

BOUNDARY = "--device-stream-boundary--"
_OTHER_PICTURE, _KEY_PICTURE, _DECODE_ONLY_PICTURE = 0, 1, 5


def header_block(first_line, headers):
    lines = [first_line, *(f"{name}: {value}" for name, value in headers.items())]
    return "\r\n".join([*lines, "", ""]).encode()


def part(content_type, body, headers):
    headers = {"Content-Type": content_type, "Content-Length": len(body), **headers}
    return header_block(f"--{BOUNDARY}", headers) + body + b"\r\n"


def json_part(session_id, **message):
    # Clients search the text instead of parsing it, and rely on there being no blanks.
    body = json.dumps(message, separators=(",", ":")).encode()
    return part("application/json", body, _session_header(session_id))


def _session_header(session_id):
    return {} if session_id is None else {"X-Session-Id": session_id}


def key_exchange(options):
    """The headers that announce the encryption, and its cipher; no headers and None without it."""
    user, nonce = options.key_user, options.key_nonce
    if user is None:
        return {}, None
    password = options.fallback_password if user == "none" else options.original_password
    key, iv = (hashlib.md5(text.encode()).digest() for text in (f"{nonce}:{password}", f"{user}:{nonce}"))
    return {"Key-Exchange": f'username="{user}" nonce="{nonce}"'}, Cipher(algorithms.AES(key), modes.CBC(iv))


def _encrypt(cipher, body):
    padder, encryptor = padding.PKCS7(algorithms.AES.block_size).padder(), cipher.encryptor()
    return encryptor.update(padder.update(body) + padder.finalize()) + encryptor.finalize()


def _frame_type(picture):
    if picture.decode_only:
        return _DECODE_ONLY_PICTURE
    return _KEY_PICTURE if picture.is_key else _OTHER_PICTURE


@dataclass(frozen=True)
class MediaPart:
    data: bytes
    sequence: int
    due: float
    pictures: list[Picture]  # those that end in it


class Packer:
    """Wraps frames in media parts, numbered from 1."""

    def __init__(self, options, cipher):
        self._options = options
        self._cipher = cipher
        self._sequence = 0
        self._frame_type = _OTHER_PICTURE

    def pack(self, feed):
        """Yields parts until the feed ends."""
        while frames := list(itertools.islice(feed, self._options.frames_per_part)):
            packets = b"".join(frame.packets for frame in frames)
            pictures = [frame.picture for frame in frames if frame.picture]
            # Sound repeats the last picture's type: the client reads it when the next picture begins.
            if pictures:
                self._frame_type = _frame_type(pictures[-1])
            step = (self._options.packets_per_part or 0) * ts.PACKET_SIZE or len(packets)
            for start in range(0, len(packets), step):
                data = self._wrap("video/mp2t" if pictures else "audio/mp2t", packets[start : start + step])
                is_last = start + step >= len(packets)
                yield MediaPart(data, self._sequence, frames[-1].due, pictures if is_last else [])

    def _wrap(self, content_type, body):
        self._sequence += 1
        headers = {
            **_session_header(self._options.session_id),
            "X-Data-Sequence": self._sequence,
            "X-Video-Frame-Type": self._frame_type,
            "X-If-Encrypt": int(self._cipher is not None),
        }
        return part(content_type, _encrypt(self._cipher, body) if self._cipher else body, headers)
