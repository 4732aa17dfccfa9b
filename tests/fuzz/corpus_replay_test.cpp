// Every fuzz target runs every input of its kept corpus under the sanitizers of this build: the
// inputs that once broke a reader stay fixed, and the seeds stay readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_target.h"

void ReportFuzzFailure(const char* rule, const char* file, int line) {
    ADD_FAILURE_AT(file, line) << "the rule " << rule << " does not hold";
}

namespace {

const std::filesystem::path kCorpus = VK_FUZZ_CORPUS;

Bytes ReadInput(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

TEST(FuzzCorpus, EveryTargetRunsItsInputs) {
    ASSERT_FALSE(FuzzTargets().empty());
    for (const auto& [name, target] : FuzzTargets()) {
        size_t inputs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(kCorpus / name)) {
            SCOPED_TRACE(entry.path().string());
            target(ReadInput(entry.path()));
            ++inputs;
        }
        EXPECT_GT(inputs, 0u) << name;
    }
}

TEST(FuzzCorpus, EveryFolderHasItsTarget) {
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        EXPECT_TRUE(FuzzTargets().contains(entry.path().filename().string())) << entry.path();
    }
}

}  // namespace
