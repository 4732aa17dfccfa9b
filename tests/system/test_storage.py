"""The storage root, its folders, the settings file that keeps the root, and snapshots, through the DLL."""

import re
from pathlib import Path, PureWindowsPath

import pytest
from PIL import Image

from camera import scene

from .waiting import wait_until

SNAPSHOT = {"ok": 0, "failed": 1, "no video": 2, "fallback": 7}
FOLDERS = ("videofiles", "picfiles")


class Storage:
    """The Windows user's application-data folder, where the default root and the settings file live."""

    def __init__(self, desktop):
        self.desktop = desktop
        users = Path(desktop.environment["WINEPREFIX"], "drive_c", "users")
        (roaming,) = [path for path in users.glob("*/AppData/Roaming") if path.parts[-3] != "Public"]
        self.app_data = f"C:\\users\\{roaming.parts[-3]}\\AppData\\Roaming"
        self.default_root = self.app_data + "\\Web"
        self.settings = self.native(self.default_root + "\\vkplugin.ini")

    def native(self, windows_path):
        return self.desktop.native_path(windows_path)

    def saved_root(self):
        """The root in the settings file, whichever encoding it has; None without one."""
        if not self.settings.exists():
            return None
        data = self.settings.read_bytes()
        text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("latin-1")
        found = re.search(r"^ipcpath=(.*?)\r?$", text, re.MULTILINE)
        return found and found.group(1)

    def save_root(self, root):
        self.settings.parent.mkdir(parents=True, exist_ok=True)
        self.settings.write_bytes(f"[sectionName]\r\nipcpath={root}\r\n".encode("utf-16"))


@pytest.fixture
def storage(desktop):
    """Each test starts without a settings file, as a new user does, and leaves none behind."""
    storage = Storage(desktop)
    storage.settings.unlink(missing_ok=True)
    yield storage
    storage.settings.unlink(missing_ok=True)


def snapshot(host):
    since = host.mark()
    assert host.SnapShot("").result == 0
    return host.wait_message("SNAPSHOT_RESULT", since=since).wparam


@pytest.mark.parametrize("browser", ["ie", "other"])
def test_without_settings_the_root_is_the_web_folder_and_is_saved(desktop, start_host, storage, browser):
    host = start_host("--browser", browser)
    assert host.get_storageDir() == (0, [storage.default_root])
    assert storage.saved_root() == storage.default_root
    for folder in FOLDERS:
        assert storage.native(f"{storage.default_root}\\{folder}").is_dir()


@pytest.mark.parametrize("browser", ["ie", "other"])
def test_a_saved_root_outside_the_code_page_is_used_and_kept(desktop, start_host, storage, tmp_path, browser):
    root = desktop.windows_path(tmp_path) + "\\存储 Ω"
    storage.save_root(root + "\\")  # one trailing separator is cut
    host = start_host("--browser", browser)
    assert host.get_storageDir() == (0, [root])
    for folder in FOLDERS:
        assert (tmp_path / "存储 Ω" / folder).is_dir()
    assert host.saveStoragePath() == (0, [0])
    assert storage.saved_root() == root


def test_a_root_that_cannot_be_made_falls_back_to_the_default(start_host, storage):
    storage.save_root("Q:\\no such drive")
    host = start_host()
    assert host.get_storageDir() == (0, [storage.default_root])
    assert storage.saved_root() == storage.default_root


def test_a_root_longer_than_199_characters_is_not_saved(desktop, start_host, storage, tmp_path):
    base = desktop.windows_path(tmp_path) + "\\"
    host = start_host()
    for length, failed in [(199, 0), (200, 1)]:
        root = base + "r" * (length - len(base))
        storage.save_root(root)
        assert host.get_storageDir().out == root
        storage.settings.unlink()
        assert host.saveStoragePath() == (0, [failed])
        assert storage.saved_root() == (None if failed else root)


def test_a_snapshot_is_a_jpeg_of_the_picture_in_the_picture_folder(desktop, host, storage, camera):
    host.play(camera)
    desktop.wait_for_motion()
    assert snapshot(host) == SNAPSHOT["ok"]

    path = host.getFileStoragePath(3).out
    folder, name = str(PureWindowsPath(path).parent), PureWindowsPath(path).name
    assert folder == storage.default_root + "\\picfiles"
    assert re.fullmatch(r"IPC_001_20\d{12}\.jpg", name), name
    with Image.open(storage.native(path)) as image:
        assert image.format == "JPEG"
        assert image.size == scene.SIZE
        number = scene.read_number(image)
    (stream,) = camera.accepted("stream")
    assert number in {picture.number for picture in stream.pictures}
    assert storage.saved_root() == storage.default_root

    # The next one never takes the place of the first.
    assert snapshot(host) == SNAPSHOT["ok"]
    second = host.getFileStoragePath(3).out
    assert second != path and storage.native(second).is_file() and storage.native(path).is_file()


def test_the_device_name_cannot_steer_a_snapshot_out_of_its_folder(desktop, host, storage, camera):
    host.play(camera, devname="..\\..\\门口")
    desktop.wait_for_motion()
    assert snapshot(host) == SNAPSHOT["ok"]
    path = PureWindowsPath(host.getFileStoragePath(3).out)
    assert str(path.parent) == storage.default_root + "\\picfiles"
    assert path.name.startswith(".._.._门口_001_")
    assert storage.native(str(path)).is_file()


def test_a_snapshot_in_a_root_that_cannot_be_made_reports_the_fallback(desktop, host, storage, camera):
    storage.save_root("Q:\\no such drive")
    host.play(camera)
    desktop.wait_for_motion()
    since = host.mark()
    assert host.SnapShot("").result == 0
    assert host.wait_message("SNAPSHOT_RESULT", since=since).wparam == SNAPSHOT["fallback"]
    assert host.wait_message("SNAPSHOT_RESULT", since=since).wparam == SNAPSHOT["ok"]
    assert str(PureWindowsPath(host.getFileStoragePath(3).out).parent) == storage.default_root + "\\picfiles"


def test_a_snapshot_that_cannot_be_written_is_a_failure(desktop, host, storage, camera, tmp_path):
    # A folder where no one may make a file, not even the superuser that the tests may run as.
    (tmp_path / "picfiles").symlink_to("/proc")
    storage.save_root(desktop.windows_path(tmp_path))
    host.play(camera)
    desktop.wait_for_motion()
    assert snapshot(host) == SNAPSHOT["failed"]
    assert host.get_storageDir().out == desktop.windows_path(tmp_path)


def test_without_video_there_is_no_snapshot(host, storage):
    assert snapshot(host) == SNAPSHOT["no video"]
    assert host.getFileStoragePath(3) == (0, [""])
    for kind in (0, 4):
        assert host.getFileStoragePath(kind).result == 1


def test_explorer_gets_no_path_that_could_add_arguments(host):
    for path in ['C:\\a" /root,C:\\Windows', "C:\\a\r\nb", "", None]:
        assert host.openFileStoragePath(path).result == 1
