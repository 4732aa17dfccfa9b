"""Two-way talk and clip upload through the DLL: the microphone is the null sink's monitor."""

import base64
import struct
import time

import numpy as np
import pytest

from camera import tones

from .media import decode_g711
from .waiting import wait_until

SPOKEN_PITCH = 440
# The program map of the talk program, up to its stream type: that of A-law or of mu-law follows.
_TALK_PMT = bytes.fromhex("02b01800 01fd0000 e044f000".replace(" ", ""))
_ALAW, _MULAW = 0x90, 0x91
LAWS = {8000: ("alaw", _ALAW), 16000: ("mulaw", _MULAW)}


def talk_connections(camera):
    return camera.accepted("talk")


def talked(camera, index=0):
    """The talk connection of that index, once it exists."""
    return wait_until(lambda: talk_connections(camera)[index : index + 1], what="a talk session")[0]


def announced_codec(connection):
    """The stream type that the program map of the talk audio names."""
    packets = b"".join(part.body for part in connection.parts_of("audio/mp2t"))
    place = packets.find(_TALK_PMT)
    assert place >= 0, "no program map"
    return packets[place + len(_TALK_PMT)]


def jumps(sound, pitch=SPOKEN_PITCH, level=0.25):
    """Where the tone breaks off: a step between samples that the sine never takes. The first tenth
    of a second may hold the capture's start."""
    steepest = 2 * np.pi * pitch / sound.rate * level
    steps = np.abs(np.diff(sound.samples[sound.rate // 10 :]))
    return np.flatnonzero(steps > 1.5 * steepest + 0.01).tolist()


def audio_seconds(connection, rate):
    return len(connection.talk_audio()) / rate


@pytest.mark.parametrize("rate", sorted(LAWS))
@pytest.mark.parametrize("authtype", [1, 0])
def test_the_microphone_reaches_the_camera_in_real_time(desktop, host, start_camera, rate, authtype):
    camera = start_camera(logins=("Digest", "Basic") if authtype else ("Basic",))
    host.point_at(camera, speakerSampleRate=rate, authtype=authtype)
    law, stream_type = LAWS[rate]
    with desktop.playing_tone(SPOKEN_PITCH):
        assert host.StartSpeaker().result == 0
        connection = talked(camera)
        wait_until(lambda: audio_seconds(connection, rate) >= 0.5, what="the first words")
        start, heard = time.monotonic(), audio_seconds(connection, rate)
        wait_until(lambda: time.monotonic() - start >= 3)
        spoken = audio_seconds(connection, rate) - heard
        seconds = time.monotonic() - start
        assert host.StopSpeaker().result == 0

    # The camera checks that every part names the session it was given.
    assert abs(spoken - seconds) < 0.1 * seconds, f"{spoken:.2f} s of sound in {seconds:.2f} s"
    sound = decode_g711(connection.talk_audio(), law, rate)
    assert sound.has_pitch(SPOKEN_PITCH)
    assert not jumps(sound), "samples were lost or repeated"
    times = [part.time for part in connection.parts_of("audio/mp2t")]
    assert max(later - earlier for earlier, later in zip(times, times[1:])) < 0.3
    assert announced_codec(connection) == stream_type
    assert "TALK_FAILED" not in {message.name for message in host.messages}


def test_talk_restarted_at_8000_hz_still_announces_a_law(desktop, host, camera):
    host.point_at(camera, speakerSampleRate=8000)
    with desktop.playing_tone(SPOKEN_PITCH):
        host.StartSpeaker()
        wait_until(lambda: talked(camera).talk_audio(), what="the first words")
        # Talk again without a stop: the stream object starts its next session.
        host.StartSpeaker()
        again = talked(camera, 1)
        wait_until(lambda: audio_seconds(again, 8000) >= 0.5, what="the words of the second session")
        host.StopSpeaker()
    assert announced_codec(talked(camera)) == announced_codec(again) == _ALAW
    assert decode_g711(again.talk_audio(), "alaw", 8000).has_pitch(SPOKEN_PITCH)


def test_talk_started_again_and_again_leaves_no_handle_behind(desktop, host, camera):
    host.point_at(camera, speakerSampleRate=8000)

    def talk_once(index):
        assert host.StartSpeaker().result == 0
        wait_until(lambda: talked(camera, index).talk_audio(), what=f"the words of session {index}")
        assert host.StopSpeaker().result == 0

    # Registry keys apart: Wine's list of capture devices leaves some open each time it is read.
    def handles():
        counts = host.stats().outs
        return counts[1] - counts[5]

    with desktop.playing_tone(SPOKEN_PITCH):
        talk_once(0)  # the first builds what later sessions reuse
        before = handles()
        for index in range(1, 5):
            talk_once(index)
    assert handles() <= before + 1


def test_the_camera_s_sound_is_held_back_while_the_user_talks(desktop, host, start_camera):
    camera = start_camera(audio="alaw")
    pitch = tones.RECIPES["alaw"].pitch
    host.SetAudioVolume(100)
    host.play(camera)
    desktop.wait_for_tone(pitch)
    host.StartSpeaker()
    talked(camera)
    wait_until(lambda: not desktop.listen().has_pitch(pitch), what="the camera's sound to stop")
    host.StopSpeaker()
    desktop.wait_for_tone(pitch)


@pytest.mark.parametrize(
    "options, properties",
    [({}, {"password": "wrong"}), ({"status": 503}, {}), ({"error_code": -52406}, {})],
)
def test_a_refused_talk_is_told_to_the_page(host, start_camera, options, properties):
    camera = start_camera(**options)
    host.point_at(camera, **properties)
    host.StartSpeaker()
    host.wait_message("TALK_FAILED", 1)
    host.StopSpeaker()
    assert not any(connection.parts_of("audio/mp2t") for connection in camera.connections)


def test_stop_speaker_returns_when_the_camera_has_stopped_reading(desktop, host, camera):
    host.point_at(camera, speakerSampleRate=16000)
    with desktop.playing_tone(SPOKEN_PITCH):
        host.StartSpeaker()
        connection = talked(camera)
        wait_until(lambda: connection.talk_audio(), what="the first words")
        camera.options.reads = False
        # The words pile up in the camera's socket, whose small window soon holds the sender back.
        wait_until(lambda: connection.unread() >= 8_192, what="unread words")
        start = time.monotonic()
        host.StopSpeaker()
        assert time.monotonic() - start < 2


def test_a_clip_uploads_byte_for_byte_from_text_and_from_a_file(desktop, host, start_camera, tmp_path):
    camera = start_camera(logins=())
    host.point_at(camera)
    clip = bytes(range(256)) * 10 + b"\x55" * 4
    assert host.sendAudioData(base64.b64encode(clip).decode(), 1).out == 0
    path = tmp_path / "clip.alaw"
    path.write_bytes(clip[::-1])
    assert host.sendAudioData(desktop.windows_path(path), 2).out == 0
    uploads = camera.accepted("upload")
    assert [connection.uploaded() for connection in uploads] == [clip, clip[::-1]]
    assert {len(part.body) for part in uploads[0].parts_of("audio/alaw")} == {1024, 516}


def test_a_clip_that_cannot_be_sent_is_refused_and_nothing_is_uploaded(desktop, host, start_camera, tmp_path):
    camera = start_camera(logins=())
    host.point_at(camera)
    too_long = tmp_path / "long.alaw"
    too_long.write_bytes(bytes(204_800))
    cases = [
        ("not Base64 at all!", 1, -4),
        ("QUJD\u0141", 1, -4),  # the low byte of the last character would read as a Base64 digit
        (base64.b64encode(bytes(204_800)).decode(), 1, -2),
        (desktop.windows_path(tmp_path / "missing.alaw"), 2, -3),
        (desktop.windows_path(too_long), 2, -2),
    ]
    for data, kind, result in cases:
        assert host.sendAudioData(data, kind).out == result, data[:20]
    assert not camera.accepted("upload")
    camera.options.error_code = -52407
    assert host.sendAudioData(base64.b64encode(b"abc").decode(), 1).out == -52407
    assert not any(connection.parts_of("audio/alaw") for connection in camera.connections)


def test_the_microphone_is_checked_every_second_while_talk_is_requested(desktop, host, camera):
    host.point_at(camera, speakerSampleRate=8000)
    with desktop.playing_tone(SPOKEN_PITCH):
        since = host.mark()
        host.StartSpeaker()
        connection = talked(camera)
        for _ in range(3):
            host.wait_message("CHECK_MIC", since=since)
        # A microphone that is there while talk runs leaves talk alone.
        assert len(talk_connections(camera)) == 1
        assert audio_seconds(connection, 8000) > 1
        host.StopSpeaker()
    stopped = host.mark()
    time.sleep(1.5)
    # One check may have been on its way; none starts talk again.
    assert host.wparams("CHECK_MIC", stopped).count(0) <= 1
    assert len(talk_connections(camera)) == 1
