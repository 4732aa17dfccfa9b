"""Tests that go through the DLL: the example host plays the test camera on a private screen and speaker.

conftest.py has the fixtures. The other modules without "test" in their names do not need pytest, so the
demo and the benchmarks use them too.
"""

from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
