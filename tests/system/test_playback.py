"""Playback of the camera's stored recording through the DLL: scales, sound, pause, steps, seek, the end."""

import subprocess
import time

import pytest
from PIL import Image

from camera import clips, scene, tones

from .media import assert_decodes, is_unbroken, picture_numbers
from .waiting import wait_until

START = 1_700_000_000  # the test camera's recording begins here, with picture 0
PICTURES = 500  # in the clip, which the recording loops
CLIENT_ID = 7
STREAM_RUNNING, STREAM_FINISHED = 1, 3
# The scale, and how many recorded pictures pass in a second; the fastest shows key pictures only.
PACES = {"4/1": 100, "2/1": 50, "1/1": 25, "1/2": 12.5, "1/4": 6.25}


def picture_at(second):
    return (second - START) * clips.RATE % PICTURES


def start_playback(host, camera, second, scale="1/1"):
    host.point_at(camera)
    host.configure(clientId=CLIENT_ID, startTime=second, playbackType="1, 2", playbackScale=scale)
    assert host.setPlaybackChn(0, 0).outs == [0]
    assert host.get_playMode().out == 2
    assert host.playback().result == 0


def ahead(first, later):
    """How many pictures the recording moved on from the first to the later, across the clip's loop."""
    return (later - first) % PICTURES


def measure_pace(desktop, seconds=2.0):
    """Recorded pictures a second, as the screen shows them."""
    first = desktop.wait_for_motion(count=2)[-1]
    began = time.monotonic()
    passed = 0
    previous = first
    while time.monotonic() - began < seconds:
        if (number := desktop.picture_number()) is not None:
            passed += ahead(previous, number)
            previous = number
    return passed / (time.monotonic() - began)


def stands_still(desktop, seconds=1.0):
    """The one number shown for that long, or None. A screenshot taken while the window is being
    painted reads no number and says nothing either way, so the readable ones must span the time:
    on a busy machine a single one could be taken while the picture still moves."""
    readings = []
    began = time.monotonic()
    while (now := time.monotonic()) - began < seconds:
        if (number := desktop.picture_number()) is not None:
            readings.append((now, number))
    spanned = len(readings) > 1 and readings[-1][0] - readings[0][0] >= seconds / 2
    numbers = {number for _, number in readings}
    return numbers.pop() if spanned and len(numbers) == 1 else None


def snapped(desktop, host):
    """The number of the picture that a snapshot saves."""
    since = host.mark()
    host.SnapShot("")
    assert host.wait_message("SNAPSHOT_RESULT", since=since).wparam == 0
    return scene.read_number(Image.open(desktop.native_path(host.getFileStoragePath(3).out)))


def timed(call):
    began = time.monotonic()
    reply = call()
    return reply, time.monotonic() - began


@pytest.mark.parametrize("scale", sorted(PACES))
def test_the_recording_plays_from_the_chosen_time_at_the_chosen_pace(desktop, host, camera, scale):
    start_playback(host, camera, START + 40, scale)
    (first,) = desktop.wait_for_motion(count=1)
    assert ahead(picture_at(START + 40), first) < PACES[scale]  # within the first second

    pace = measure_pace(desktop)
    assert PACES[scale] * 0.7 < pace < PACES[scale] * 1.3

    (session,) = camera.accepted("playback")
    (request,) = [part.params["playback"] for part in session.parts if "playback" in part.params]
    assert request == {
        **request,
        "client_id": CLIENT_ID,
        "start_time": str(START + 40),
        "event_type": [1, 2],
        "scale": scale,
    }
    assert session.parts_of("application/json"), "the pumps acknowledge what they take"
    reply, seconds = timed(host.stopPlayback)
    assert reply.result == 0 and seconds < 0.2
    assert host.get_playMode().out == 0


def test_the_fastest_scale_shows_the_key_pictures_of_an_h265_recording(desktop, host, start_camera):
    # The page's codec property stays at H.264: the recording's own units tell the key pictures.
    camera = start_camera(clip="h265-360p")
    start_playback(host, camera, START + 40, "4/1")
    seen = desktop.wait_for_motion(count=4)
    assert all(number % clips.RATE == 0 for number in seen), seen
    assert PACES["4/1"] * 0.7 < measure_pace(desktop) < PACES["4/1"] * 1.3


def test_a_change_of_scale_is_sent_and_sound_plays_at_the_recorded_pace_only(desktop, host, start_camera):
    recipe = "aac"
    camera = start_camera(audio=recipe)
    host.SetAudioVolume(100)
    start_playback(host, camera, START)
    desktop.wait_for_tone(tones.RECIPES[recipe].pitch)

    assert host.setPlaybackScale("1/2").result == 0
    wait_until(lambda: desktop.listen().is_silent, what="silence at 1/2")
    assert 12.5 * 0.7 < measure_pace(desktop) < 12.5 * 1.3
    (session,) = camera.accepted("playback")
    assert {"scale": "1/2"} in [part.params.get("play") for part in session.parts]

    assert host.setPlaybackScale("1/1").result == 0
    desktop.wait_for_tone(tones.RECIPES[recipe].pitch)


