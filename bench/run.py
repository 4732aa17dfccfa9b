"""Measures the product beside its peers from the same run and prints one table. ./dev bench runs it."""

import argparse
import os
import sys

from system.desktop import Desktop

import cpu
import download
import first_picture
import live_view
import overlays
import players
import recording
import soak
import talk
import vmr7

BENCHES = {**live_view.BENCHES, **cpu.BENCHES, **first_picture.BENCHES, **overlays.BENCHES, **players.BENCHES, **recording.BENCHES, **download.BENCHES, **talk.BENCHES,
           **vmr7.BENCHES, **soak.BENCHES}


def main():
    parser = argparse.ArgumentParser(prog="./dev bench", description=__doc__)
    parser.add_argument("names", nargs="*", choices=[[], *BENCHES], help="all when none is named")
    names = parser.parse_args().names or list(BENCHES)
    rows = []
    # Sixteen players of 640 x 360 fill it.
    os.environ.setdefault("VKCAMERA_SCREEN", "2560x1440")
    with Desktop.private() as desktop:
        for name in names:
            print(f"bench: {name}", file=sys.stderr, flush=True)
            rows += BENCHES[name](desktop)
    header = ("measure", "vkcamera", "peer", "goal")
    widths = [max(len(str(row[i])) for row in [header, *rows]) for i in range(4)]
    for row in [header, tuple("-" * width for width in widths), *rows]:
        print("| " + " | ".join(str(cell).ljust(width) for cell, width in zip(row, widths)) + " |")


if __name__ == "__main__":
    main()
