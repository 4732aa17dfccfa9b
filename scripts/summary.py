"""Adds up the JUnit reports of one ./dev test: summary.py FOLDER NAME... (one report NAME.xml each)."""

import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def main():
    folder, *names = sys.argv[1:]
    passed = failed = skipped = 0
    for name in names:
        path = Path(folder) / f"{name}.xml"
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError):
            print(f"dev: the {name} tests left no report", file=sys.stderr)
            failed += 1
            continue
        for case in root.iter("testcase"):
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
                print(f"dev: failed: {case.get('classname')}.{case.get('name')}", file=sys.stderr)
            elif case.find("skipped") is not None or case.get("result") == "suppressed":
                skipped += 1
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""), flush=True)
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
