"""Writes the kept seed corpus of every fuzz target: a few inputs shaped as the camera's bytes,
made with the test camera's muxer and parts and with ffmpeg's smallest clips.

Run from the repository: PYTHONPATH=tests python3 tests/fuzz/make_seeds.py
The inputs that reproduce mended faults live beside the seeds, under names of their own.
"""

import base64
import hashlib
import struct
import subprocess
from pathlib import Path
from types import SimpleNamespace

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from camera import parts, ts

CORPUS = Path(__file__).resolve().parent / "corpus"
VIDEO_PID, AUDIO_PID, PMT_PID = 0x44, 0x45, 0x12
CAMERA_ID = "00A0B0C0D0E0"
CHALLENGE = 'WWW-Authenticate: Digest realm="IPC", qop="auth", nonce="6f1c2a", algorithm="MD5", opaque="5ccc"'
KEY_EXCHANGE = 'username="admin" nonce="5f2a"'
MULTICAST = "RTP/AVP;multicast;destination=239.1.1.1;port=5000-5001"


def ffmpeg(*arguments):
    command = ["ffmpeg", "-v", "error", "-y", *arguments, "-"]
    return subprocess.run(command, check=True, capture_output=True).stdout


def video(encoder, container, *extra):
    source = ["-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=0.2"]
    return ffmpeg(*source, *extra, "-c:v", encoder, "-bf", "0", "-g", "3", "-f", container)


def audio(encoder, container, rate=8000, *extra):
    tone = ["-f", "lavfi", "-i", f"sine=f=440:d=0.2:r={rate}"]
    return ffmpeg(*tone, *extra, "-c:a", encoder, "-f", container)


def nal_units(stream):
    """The units of an Annex B stream without their start codes: no unit holds 00 00 01, and none
    ends in a zero byte but for the first byte of a four-byte start code behind it."""
    return [unit.rstrip(b"\0") for unit in stream.split(b"\0\0\1")[1:]]


def access_units(stream, hevc=False):
    """The pictures of a clip of one slice each, with the units that go before them."""
    pictures, current = [], b""
    for unit in nal_units(stream):
        current += b"\0\0\0\1" + unit
        if (unit[0] >> 1 & 0x3F) < 32 if hevc else 1 <= (unit[0] & 0x1F) <= 5:
            pictures.append(current)
            current = b""
    return pictures


def adts_frames(stream):
    frames = []
    while len(stream) >= 7:
        length = (stream[3] & 3) << 11 | stream[4] << 3 | stream[5] >> 5
        frames.append(stream[:length])
        stream = stream[length:]
    return frames


def clips():
    jpeg = video("mjpeg", "mjpeg")
    return SimpleNamespace(
        h264=access_units(video("libx264", "h264")),
        h265=access_units(video("libx265", "hevc"), hevc=True),
        jpeg=jpeg[: jpeg.find(b"\xff\xd9") + 2],
        alaw=audio("pcm_alaw", "alaw"),
        g726=audio("g726", "g726", 8000, "-b:a", "32k"),
        aac=adts_frames(audio("aac", "adts", 16000)),
        adpcm=audio("adpcm_ima_wav", "wav", 8000)[60:1084],
        mp2=audio("mp2", "mp2", 16000, "-b:a", "32k"),
        pcm=audio("pcm_s16le", "s16le", 8000),
    )


def piece(data):
    return struct.pack(">H", len(data)) + data


def timed(kind, step_ms, data):
    """One record of the MP4 targets: what it is, the step of the clock, the bytes."""
    return bytes([kind]) + struct.pack(">H", step_ms) + piece(data)


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("seed-*"):
        old.unlink()
    for number, data in enumerate(seeds):
        (folder / f"seed-{number}").write_bytes(data if isinstance(data, bytes) else data.encode())


def transport_stream(pictures, audio_frames=(), video_type=0x1B, audio_type=0x90):
    muxer = ts.Muxer()
    out = muxer.tables(PMT_PID, [(video_type, VIDEO_PID), (audio_type, AUDIO_PID)])
    out += muxer.time_base(1_700_000_000)
    for index, picture in enumerate(pictures):
        out += muxer.video(VIDEO_PID, 3600 * index, picture)
        if index < len(audio_frames):
            out += muxer.audio(AUDIO_PID, 3600 * index, audio_frames[index])
    return out


