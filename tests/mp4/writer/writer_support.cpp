/*
 * Test support for the file writers: in-memory outputs, hand-made audio frames, temporary folders,
 * and outside programs run through the shell. Each output holds only a cursor and writes into a
 * record shared with the test, so the result can be inspected after the writer has destroyed the
 * output. The memory output also logs its writes, from which the file can be rebuilt as it stood
 * after a given number of them. Decoding runs ffmpeg as a child process and picks the picture
 * hashes out of its text.
 */
#include "mp4/writer/writer_support.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/strings.h"
#include "platform/handle.h"

namespace {

// Both test outputs keep only a cursor of their own; what a write does with the bytes is theirs.
class PositionedOutput : public Mp4Output {
public:
    // A position past the end is accepted too; nothing grows until a write lands there.
    bool Seek(uint64_t position) override {
        m_position = position;
        return true;
    }
    std::optional<uint64_t> Position() override { return m_position; }
    bool Flush() override { return true; }
    bool Close() override { return true; }

protected:
    uint64_t m_position = 0;
};

class MemoryOutputImpl final : public PositionedOutput {
public:
    explicit MemoryOutputImpl(std::shared_ptr<MemoryFile> file) : m_file(std::move(file)) {}

    // A failing write uses up its number but leaves the bytes, the log and the cursor as they
    // were. With failingWrites holding 2, the third write fails and the fourth goes through as
    // number 3, yet is entry 2 of the log.
    bool Write(ByteSpan bytes) override {
        const size_t index = m_file->writes++;
        for (const size_t failing : m_file->failingWrites) {
            if (failing == index) return false;
        }
        Bytes& data = m_file->bytes;
        // Grows the file only when the write passes its end. Four bytes at position 10 of an
        // 8-byte file make it 14 long, with zeros at 8 and 9.
        if (data.size() < m_position + bytes.size()) data.resize(m_position + bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<ptrdiff_t>(m_position));
        // The entry must come before the append, because the present size of `logged` is the
        // offset at which these bytes will start.
        m_file->log.push_back({m_position, m_file->logged.size(), bytes.size()});
        Append(m_file->logged, bytes);
        m_position += bytes.size();
        return true;
    }
    size_t Read(std::span<uint8_t> buffer) override {
        const Bytes& data = m_file->bytes;
        // At or past the end the count is 0, which also keeps the unsigned subtraction from
        // wrapping. With 10 bytes, the cursor at 6 and a buffer of 16, it is 4.
        const size_t count =
            m_position >= data.size() ? 0 : std::min(buffer.size(), data.size() - m_position);
        std::copy_n(data.begin() + static_cast<ptrdiff_t>(m_position), count, buffer.begin());
        m_position += count;
        return count;
    }

private:
    std::shared_ptr<MemoryFile> m_file;
};

// Stands in for files too large to hold in memory, since a write costs memory only when it starts
// near the beginning of the file.
class SizeOnlyOutputImpl final : public PositionedOutput {
public:
    explicit SizeOnlyOutputImpl(std::shared_ptr<SizeOnlyFile> file) : m_file(std::move(file)) {}

    bool Write(ByteSpan bytes) override {
        // The start of the write decides, not its end: 1000 bytes at 4000 are kept whole. A second
        // write at the same position replaces the first.
        if (m_position < 4096) m_file->head[m_position] = Bytes(bytes.begin(), bytes.end());
        m_position += bytes.size();
        // The maximum keeps the end in place when a writer goes back to patch. With the end at
        // 5000, 8 bytes written at 40 move the cursor to 48 and leave the end alone.
        m_file->end = std::max(m_file->end, m_position);
        return true;
    }
    size_t Read(std::span<uint8_t> buffer) override {
        std::fill(buffer.begin(), buffer.end(), 0);
        return buffer.size();
    }

private:
    std::shared_ptr<SizeOnlyFile> m_file;
};

}  // namespace

