"""Live view over the multipart session through the DLL: plain and encrypted media, failures, the camera's end."""

import pytest

from .test_live_view import CONNECT_STATUS

KEY_CHANGED = 7
STREAM_KEY_CHANGED = 4
FALLBACK = "FBK000000000042"  # made up; the test camera expects what the host is given


def start_with_fallback(start_host, tmp_path, desktop, password=FALLBACK):
    secret = tmp_path / "fallback"
    secret.write_text(password + "\n")
    return start_host("--fallback-password-file", desktop.windows_path(secret))


def assert_no_secret_printed(host, camera):
    options = camera.options
    printed = "\n".join(host.output)
    for secret in (options.password, options.original_password, options.fallback_password, "Authorization"):
        assert secret not in printed


@pytest.mark.parametrize(
    "key_user, fallback",
    [(None, False), ("operator", False), ("none", True)],
    ids=["plain", "encrypted", "encrypted-with-fallback"],
)
def test_the_picture_moves(desktop, start_host, start_camera, tmp_path, key_user, fallback):
    camera = start_camera(key_user=key_user, fallback_password=FALLBACK, frames_per_part=2)
    host = start_with_fallback(start_host, tmp_path, desktop) if fallback else start_host()
    host.play(camera, bMultipartPreview=1)
    seen = desktop.wait_for_motion(count=5)

    (session,) = camera.accepted("preview")
    assert seen == sorted(seen)
    assert set(seen) <= {picture.number for picture in session.pictures}
    assert session.heads[-1].method == "POST" and session.heads[-1].target == "/stream"
    assert set(host.wparams("CONNECT_STATUS")) == {0}
    assert_no_secret_printed(host, camera)


def test_without_the_fallback_password_encrypted_media_is_an_authentication_error(host, start_camera):
    camera = start_camera(key_user="none")
    host.play(camera, bMultipartPreview=1)
    host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS["authentication"])
    host.wait_output("no fallback password")
    assert_no_secret_printed(host, camera)


@pytest.mark.parametrize(
    "options, properties, status",
    [
        ({}, {"password": "wrong"}, "authentication"),
        ({"status": 503}, {}, "unavailable"),
        ({"status": 500}, {}, "authentication"),
        ({"error_code": -52406}, {}, "unavailable"),
        ({"error_code": -52405}, {}, "limit"),
        ({"error_code": -1}, {}, 4),
    ],
)
def test_a_failed_session_reports_its_outcome(host, start_camera, options, properties, status):
    camera = start_camera(**options)
    host.play(camera, bMultipartPreview=1, **properties)
    host.wait_message("CONNECT_STATUS", wparam=CONNECT_STATUS.get(status, status))
    assert 0 not in host.wparams("CONNECT_STATUS")
    assert_no_secret_printed(host, camera)


@pytest.mark.parametrize("reason", ["password_changed", "media_encrypt_changed"])
def test_the_camera_ends_the_stream_when_the_key_changes(desktop, host, start_camera, reason):
    camera = start_camera(key_user="operator")
    host.play(camera, bMultipartPreview=1)
    desktop.wait_for_motion()
    since = host.mark()
    camera.finish_streams(reason)
    host.wait_message("STREAM_STATUS", wparam=STREAM_KEY_CHANGED, since=since)
    host.wait_message("CONNECT_STATUS", wparam=KEY_CHANGED, since=since)
