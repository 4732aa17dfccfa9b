"""Tests that go through the DLL: the example host plays the test camera on a private screen and speaker.

conftest.py has the fixtures. The other modules without "test" in their names do not need pytest, so the
demo and the benchmarks use them too.
"""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# The Windows build that they drive: win32, the product, or its 64-bit twin. ./dev names it.
BUILD = ROOT / "build" / os.environ.get("VKCAMERA_BUILD", "win64")
