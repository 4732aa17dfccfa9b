/*
 * Puts Mp4Output over a C stdio stream, with the open, seek, tell and sync calls picked per
 * platform at compile time. OpenMp4File opens the stream and hands it to a StdioOutput, which owns
 * it until Close or its own destruction. Positions are 64-bit in the interface and are converted
 * to the platform's signed offset type.
 */
#include "mp4/writer/mp4_output.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/handle.h"

namespace {

using FilePtr = UniqueHandle<FILE*, fclose>;

#ifdef _WIN32
FILE* OpenWide(const wchar_t* path, const wchar_t* mode) { return _wfopen(path, mode); }
bool SyncToDisk(FILE* file) { return _commit(_fileno(file)) == 0; }
bool SeekTo(FILE* file, uint64_t position) {
    return _fseeki64(file, static_cast<int64_t>(position), SEEK_SET) == 0;
}
int64_t Tell(FILE* file) { return _ftelli64(file); }
#else
// Elsewhere file names are UTF-8.
std::string ToUtf8(const wchar_t* text) {
    std::string utf8;
    for (; *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example, 0xE9 becomes C3 A9: the top bits, 3, go into the lead byte and the low
            // six, 0x29, into the next.
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}
FILE* OpenWide(const wchar_t* path, const wchar_t* mode) {
    return fopen(ToUtf8(path).c_str(), ToUtf8(mode).c_str());
}
bool SyncToDisk(FILE* file) { return fsync(fileno(file)) == 0; }
bool SeekTo(FILE* file, uint64_t position) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}
int64_t Tell(FILE* file) { return ftello(file); }
#endif

class StdioOutput final : public Mp4Output {
public:
    explicit StdioOutput(FILE* file) : m_file(file) {}

    bool Write(ByteSpan bytes) override {
        return bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), m_file.Get()) == bytes.size();
    }
    bool Seek(uint64_t position) override { return SeekTo(m_file.Get(), position); }
    std::optional<uint64_t> Position() override {
        const int64_t position = Tell(m_file.Get());
        if (position < 0) return {};
        return static_cast<uint64_t>(position);
    }
    size_t Read(std::span<uint8_t> buffer) override {
        // On a stream opened with wb+, C requires a Seek or Flush between the last write and the
        // first read.
        return fread(buffer.data(), 1, buffer.size(), m_file.Get());
    }
    // The order matters: fflush moves the stream's buffer to the system, and the sync can reach
    // only what is already there.
    bool Flush() override { return fflush(m_file.Get()) == 0 && SyncToDisk(m_file.Get()); }
    // Release gives up the stream first, so that the destructor does not close it again; no other
    // method may be called afterwards.
    bool Close() override { return fclose(m_file.Release()) == 0; }

private:
    FilePtr m_file;
};

}  // namespace

std::unique_ptr<Mp4Output> OpenMp4File(const wchar_t* path, bool readBack) {
    if (!path) return nullptr;
    // Both modes empty an existing file.
    FILE* file = OpenWide(path, readBack ? L"wb+" : L"wb");
    if (!file) return nullptr;
    return std::make_unique<StdioOutput>(file);
}