// Replays the log in order, so later writes cover earlier ones as they did in the file. After 8
// bytes at 0 and then 4 at 2, CutAfter(1) gives the first 8 untouched and CutAfter(2) has bytes 2
// to 5 replaced. A count beyond the log gives the whole file, and failed writes are not counted
// because they have no entry.
Bytes MemoryFile::CutAfter(size_t count) const {
    Bytes cut;
    for (size_t i = 0; i < count && i < log.size(); ++i) {
        const uint64_t position = log[i].position;
        const ByteSpan written = Written(log[i]);
        if (cut.size() < position + written.size()) cut.resize(position + written.size());
        std::copy(written.begin(), written.end(), cut.begin() + static_cast<ptrdiff_t>(position));
    }
    return cut;
}

std::unique_ptr<Mp4Output> MemoryOutput(std::shared_ptr<MemoryFile> file) {
    return std::make_unique<MemoryOutputImpl>(std::move(file));
}

std::unique_ptr<Mp4Output> SizeOnlyOutput(std::shared_ptr<SizeOnlyFile> file) {
    return std::make_unique<SizeOnlyOutputImpl>(std::move(file));
}

// The 13-bit frame length is spread over three header bytes, so `size` must lie between 7 and
// 8191. For rate index 4, 2 channels and 205 bytes, the third to sixth bytes are 0x50, 0x80, 0x19
// and 0xBF: 205 is 25 * 8 + 5, where 25 is 0x19 and the remaining 5 goes into the top three bits
// above 0x1F.
Bytes AdtsFrame(int rateIndex, int channels, size_t size) {
    Bytes frame = {0xFF,
                   0xF1,
                   static_cast<uint8_t>(0x40 | rateIndex << 2 | channels >> 2),
                   static_cast<uint8_t>((channels & 3) << 6 | size >> 11),
                   static_cast<uint8_t>(size >> 3),
                   static_cast<uint8_t>(size << 5 | 0x1F),
                   0xFC};
    // The rest is filler that only gives the frame its length; it is not encoded sound.
    frame.resize(size, 0x21);
    return frame;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mp4_writer_XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a buffer of our own, and
    // the pointer it returns points into that buffer.
    const char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("no temporary folder");
    m_path = made;
}

TempDir::~TempDir() {
    // The overload with an error code does not report a failed removal by throwing, which would
    // end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFileBytes(const std::string& path, ByteSpan bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be handed to another program at once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Errors go to a file and not to a second pipe, so only one pipe has to be drained and the command
// cannot block on the other. The exit status is not kept; callers judge by the two texts.
ProgramResult RunProgram(const std::string& command) {
    std::string errPath = (std::filesystem::temp_directory_path() / "mp4_writer_err_XXXXXX").string();
    const int fd = mkstemp(errPath.data());
    if (fd < 0) throw std::runtime_error("no temporary file");
    // Only the reserved name is needed, as the shell opens the file again for the redirection.
    close(fd);
    ProgramResult result;
    {
        // The inner block matters: its end runs pclose, which waits for the command to finish, and
        // only then is the error file complete enough to read.
        const UniqueHandle<FILE*, pclose> pipe(popen((command + " 2>" + errPath).c_str(), "r"));
        char buffer[65536];
        for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.Get())) > 0;)
            result.out.append(buffer, n);
    }
    result.err = AsText(ReadFileBytes(errPath));
    unlink(errPath.c_str());
    return result;
}

Bytes ProgramOutput(const std::string& command) {
    const ProgramResult run = RunProgram(command);
    const ByteSpan bytes = AsBytes(run.out);
    return Bytes(bytes.begin(), bytes.end());
}

DecodedPictures DecodePictures(const std::string& path, const std::string& inputOptions) {
    const ProgramResult run = RunProgram(Format("ffmpeg -nostdin -v error %s -i %s -map 0:v:0 -f framemd5 -",
                                                inputOptions.c_str(), path.c_str()));
    DecodedPictures pictures{.errors = run.err};
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // The framemd5 format begins its header lines with '#'; each remaining line describes one
        // picture.
        if (line.empty() || line[0] == '#') continue;
        // The hash is the last of the comma-separated fields, so "0, 0, 0, 1, 3110400, ab12" gives
        // "ab12" once trimmed. In a line without a comma, npos + 1 wraps to 0 and the whole line
        // is taken.
        pictures.hashes.emplace_back(Trim(std::string_view(line).substr(line.rfind(',') + 1)));
    }
    return pictures;
}
