#pragma once

// One connection to the camera in one role: live view, playback, download, talk or clip upload.
// The player owns each one and is the only one that creates it.
class CVKCamSock {
public:
    CVKCamSock() = default;
    CVKCamSock(const CVKCamSock&) = delete;
    CVKCamSock& operator=(const CVKCamSock&) = delete;
    ~CVKCamSock() = default;
};
