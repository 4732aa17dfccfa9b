"""Waiting for conditions instead of for fixed times."""

import time

# Generous, for a busy machine: only a failing test waits this long.
TIMEOUT = 20


def wait_until(condition, timeout=TIMEOUT, what=None):
    """Calls the condition until its result is true, and returns that result."""
    deadline = time.monotonic() + timeout
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what or condition.__name__}")
        time.sleep(0.01)
    return result


def wait_for_changes(observe, count, timeout=TIMEOUT, what=None):
    """The first so many values of observe() that differ from the one before. None is no value."""
    seen = []

    def enough():
        value = observe()
        if value is not None and seen[-1:] != [value]:
            seen.append(value)
        return len(seen) >= count

    wait_until(enough, timeout, what or f"{count} changes")
    return seen