def wave_frame(tag, rate, bits, samples):
    chunk = struct.pack("<IHHIIHH", 16, tag, 1, rate, rate * bits // 8, 1, bits)
    head = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + chunk
    return head + b"data" + struct.pack("<I", len(samples)) + samples


def encrypt(user, nonce, password, body):
    key, iv = (hashlib.md5(text.encode()).digest() for text in (f"{nonce}:{password}", f"{user}:{nonce}"))
    padder = padding.PKCS7(128).padder()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(padder.update(body) + padder.finalize()) + encryptor.finalize()


def rtp(payload_type, sequence, timestamp, payload, marker=False):
    head = struct.pack(">BBHII", 0x80, marker << 7 | payload_type, sequence, timestamp, 0x0A0B0C0D)
    return head + payload


def sender_report(timestamp):
    report = struct.pack(">BBHIQIII", 0x80, 200, 6, 0x0A0B0C0D, 0xE8000000_00000000, timestamp, 10, 1000)
    return report + struct.pack(">BBHI", 0x81, 202, 2, 0x0A0B0C0D) + b"\x01\x02ab\0\0"


def rtp_video(pictures, payload_type=96):
    """Single units, and the large ones in FU-A fragments."""
    datagrams, sequence = [], 1
    for index, picture in enumerate(pictures):
        units = nal_units(picture)
        for number, unit in enumerate(units):
            last = number == len(units) - 1
            if len(unit) <= 60:
                datagrams.append(rtp(payload_type, sequence, 3600 * index, unit, last))
                sequence += 1
                continue
            body = unit[1:]
            for start in range(0, len(body), 60):
                ends = start + 60 >= len(body)
                header = bytes([unit[0] & 0xE0 | 28, (start == 0) << 7 | ends << 6 | unit[0] & 0x1F])
                datagrams.append(rtp(payload_type, sequence, 3600 * index, header + body[start : start + 60],
                                     last and ends))
                sequence += 1
    return datagrams


def records(datagrams, delay=20):
    return b"".join(bytes([delay]) + piece(d) for d in datagrams)


def transport_seeds(clip):
    stream = transport_stream(clip.h264[:4], [clip.alaw[i : i + 320] for i in range(0, 1280, 320)])
    stream265 = transport_stream(clip.h265[:3], [wave_frame(6, 8000, 8, clip.alaw[:320])], 0x24, 0x92)
    write("ts_live", [b"\x00" + b"\x11" * 40 + stream, bytes([187]) + stream265, bytes([10]) + stream[:1500]])
    packets = [stream[i : i + 188 * 4] for i in range(0, len(stream), 188 * 4)]
    write("ts_parts", [struct.pack(">I", 1_700_000_000) + b"".join(piece(p) for p in packets),
                       struct.pack(">I", 0) + piece(stream265)])
    # Each picture whole, cut twice with its time repeated, and cut once with no time after the cut.
    plans = [bytes([0]), bytes([2]) + struct.pack(">HH", 100, 900), bytes([9]) + struct.pack(">H", 400)]
    seeds = [bytes([mode, step]) + b"".join(piece(p) + plans[i % 3] for i, p in enumerate(clip.h264[:6]))
             for mode, step in ((0, 0), (1, 40))]
    # A camera that sends many whole pictures before it begins to cut them.
    whole = [bytes([i]) * 300 for i in range(30)]
    seeds.append(b"\0\3" + b"".join(piece(p) + (plans[2] if i >= 26 else plans[0]) for i, p in enumerate(whole)))
    write("ts_cuts", seeds)
    write("clock_text", [struct.pack(">q", seconds) for seconds in (1_700_000_000, 0, 4_102_444_800)])
    frames = [
        [(0, p) for p in clip.h264[:2]] + [(1, wave_frame(6, 8000, 8, clip.alaw[:160]))],
        [(0, p) for p in clip.h265[:2]] + [(1, clip.aac[0])],
        [(0, clip.jpeg), (1, wave_frame(69, 8000, 4, clip.g726[:80])), (2, b"")],
    ]
    codecs = [bytes([1, 6]), bytes([2, 2]), bytes([0, 69])]
    write("format_probe", [
        codec + b"".join(bytes([kind]) + piece(frame) for kind, frame in each)
        for codec, each in zip(codecs, frames)
    ])
    write("g726", [bytes([rate]) + piece(clip.g726[:161]) + piece(clip.g726[161:400]) for rate in range(4)])
    return stream


def login_seeds(stream):
    unauthorized = f"HTTP/1.1 401 Unauthorized\r\n{CHALLENGE}\r\nServer: Streamd,{CAMERA_ID}\r\n\r\n".encode()
    ok = f"HTTP/1.1 200 OK\r\nServer: Streamd,{CAMERA_ID}\r\nContent-Type: video/mp2t\r\n\r\n".encode()
    playback = b'{"type":"response","seq":"1","params":{"error_code":0,"session_id":5}}\r\n'
    write("http_login", [
        b"\0" + piece(unauthorized) + ok + stream[:376],
        b"\2" + piece(ok) + ok,
        b"\4" + piece(unauthorized) + b"HTTP/1.1 200 OK\r\n\r\n" + playback,
        b"\1" + piece(b"HTTP/1.1 503 Busy\r\n\r\n") + ok,
    ])
    write("digest", [CHALLENGE, "WWW-Authenticate: Digest realm=IPC,nonce=abc,qop=auth-int,stale=TRUE",
                     'WWW-Authenticate: Basic realm="IPC"'])
    talk = b'{"type":"response","seq":1,"params":{"error_code":0,"session_id":9}}\r\n'
    talk_ok = b"HTTP/1.0 200 OK\r\n\r\n" + talk
    write("talk_login", [
        b"\1" + unauthorized + talk_ok,
        b"\0" + b"HTTP/1.0 200 OK\r\n\r\n",
        b"\4" + talk_ok + talk_ok,
        b"\3" + unauthorized.replace(CAMERA_ID.encode(), b"FFFFFFFFFFFF"),
    ])


def multipart_seeds(clip, stream):
    secret = encrypt("admin", "5f2a", "secret", stream[:752])
    first = {"X-Session-Id": 7, "X-Data-Sequence": 1, "X-Video-Frame-Type": 1}
    media = [parts.part("video/mp2t", stream[:752], first),
             parts.part("video/mp2t", secret, {"X-Session-Id": 7, "X-Data-Sequence": 2, "X-If-Encrypt": 1})]
    notices = [parts.json_part(7, type="notification", params={"event_type": "motion"}),
               parts.json_part(7, type="notification", params={"status": "finished"})]
    write("part_reader", [
        b"".join(media + notices),
        b"x" * 600 + b"\r\n" + media[1],
        notices[0] + media[0][:90],
    ])
    write("json_fields", [
        '{"type":"response","seq":"1","params":{"error_code":0,"session_id":"12"}}',
        '{"type":"notification","params":{"method":"stream_finish","reason":"password_changed"}}',
        '{"type":"notification","params":{"status":"finished"}}',
        '{"error_code":-52407}',
    ])
    write("base64", [base64.b64encode(clip.alaw[:300]), b"  " + base64.encodebytes(clip.alaw[:100]) + b"--",
                     b"YQ==garbage"])
    write("media_key", [
        b"\0" + piece(KEY_EXCHANGE.encode()) + secret,
        b"\1" + piece(b'username="none" nonce="77"') + encrypt("none", "77", "fallback", b"x" * 40),
        b"\0" + piece(b'username="admin"') + b"\0" * 31,
    ])
    accepted = f"HTTP/1.0 200 OK\r\nKey-Exchange: {KEY_EXCHANGE}\r\n\r\n".encode()
    response = parts.json_part(7, type="response", seq=1, params={"error_code": 0, "session_id": 7})
    refused = f"HTTP/1.0 401 Unauthorized\r\n{CHALLENGE}\r\n\r\n".encode()
    write("stream_session", [
        b"\0" + refused + accepted + response + b"".join(media) + notices[0],
        b"\1" + accepted + response + media[0] + notices[1],
        b"\0" + accepted + parts.json_part(7, type="response", params={"error_code": -3}),
    ])


def rtsp_answer(sequence, head="200 OK", headers="", body=""):
    text = f"RTSP/1.0 {head}\r\nCSeq: {sequence}\r\n{headers}Content-Length: {len(body)}\r\n\r\n{body}"
    return b"\0" + piece(text.encode())


def rtsp_session(first, sdp, transport="RTP/AVP;unicast;server_port=6970-6971"):
    """The answers to DESCRIBE, two SETUPs and PLAY, numbered from the first."""
    setup = f"Session: 1234;timeout=60\r\nTransport: {transport}\r\n"
    describe = rtsp_answer(first, headers="Content-Base: rtsp://10.0.0.5/live/\r\n", body=sdp)
    return describe + rtsp_answer(first + 1, headers=setup) + rtsp_answer(first + 2, headers=setup) + \
        rtsp_answer(first + 3)


def rtsp_seeds(clip):
    sets = f"sprop-parameter-sets={base64.b64encode(nal_units(clip.h264[0])[0]).decode()},aMuMsg=="
    sdp = (
        "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\ns=live\r\nt=0 0\r\na=control:*\r\na=range:npt=0-12.5\r\n"
        f"m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1;{sets}\r\n"
        "a=control:track1\r\nm=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=rtcp-mux\r\n"
        "a=control:track2\r\n"
    )
    sdp265 = (
        "v=0\r\ns=x\r\nc=IN IP4 239.1.1.1/16\r\nm=video 5000 RTP/AVP 97\r\na=rtpmap:97 H265/90000\r\n"
        "a=fmtp:97 sprop-vps=QAEMAf//;sprop-sps=QgEBAWA=;sprop-pps=RAHA\r\nm=audio 0 RTP/AVP 0\r\n"
    )
    write("sdp", [sdp, sdp265, "v=0\r\nm=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/44100/2\r\n"])
    describe = (
        f"RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Base: rtsp://10.0.0.5/live/\r\n"
        f"Content-Type: application/sdp\r\nContent-Length: {len(sdp)}\r\n\r\n{sdp}"
    ).encode()
    setup = (
        b"RTSP/1.0 200 OK\r\nCSeq: 3\r\nSession: 1234;timeout=60\r\n"
        b"Transport: RTP/AVP;unicast;client_port=5000-5001;server_port=6970-6971\r\n\r\n"
    )
    refusal = f"RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n{CHALLENGE}\r\n\r\n".encode()
    server = b"OPTIONS * RTSP/1.0\r\nCSeq: 9\r\n\r\n"
    write("rtsp_response", [
        piece(refusal) + piece(describe[:50]) + piece(describe[50:]),
        piece(server + setup),
        piece(f"RTSP/1.0 200 OK\r\nTransport: {MULTICAST}\r\n\r\n".encode()),
    ])
    video_datagrams = b"".join(b"\x84" + piece(d) for d in rtp_video(clip.h264[:3]))
    write("rtsp_client", [
        rtsp_answer(1, "401 Unauthorized", CHALLENGE + "\r\n") + rtsp_session(2, sdp) + video_datagrams,
        rtsp_session(1, sdp) + video_datagrams + b"\x3f" + piece(b"") + rtsp_answer(5) + b"\x40" + piece(b""),
        rtsp_session(1, sdp265, MULTICAST) + b"\x90" + piece(sender_report(9)),
    ])
    sound = [rtp(96, n, 160 * n, clip.alaw[160 * n : 160 * n + 160]) for n in range(4)]
    write("rtp", [
        b"\0" + piece(b"") + records(rtp_video(clip.h264[:3]) + [sender_report(7200)]),
        b"\1" + piece(nal_units(clip.h265[0])[0]) + records(rtp_video(clip.h265[:2])),
        b"\2" + piece(b"") + records(sound),
        b"\0" + piece(b"") + records(list(reversed(rtp_video(clip.h264[:2]))), 60),
    ])
    bye = struct.pack(">BBHI", 0x81, 203, 1, 0x0A0B0C0D)
    write("rtcp", [sender_report(90000), bye, sender_report(1)[:20]])


def audio_format(codec_index, channels, rate, bits):
    return bytes([codec_index, channels]) + struct.pack(">I", rate) + bytes([bits])


def recording_seeds(clip):
    formats = {
        "alaw": audio_format(3, 1, 8000, 8),
        "aac": audio_format(2, 1, 16000, 16),
        "mp2": audio_format(1, 1, 16000, 16),
        "adpcm": audio_format(5, 1, 8000, 4),
        "g726": audio_format(6, 1, 8000, 4),
        "pcm": audio_format(0, 1, 8000, 16),
    }
    chunks = {
        "alaw": [clip.alaw[i : i + 320] for i in range(0, 1600, 320)],
        "aac": clip.aac[:4],
        "mp2": [clip.mp2[:1000]],
        "adpcm": [clip.adpcm],
        "g726": [clip.g726[:400]],
        "pcm": [clip.pcm[:2000]],
    }

    def recorded(codec, pictures, name):
        out = codec + formats[name]
        for index, picture in enumerate(pictures):
            out += timed(0, 40, picture)
            if index < len(chunks[name]):
                out += timed(1, 0, chunks[name][index])
        return out

    write("mp4_recorder", [recorded(b"\0", clip.h264[:5], name) for name in ("alaw", "aac", "mp2")]
          + [recorded(b"\1", clip.h265[:3], name) for name in ("adpcm", "g726", "pcm")])
    write("record_audio", [
        formats[name] + b"".join(piece(chunk) + b"\x28" for chunk in chunks[name]) for name in formats
    ])
    size = struct.pack(">HH", 64, 48)
    write("mp4_writer", [
        bytes([1, 3]) + size + b"".join(timed(0, 40, p) for p in clip.h264[:4])
        + b"".join(timed(2, 0, frame) for frame in clip.aac[:3]),
        bytes([2, 2]) + size + b"".join(timed(0, 40, p) for p in clip.h265[:3])
        + timed(2, 0, clip.pcm[:2304]),
        bytes([0, 1]) + size + timed(1, 40, clip.jpeg) * 2 + timed(2, 0, clip.alaw[:576]),
    ])


def decoder_seeds(clip):
    """Access units as the decoder filter receives them, some behind a delimiter or the decode-only
    prefix, and frames of every audio codec in the formats that cameras announce."""
    def samples(pieces, prefixes=()):
        units = [b"\0\0\0\1" + unit for each in pieces for unit in nal_units(each)]
        return b"".join(piece(prefix + unit) for prefix, unit in zip([*prefixes, *[b""] * len(units)], units))

    deep_h264 = access_units(video("libx264", "h264", "-pix_fmt", "yuv422p"))
    deep_h265 = access_units(video("libx265", "hevc", "-pix_fmt", "yuv420p10le"), hevc=True)
    delimiter, decode_only = b"\0\0\0\1\x09\xf0", b"\0\0\xde\xcc"
    write("video_decoder", [
        bytes([0, 31, 23]) + samples(clip.h264, [b"", delimiter, b"", decode_only + delimiter]),
        bytes([1, 15, 11]) + samples(clip.h265),
        bytes([0, 40, 30]) + samples(deep_h264),
        bytes([1, 31, 23]) + samples(deep_h265),
    ])
    streams = [
        (audio_format(0x83, 1, 8000, 8), [wave_frame(6, 8000, 8, clip.alaw[:320])]),
        (audio_format(4, 1, 16000, 8), [clip.alaw[:320], clip.alaw[320:640]]),
        (audio_format(2, 1, 44100, 16), clip.aac[:3]),
        (audio_format(1, 1, 16000, 16), [clip.mp2[:1000]]),
        (audio_format(5, 1, 8000, 4), [wave_frame(17, 8000, 4, clip.adpcm)]),
        (audio_format(6, 1, 8000, 4), [wave_frame(69, 8000, 4, clip.g726[:400])]),
    ]
    write("audio_decoder", [stream + b"".join(piece(frame) for frame in frames) for stream, frames in streams])


def main():
    clip = clips()
    stream = transport_seeds(clip)
    login_seeds(stream)
    multipart_seeds(clip, stream)
    rtsp_seeds(clip)
    recording_seeds(clip)
    decoder_seeds(clip)


if __name__ == "__main__":
    main()
