"""Lays a clip and a tone on one time line, as the frames of a transport stream."""

import time
from dataclasses import dataclass

from . import clips, tones, ts


@dataclass(frozen=True)
class Picture:
    clip: str
    number: int
    decode_only: bool = False

    @property
    def is_key(self):
        return self.number % clips.RATE == 0


@dataclass(frozen=True)
class Frame:
    packets: bytes
    due: float  # seconds after the feed's first frame
    picture: Picture | None  # None: sound


class Feed:
    """An iterator of frames, which follows the options as they change.

    `position` counts pictures since the calendar second `origin`; the clip loops beneath it.
    """

    def __init__(self, options, origin, position, end=None):
        self.speed = 1  # above 1 the time stamps are squeezed; sound goes only with 1
        self._options = options
        self._origin = origin
        self._end = end
        self._muxer = ts.Muxer()
        self._clip, self._audio = options.clip, options.audio
        self._clip_start = 0
        self._pictures_made = self._sounds_made = 0
        self._due = self._stamp = self._sound_lead = 0.0  # seconds; the lead is over the next picture
        self.seek(position)

    @classmethod
    def live(cls, options):
        origin = int(time.time()) if options.clock is None else options.clock
        return cls(options, origin, options.first_picture)

    @classmethod
    def recorded(cls, options, start, end=None):
        """The stored recording between two calendar seconds."""
        seconds = options.recording_seconds
        if end is not None:
            seconds = min(seconds, end - options.recording_start)
        feed = cls(options, options.recording_start, 0, seconds * clips.RATE)
        feed.seek_time(start)
        return feed

    def seek(self, position, lead=0):
        self._shown_from = position
        self._position = max(position - lead, 0)
        self._stamp = self._position / clips.RATE
        self._announced = False

    def seek_time(self, second, decode_only_lead=False):
        self.seek(max(second - self._origin, 0) * clips.RATE, clips.RATE if decode_only_lead else 0)

    def __iter__(self):
        return self

    def __next__(self):
        options = self._options
        if options.clip != self._clip:
            self._clip, self._clip_start, self._announced = options.clip, self._position, False
        if options.audio != self._audio:
            self._audio, self._sound_lead, self._announced = options.audio, 0.0, False
        if self._sound_lead < -1e-6 and self._announced:
            return self._next_sound()
        if self._end is not None and self._position >= self._end:
            raise StopIteration
        return self._next_picture()

    def _pts(self, lead=0.0):
        after, seconds = self._options.pts_jump or (0, 0)
        jump = seconds if self._pictures_made > after else 0
        return self._options.first_pts + round((self._stamp + lead + jump) * ts.CLOCK_RATE)

    def _announce(self, clip):
        options = self._options
        streams = [(ts.VIDEO_STREAM_TYPES[clip.codec], options.video_pid)]
        if named := self._audio or options.unsent_audio:
            streams.append((tones.RECIPES[named].stream_type, options.audio_pid))
        self._announced = True
        second = self._origin + self._position // clips.RATE
        return self._muxer.time_base(second) + self._muxer.tables(options.pmt_pid, streams)

    def _cut(self, picture):
        options = self._options
        if self._pictures_made <= options.cut_from or (options.cut_keys_only and not picture.is_key):
            return None
        return options.cut_pictures

    def _next_picture(self):
        options = self._options
        clip = clips.load(self._clip)
        number = (self._position - self._clip_start) % len(clip.pictures)
        every = self._end is not None and options.decode_only_every
        marked = bool(every) and number % every == every - 1
        picture = Picture(self._clip, number, self._position < self._shown_from or marked)
        self._pictures_made += 1
        packets = self._announce(clip) if picture.is_key or not self._announced else b""
        packets += self._muxer.video(options.video_pid, self._pts(), clip.pictures[number], self._cut(picture))
        frame = Frame(packets, self._due, picture)

        self._position += 1
        self._stamp += 1 / clips.RATE / max(self.speed, 1)
        if not picture.decode_only:
            self._due += 1 / clips.RATE / self.speed
            if self._audio and self.speed == 1:
                self._sound_lead -= 1 / clips.RATE
        return frame

    def _next_sound(self):
        recipe, frames = tones.RECIPES[self._audio], tones.load(self._audio, self._options.beeps)
        sound = frames[self._sounds_made % len(frames)]
        packets = self._muxer.audio(self._options.audio_pid, self._pts(self._sound_lead), sound)
        frame = Frame(packets, self._due + self._sound_lead, None)
        self._sounds_made += 1
        self._sound_lead += recipe.frame_samples / recipe.rate
        return frame


class Pacer:
    """Holds frames until they are due. After a hold-up it goes on at the usual pace, not in a burst."""

    _PATIENCE = 0.5

    def __init__(self):
        self._start = float("-inf")

    def wait_for(self, due):
        now = time.monotonic()
        if now > self._start + due + self._PATIENCE:
            self._start = now - due
        time.sleep(max(self._start + due - now, 0))
