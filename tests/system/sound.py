"""Measures sound. Samples are mono floats from -1 to 1."""

from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class Sound:
    samples: np.ndarray
    rate: int

    @classmethod
    def from_pcm(cls, pcm, rate):
        """From signed 16-bit samples."""
        return cls(np.frombuffer(pcm, "<i2") / 32768, rate)

    @classmethod
    def tone(cls, pitch, seconds, level, rate):
        return cls(level * np.sin(2 * np.pi * pitch * np.arange(round(seconds * rate)) / rate), rate)

    def to_pcm(self):
        return (self.samples * 32767).astype("<i2").tobytes()

    @property
    def seconds(self):
        return len(self.samples) / self.rate

    @property
    def level(self):
        """The amplitude of a sine of the same power."""
        return float(np.sqrt(2 * np.mean(self.samples**2)))

    @property
    def pitch(self):
        """The strongest frequency, in Hz."""
        spectrum = np.abs(np.fft.rfft((self.samples - self.samples.mean()) * np.hanning(len(self.samples))))
        return float(spectrum.argmax() / self.seconds)

    @property
    def is_silent(self):
        return self.level < 0.001

    def has_pitch(self, pitch):
        return not self.is_silent and abs(self.pitch - pitch) <= 0.02 * pitch

    def pieces(self, seconds):
        """Consecutive whole pieces of that length: a gap shows as a quiet one."""
        size = round(seconds * self.rate)
        starts = range(0, len(self.samples) - size + 1, size)
        return [Sound(self.samples[start : start + size], self.rate) for start in starts]
