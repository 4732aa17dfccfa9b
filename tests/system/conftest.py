"""The fixtures. Each worker has a desktop of its own; each test has its own hosts and cameras."""

import contextlib

import pytest

from camera import Camera

from .desktop import Desktop
from .host import Host

_HOSTS = pytest.StashKey[list]()


@pytest.fixture(scope="session")
def desktop():
    with Desktop.private() as private:
        yield private


@pytest.fixture
def start_camera():
    """Takes the arguments of Camera. A client that breaks the protocol fails the test."""
    with contextlib.ExitStack() as cameras:
        yield lambda **options: cameras.enter_context(Camera(**options))


@pytest.fixture
def start_host(desktop, request):
    """Takes the arguments of Host after the desktop. A host that does not end with 0 fails the test."""
    with contextlib.ExitStack() as hosts:

        def start(*arguments, **settings):
            started = hosts.enter_context(Host(desktop, *arguments, **settings))
            request.node.stash.setdefault(_HOSTS, []).append(started)
            return started

        yield start


@pytest.fixture
def camera(start_camera):
    return start_camera()


@pytest.fixture
def host(start_host):
    return start_host()


@pytest.fixture
def playing(desktop, host, camera):
    """The host, showing the test camera's moving picture."""
    host.play(camera)
    desktop.wait_for_motion(count=2)
    return host


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item):
    report = (yield).get_result()
    if report.failed:
        for started in item.stash.get(_HOSTS, []):
            report.sections.append(("host transcript", "\n".join(started.transcript)))
