// Where the MP4 writers put their bytes: a file for the recorder, memory for the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/bytes.h"

class Mp4Output {
public:
    virtual ~Mp4Output() = default;

    // Each is all or nothing as far as the caller can tell: false leaves the position unknown.
    virtual bool Write(ByteSpan bytes) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual std::optional<uint64_t> Position() = 0;
    // Reads up to the size of the buffer; 0 at the end or on failure.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    // Hands everything written so far to the system and to the disk: what a checkpoint promises
    // must survive the process.
    virtual bool Flush() = 0;
    // False when the bytes did not all reach the file.
    virtual bool Close() = 0;
};

// Opens for writing from the start: "wb", or "wb+" when the file is read back. Null when the file
// cannot be opened.
std::unique_ptr<Mp4Output> OpenMp4File(const wchar_t* path, bool readBack);
