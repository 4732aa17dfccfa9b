/*
 * Runs ffmpeg through the shell, gathers what it writes to its standard output, and measures
 * 16-bit PCM. The exit status is not passed on, so a failed run shows only as empty or short
 * output.
 */
#include "ffmpeg_program.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/strings.h"
#include "platform/handle.h"

Bytes RunFfmpeg(const std::string& arguments, ByteSpan input) {
    // With the process id, the counter gives simultaneous calls, in one process or several, input
    // files of their own.
    static std::atomic<int> serial = 0;
    const std::filesystem::path inputPath =
        std::filesystem::temp_directory_path() / Format("vk-audio-%d-%d.bin", getpid(), serial++);
    std::string command = "ffmpeg -nostdin -v error " + arguments + " -";
    if (const size_t at = command.find("{in}"); at != std::string::npos) {
        std::ofstream(inputPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        command.replace(at, 4, inputPath.string());
    }
    Bytes output;
    {
        // The scope ends before the input file is removed: pclose waits for the command, which may
        // read the file until then.
        const UniqueHandle<FILE*, pclose> pipe(popen(command.c_str(), "r"));
        uint8_t block[65536];
        for (size_t got; pipe && (got = fread(block, 1, sizeof block, pipe.Get())) > 0;)
            Append(output, {block, got});
    }
    std::filesystem::remove(inputPath);
    return output;
}

Bytes ToneS16(int hz, int rate, double seconds, int channels) {
    return RunFfmpeg(Format("-f lavfi -i sine=%d:r=%d:d=%g -ac %d -f s16le", hz, rate, seconds, channels));
}

double PitchOf(ByteSpan pcm, int rate, int channels) {
    const size_t samples = pcm.size() / (2 * channels);
    const auto sample = [&](size_t i) { return ReadLittleEndian<int16_t>(pcm, i * 2 * channels); };
    size_t first = 0;
    size_t last = 0;
    int rises = 0;
    for (size_t i = samples / 4; i + 1 < samples * 3 / 4; ++i) {
        if (sample(i) < 0 && sample(i + 1) >= 0) {
            if (rises++ == 0) first = i;
            last = i;
        }
    }
    // n rises enclose n - 1 periods: at 8,000 Hz, 11 rises over 160 samples give 10 * 8000 / 160 =
    // 500 Hz.
    return rises < 2 ? 0 : (rises - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

double SnrDb(ByteSpan reference, ByteSpan test) {
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i + 1 < std::min(reference.size(), test.size()); i += 2) {
        const double r = ReadLittleEndian<int16_t>(reference, i);
        const double t = ReadLittleEndian<int16_t>(test, i);
        signal += r * r;
        noise += (r - t) * (r - t);
    }
    // 200 stands for no difference at all, where the division has no finite result; empty input
    // gives it too.
    return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}