# A snapshot shows which picture the player holds. A pause or a step asked while a picture waits in
# the renderer for its time must hold that one; at the slow pace it waits longer than a pause does.
@pytest.mark.parametrize("scale", ["1/1", "1/4"])
def test_a_pause_stands_still_and_single_steps_move_by_one_picture(desktop, host, camera, scale):
    start_playback(host, camera, START + 4, scale)
    desktop.wait_for_motion(count=3)

    assert host.pausePlayback(1).result == 0
    held = wait_until(lambda: stands_still(desktop), what="a still picture")
    assert stands_still(desktop) == held
    assert snapped(desktop, host) == held
    assert host.pausePlayback(0).result == 0
    desktop.wait_for_motion(count=3)

    assert host.PlaySingleFrame().result == 0
    step = wait_until(lambda: stands_still(desktop), what="a still picture")
    assert snapped(desktop, host) == step
    for _ in range(3):
        assert host.PlaySingleFrame().result == 0
        previous = step
        step = wait_until(lambda: (n := desktop.picture_number()) != previous and n, what="the next picture")
        assert ahead(previous, step) == 1
        assert stands_still(desktop) == step
    assert host.pausePlayback(0).result == 0
    desktop.wait_for_motion(count=3)


# The camera holds its data window while the picture is held, so nothing needs to be skipped: a
# resume goes on from the held picture. A snapshot names the first picture after it, which a busy
# machine's screenshots may miss. Each case holds and resumes a few times, as one resume may land
# near a key picture by chance.
@pytest.mark.parametrize(
    "hold", [lambda host: host.pausePlayback(1), lambda host: host.PlaySingleFrame()], ids=["pause", "step"]
)
def test_a_resumed_playback_goes_on_from_the_held_picture(desktop, host, camera, hold):
    start_playback(host, camera, START + 4)
    desktop.wait_for_motion(count=3)
    for _ in range(3):
        assert hold(host).result == 0
        held = wait_until(lambda: stands_still(desktop), what="a still picture")
        assert host.pausePlayback(0).result == 0
        first = snapped(desktop, host)  # a damaged picture reads no number
        assert first is not None and 0 < ahead(held, first) <= 3, f"held {held}, then {first}"
        desktop.wait_for_motion(count=3)


def test_a_seek_goes_to_the_stored_start_time(desktop, host, camera):
    start_playback(host, camera, START + 2)
    desktop.wait_for_motion(count=2)
    since = host.mark()
    assert host.put_startTime(START + 13).result == 0
    assert host.setPlaybackSeekScale("1/1", START + 5).outs == [0]  # a stored start time wins
    host.wait_message("STREAM_STATUS", wparam=STREAM_RUNNING, since=since)
    target = picture_at(START + 13)
    wait_until(lambda: ahead(target, desktop.picture_number() or target - 1) < 50, what="the sought picture")
    (session,) = camera.accepted("playback")
    assert {"start_time": str(START + 13), "scale": "1/1"} in [part.params.get("play") for part in session.parts]


def test_a_new_picture_size_in_the_recording_plays_on_from_where_it_came(desktop, host, start_camera):
    camera = start_camera(clip="h264-240p")
    start_playback(host, camera, START + 40)
    desktop.wait_for_motion(count=2)
    since = host.mark()
    camera.options.clip = "h265-360p"
    resumed_at = host.wait_message("VIDEO_RESTART", since=since).wparam
    assert START + 40 <= resumed_at < START + 40 + 60
    wait_until(lambda: len(camera.accepted("playback")) == 2, what="the playback to be asked for again")
    _, again = camera.accepted("playback")
    (request,) = [part.params["playback"] for part in again.parts if "playback" in part.params]
    assert request["start_time"] == str(resumed_at)
    wait_until(lambda: host.get_vWidth().out == 640, what="the new size")
    desktop.wait_for_motion()


def test_the_end_of_the_recording_is_reported_and_live_view_works_afterwards(desktop, host, start_camera):
    camera = start_camera(recording_seconds=3)
    start_playback(host, camera, START)
    desktop.wait_for_motion(count=3)
    host.wait_message("STREAM_STATUS", wparam=STREAM_FINISHED)
    assert host.wparams("STREAM_STATUS").count(STREAM_FINISHED) == 1
    reply, seconds = timed(host.stopPlayback)
    assert reply.result == 0 and seconds < 0.2

    host.play(camera)
    seen = desktop.wait_for_motion(count=6)[2:]  # the window may still hold the last recorded picture
    (stream,) = camera.accepted("stream")
    assert seen == sorted(seen)
    assert set(seen) <= {picture.number for picture in stream.pictures}


