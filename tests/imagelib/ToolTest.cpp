// The operator's tools as programs: help, errors and a small site.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/imagelib/ImageLibTestSupport.h"

namespace torvane {
namespace {

// exitCode stays -1 when the tool did not exit normally.
struct TRun {
    int exitCode = -1;
    std::string output;
};

// Runs the command through the shell with stderr joined to stdout and reads the output in 512-byte
// chunks until fread returns 0. It then decodes the pclose status; a process ended by a signal
// gives -1.
TRun RunTool(const std::string& command) {
    TRun run;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::array<char, 512> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct TToolCase {
    const char* name;
    std::string arguments;  // after the tool path; "{dir}" is the test folder
    int exitCode;
    const char* output;
};

class ToolTest : public testing::TestWithParam<TToolCase> {
protected:
    test::TTempDir m_Dir;
};

// Every {dir} in the arguments is replaced by the test folder's path.
TEST_P(ToolTest, AnswersAsExpected) {
    std::string arguments = GetParam().arguments;
    for (auto at = arguments.find("{dir}"); at != std::string::npos; at = arguments.find("{dir}"))
        arguments.replace(at, 5, m_Dir.Path().string());
    // Each case first builds a 12-image .data library under client/Data. BuildsASite therefore
    // sees one library that splits at 5 images per part into 3 parts.
    ASSERT_EQ(RunTool(std::string(TORVANE_MKLIB) + " --out " + m_Dir.Path().string() +
                      "/client/Data/A.data --images 12")
                  .exitCode,
              0);
    const TRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    // The expected text only has to appear somewhere in the combined output.
    EXPECT_NE(run.output.find(GetParam().output), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolTest,
    testing::Values(
        TToolCase{"MiniverHelp", std::string(TORVANE_MINIVER) + " --help", 0,
                  "Usage: torvane-miniver"},
        TToolCase{"MklibHelp", std::string(TORVANE_MKLIB) + " --help", 0, "Usage: torvane-mklib"},
        TToolCase{"MissingOptions", std::string(TORVANE_MINIVER) + " --client {dir}/client", 1,
                  "--client, --out and --password are required"},
        TToolCase{
            "MissingClientFolder",
            std::string(TORVANE_MINIVER) + " --client {dir}/none --out {dir}/site --password pw", 1,
            "client folder not found"},
        TToolCase{"WrongLibraryExtension", std::string(TORVANE_MKLIB) + " --out {dir}/x.bmp", 1,
                  "extension must be .wzl, .data or .pak"},
        TToolCase{"BuildsASite",
                  std::string(TORVANE_MINIVER) +
                      " --client {dir}/client --out {dir}/site --password pw --images-per-part 5",
                  0, "1 libraries in 3 parts, 0 other files"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane
