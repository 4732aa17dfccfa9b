// The ffmpeg program's verdict on a recording that the encoder wrote from CameraFrames.
#pragma once

#include <string>

#include "camera_feed.h"

// ffmpeg command lines that make the clips: the same on both sides of the tests.
std::string ClipCommand(VideoCodecType codec);
std::string AudioCommand(AudioCodecType codec);

// The file decodes without error to exactly the pictures of the clip from the first key picture
// that the camera sent; its audio has the tone at its pitch, and the tone begins within 40 ms of
// the picture at which it began.
void ExpectRecording(const std::string& path, VideoCodecType codec, const std::string& clipPath,
                     AudioCodecType audio);
