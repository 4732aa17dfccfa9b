// Outputs in memory, and the ffmpeg and ffprobe programs as the judges of what the writers made.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "mp4/writer/mp4_output.h"

// The file as the writer left it; it outlives the output, which the writer owns.
struct MemoryFile {
    Bytes bytes;
    // Every write in order, so that the file can be rebuilt as it was at any moment; their bytes
    // one after the other in `logged`, since a file may take millions of small writes.
    struct Write {
        uint64_t position;
        size_t offset, size;
    };
    std::vector<Write> log;
    Bytes logged;
    // Writes counted from 0 that fail without writing anything.
    std::vector<size_t> failingWrites;
    size_t writes = 0;

    ByteSpan Written(const Write& write) const { return ByteSpan(logged).subspan(write.offset, write.size); }
    // The file after the first `count` writes.
    Bytes CutAfter(size_t count) const;
};

std::unique_ptr<Mp4Output> MemoryOutput(std::shared_ptr<MemoryFile> file);

// Keeps no sample bytes: only how far the file reaches and the small writes near its start.
struct SizeOnlyFile {
    uint64_t end = 0;
    std::map<uint64_t, Bytes> head;
};
std::unique_ptr<Mp4Output> SizeOnlyOutput(std::shared_ptr<SizeOnlyFile> file);

// An ADTS frame of AAC-LC of `size` bytes, header included, without a checksum.
Bytes AdtsFrame(int rateIndex, int channels, size_t size);

struct ProgramResult {
    std::string out, err;
};

// Runs a command line of the shell, with its error output kept apart.
ProgramResult RunProgram(const std::string& command);
// What the command wrote on its standard output.
Bytes ProgramOutput(const std::string& command);

class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

void WriteFileBytes(const std::string& path, ByteSpan bytes);
Bytes ReadFileBytes(const std::string& path);

// The hashes of the pictures that ffmpeg decodes from the input's first video stream, in order,
// and what it reported at the level of errors.
struct DecodedPictures {
    std::vector<std::string> hashes;
    std::string errors;
};
DecodedPictures DecodePictures(const std::string& path, const std::string& inputOptions = "");
