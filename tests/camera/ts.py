"""MPEG-TS as the cameras write it, and enough of a reader for the client's talk audio."""

import itertools
import struct
from collections import defaultdict

PACKET_SIZE = 188
CLOCK_RATE = 90_000
VIDEO_STREAM_TYPES = {"h264": 0x1B, "hevc": 0x24}

_ROOM = PACKET_SIZE - 4
_PAT_PID, _TIME_PID = 0, 0x1FFF


def _crc(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = crc << 1 ^ (0x104C11DB7 if crc & 0x80000000 else 0)
    return crc


def _pes_header(stream_id, length, pts):
    if pts is None:
        return b"\0\0\1" + struct.pack(">BHBBB", stream_id, length, 0x80, 0, 0)
    pts %= 1 << 33
    stamp = struct.pack(">BHH", 0x21 | pts >> 30 << 1, pts >> 14 & 0xFFFF | 1, pts << 1 & 0xFFFF | 1)
    return b"\0\0\1" + struct.pack(">BHBBB", stream_id, length, 0x80, 0x80, len(stamp)) + stamp


class Muxer:
    """Each method returns whole packets."""

    def __init__(self):
        self._counters = defaultdict(itertools.count)

    def video(self, pid, pts, picture, cut=None):
        """With a cut, the second half of the picture follows in a PES packet of its own, with the same
        time ("timed") or without one ("untimed")."""
        if cut is None:
            return self._packets(pid, _pes_header(0xE0, 0, pts) + picture)
        half = len(picture) // 2
        tail_pts = pts if cut == "timed" else None
        return self._packets(pid, _pes_header(0xE0, 0, pts) + picture[:half]) + self._packets(
            pid, _pes_header(0xE0, 0, tail_pts) + picture[half:]
        )

    def audio(self, pid, pts, frame):
        return self._packets(pid, _pes_header(0xC0, len(frame) + 8, pts) + frame)

    def tables(self, pmt_pid, streams):
        """The PAT and the PMT of one program with these (stream type, PID) pairs."""
        entries = b"".join(struct.pack(">BHH", kind, 0xE000 | pid, 0xF000) for kind, pid in streams)
        pat = self._section(_PAT_PID, 0, struct.pack(">HH", 1, 0xE000 | pmt_pid))
        return pat + self._section(pmt_pid, 2, struct.pack(">HH", 0xE000 | streams[0][1], 0xF000) + entries)

    def time_base(self, seconds):
        """Tells the calendar time of the next picture."""
        payload = struct.pack(">BHQ", 1, 0, seconds).ljust(_ROOM, b"\xff")
        return struct.pack(">BHB", 0x47, _TIME_PID, 0x10) + payload

    def _section(self, pid, table_id, body):
        section = struct.pack(">BHHBBB", table_id, 0xB000 | len(body) + 9, 1, 0xC1, 0, 0) + body
        return self._packets(pid, (b"\0" + section + struct.pack(">I", _crc(section))).ljust(_ROOM, b"\xff"))

    def _packets(self, pid, unit):
        pieces = []
        for offset, counter in zip(range(0, len(unit), _ROOM), self._counters[pid]):
            payload = unit[offset : offset + _ROOM]
            spare = _ROOM - len(payload)
            control = 0x30 if spare else 0x10
            pieces.append(struct.pack(">BHB", 0x47, (offset == 0) << 14 | pid, control | counter % 16))
            if spare:
                pieces.append(bytes([spare - 1, 0]).ljust(spare, b"\xff")[:spare])
            pieces.append(payload)
        return b"".join(pieces)


def elementary_stream(packets, pid):
    """What the packets of that PID carry, without the PES headers."""
    pieces = []
    for offset in range(0, len(packets), PACKET_SIZE):
        packet = packets[offset : offset + PACKET_SIZE]
        sync, word, control = struct.unpack_from(">BHB", packet)
        if sync != 0x47 or len(packet) != PACKET_SIZE:
            raise ValueError(f"no TS packet at byte {offset}")
        if word & 0x1FFF == pid:
            payload = packet[5 + packet[4] :] if control & 0x20 else packet[4:]
            pieces.append(payload[9 + payload[8] :] if word & 0x4000 else payload)
    return b"".join(pieces)
