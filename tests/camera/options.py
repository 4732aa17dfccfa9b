"""Everything that decides how the camera behaves."""

from dataclasses import dataclass


@dataclass
class Options:
    """The camera reads a field each time that it needs it, so a test may change any while it runs."""

    # Login. With no scheme everybody is let in, which a clip upload needs: it sends no credentials.
    logins: tuple[str, ...] = ("Digest", "Basic")
    user: str = "admin"
    password: str = "test-password"
    qop: str = "auth"  # empty: the challenge has none
    identity: str = "02-00-00-AB-CD-EF"  # follows "Streamd," in the Server line
    status: int = 200  # the answer to a correct login
    error_code: int = 0  # in the response to a multipart request
    session_id: int | None = 4711  # None: the response and the camera's parts name no session
    answer_delay: float = 0  # seconds before the camera answers a login

    # Encryption of multipart media.
    key_user: str | None = None  # None: no encryption; "none": with the fallback password
    key_nonce: str = "5f1c0e7ab3d94268"
    original_password: str = "test-original"
    fallback_password: str = "TST000000000000"

    # Media. Another clip takes over at once, from its first picture.
    clip: str = "h264-360p"  # of clips.RECIPES
    audio: str | None = None  # of tones.RECIPES
    unsent_audio: str | None = None  # of tones.RECIPES: the program map names it, none is ever sent
    beeps: bool = False  # the tone only in the first half of each second of the stream, from its key picture
    first_picture: int = 0  # of a live stream; every 25th is a key picture
    clock: int | None = None  # the time at which a live stream begins; None: now

    # Transport stream. Only multipart clients follow the tables to other PIDs.
    video_pid: int = 0x44
    audio_pid: int = 0x45
    pmt_pid: int = 0x12
    first_pts: int = 900_000  # near 2**33 it wraps soon; changed in mid-stream, time jumps
    pts_jump: tuple[int, float] | None = None  # after so many pictures, by so many seconds
    # Pictures cut in two PES packets in the middle of their slice, as cameras do whose pictures outgrow
    # one: the second packet carries the same time ("timed") or none ("untimed"). Pictures of a stream
    # before `cut_from` come whole; with `cut_keys_only` only key pictures are cut.
    cut_pictures: str | None = None
    cut_from: int = 0
    cut_keys_only: bool = False

    # The stored recording: the clip, looped. Playback and download start in it.
    recording_start: int = 1_700_000_000
    recording_seconds: int = 600
    paces_playback: bool = False  # the camera applies the scale; otherwise only the window holds it back
    decode_only_lead: bool = False  # playback begins a second early, with pictures not to be shown
    decode_only_every: int | None = None  # of so many recorded pictures, the last is not to be shown

    # The shape of media parts.
    frames_per_part: int = 1
    packets_per_part: int | None = None  # longer parts are split, in mid-frame

    # Faults. Camera has more as methods.
    stall: bool = False  # nothing at all is sent, answers included
    drip: float = 0  # seconds between single bytes
    garbage: bool = False  # random bytes go out in place of the media and its framing
    cut_after: int | None = None  # each connection ends in the middle of the picture after so many
    reads: bool = True  # False: the client's parts pile up in the socket

    def __setattr__(self, name, value):
        # A misspelt fault would otherwise make a test pass for nothing.
        if name not in self.__dataclass_fields__:
            raise AttributeError(f"the camera has no option {name}")
        super().__setattr__(name, value)