def test_decode_only_pictures_are_never_shown(desktop, host, start_camera):
    camera = start_camera(decode_only_lead=True)
    start_playback(host, camera, START + 8)
    (first,) = desktop.wait_for_motion(count=1)
    assert ahead(picture_at(START + 8), first) < clips.RATE


def test_a_picture_marked_decode_only_is_never_shown_and_the_one_after_it_always_is(desktop, host, start_camera):
    camera = start_camera(decode_only_every=10)
    start_playback(host, camera, START, scale="1/4")  # each picture stays on the screen for a while
    desktop.wait_for_motion(count=2)
    seen = set()
    began = time.monotonic()
    while time.monotonic() - began < 6:
        if (number := desktop.picture_number()) is not None:
            seen.add(number)
    marked = {number for number in range(min(seen) + 1, max(seen)) if number % 10 == 9}
    assert len(marked) >= 2, seen
    assert not seen & marked, "marked pictures were shown"
    assert {number + 1 for number in marked} <= seen, "pictures after a marked one were not shown"


@pytest.mark.parametrize("cut", ["timed", "untimed"])
def test_a_playback_of_pictures_cut_in_several_pes_packets_is_recorded_whole(desktop, host, start_camera, cut):
    camera = start_camera(cut_pictures=cut, cut_from=2 * clips.RATE, cut_keys_only=True)
    start_playback(host, camera, START)
    desktop.wait_for_motion(count=2)
    assert host.Record().out == 1
    wait_until(lambda: host.GetCameraTime().out >= 5, what="five seconds of recording")
    assert host.StopRecord().result == 0
    host.wait_message("RECORD_STATE", wparam=0)
    assert host.wparams("SPLIT_RECORD") == [], "one file"
    path = desktop.native_path(host.getFileStoragePath(2).out)
    assert_decodes(path)
    numbers = picture_numbers(path, "h264-360p")
    assert len(numbers) >= 4 * clips.RATE and is_unbroken(numbers, "h264-360p"), numbers
    assert max(numbers) >= 3 * clips.RATE, "the recording holds key pictures that came cut"


@pytest.mark.parametrize(
    "setup, result, out",
    [
        (lambda host: None, 1, -1),  # no client id
        (lambda host: host.put_clientId(CLIENT_ID) and None, 0, 0),
    ],
    ids=["without-client-id", "with-client-id"],
)
def test_playback_mode_needs_a_client_id(host, setup, result, out):
    setup(host)
    reply = host.setPlaybackChn(0, 0)
    assert (reply.result, reply.outs) == (result, [out])


def test_texts_that_would_break_the_request_are_refused(host):
    for text in ['1"]', "1,,2", "1 2", "1]}"]:
        assert host.put_playbackType(text).result == 1
    assert host.put_playbackScale('1/1"').result == 1
    assert host.put_playbackType("").result == 0
    # Event types in double quotes, as the camera's own requests carry them, and nothing that would
    # open or close a string of the JSON.
    for text, result in [('"1","2"', 0), (' "3" , 4', 0), ('"1', 1), ('1"', 1), ('""', 1), ('"1""2"', 1),
                         ('"1,2"', 1), ('"a"', 1)]:
        assert host.put_playbackType(text).result == result, text


def test_a_playback_can_be_recorded_and_snapped_into_the_playback_folders(desktop, host, camera):
    start_playback(host, camera, START + 4)
    desktop.wait_for_motion(count=3)
    assert host.Record().out == 1
    wait_until(lambda: host.GetCameraTime().out >= 2, what="two seconds of recording")
    assert host.StopRecord().result == 0
    recording = desktop.native_path(host.getFileStoragePath(2).out)
    assert recording.parent.name == "playbackfiles"
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", recording, "-f", "null", "-"], capture_output=True)
    assert decoded.returncode == 0 and not decoded.stderr

    since = host.mark()
    host.SnapShot("")
    host.wait_message("SNAPSHOT_RESULT", wparam=0, since=since)
    assert desktop.native_path(host.getFileStoragePath(3).out).parent.name == "playbackpics"



def test_play_requests_wait_until_a_new_connection_has_its_session(desktop, host, start_camera):
    """The page stops the playback, starts it again and keeps changing the scale while the camera takes
    its time to answer the new connection's login: a play request sent there before the connection's
    own request breaks the login and the session."""
    camera = start_camera()
    start_playback(host, camera, START)
    desktop.wait_for_motion(count=2)
    camera.options.answer_delay = 1.0
    host.StopVideo()  # keeps the stream object, and what it learnt of the stream
    assert host.setPlaybackChn(0, 0).outs == [0]
    assert host.playback().result == 0
    ends = time.monotonic() + 3
    while time.monotonic() < ends:
        host.setPlaybackScale("1/1")
        time.sleep(0.05)
    wait_until(lambda: len(camera.accepted("playback")) == 2, what="the second session")
    desktop.wait_for_motion(count=2)
