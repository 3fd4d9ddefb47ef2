/*
 * Runs a program with its standard output and standard error sent to two files in a scratch folder
 * and waits for it to end. Both files are then read back with CR LF turned into LF.
 */
#include "tests/core/ProgramRun.h"

#include "platform/process/ChildProcess.h"
#include "tests/core/ConfigSamples.h"

namespace torvane::test {
namespace {

// Lines end in LF whatever the system wrote (a Windows program's text streams write CR LF).
std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = ReadBytes(path);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR is kept.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += static_cast<char>(bytes[i]);
    }
    return text;
}

}  // namespace

TProgramRun RunProgram(const std::vector<std::string>& arguments,
                       const std::filesystem::path& scratch) {
    const auto outputPath = scratch / "program-output.txt";
    const auto errorsPath = scratch / "program-errors.txt";
    TProgramRun run;
    const platform::ProcessStart started =
        platform::StartProcess(arguments, {}, {outputPath, errorsPath});
    // A pid of zero or less means the start failed. ExitStatus then keeps its default, and the
    // files are still read, possibly giving empty text.
    if (started.pid > 0) run.ExitStatus = platform::WaitForProcess(started.pid);
    run.Output = ReadText(outputPath);
    run.Errors = ReadText(errorsPath);
    return run;
}

}  // namespace torvane::test
