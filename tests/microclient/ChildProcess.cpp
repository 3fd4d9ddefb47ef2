/*
 * Implements TChildProcess by sending the child's standard output to a temporary file, named from
 * this process's number and a counter, and polling that file. ReadMore reads the file from the
 * offset of output_'s length and appends the new text, without carriage returns. ReadLine hands
 * out complete lines from lineStart_, waiting in 10 ms steps. Exited and Wait record the exit
 * status once and reuse it afterwards. The destructor kills a child not yet seen to exit and
 * removes the file.
 */
#include "tests/microclient/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/ProcessNumber.h"
#include "platform/StopRequest.h"
#include "platform/process/ChildProcess.h"

namespace torvane::test {
namespace {

std::filesystem::path NewOutputFile() {
    // A static atomic counter gives each object made in this process a distinct file name, even
    // across threads.
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           ("child_output_" + std::to_string(platform::ProcessNumber()) + "_" +
            std::to_string(counter++) + ".txt");
}

}  // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& argv) : outputFile_(NewOutputFile()) {
    pid_ = platform::StartProcess(argv, {}, {outputFile_, {}}).pid;
    if (pid_ <= 0) throw std::runtime_error("cannot start " + argv[0]);
}

TChildProcess::~TChildProcess() {
    if (!exited_) {
        platform::KillProcess(pid_);
        // Waits after the kill so the child is reaped before its output file is removed.
        platform::WaitForProcess(pid_);
    }
    std::error_code ignored;
    // Removal errors go into ignored rather than throwing from a destructor.
    std::filesystem::remove(outputFile_, ignored);
}

bool TChildProcess::ReadMore() {
    std::ifstream in(outputFile_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(output_.size()));
    const std::string more{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (char c : more) {
        if (c != '\r') output_ += c;  // Windows text streams end lines with CR LF
    }
    return !more.empty();
}

// Polls the file: the bound only keeps a broken run finite.
std::string TChildProcess::ReadLine() {
    std::size_t end;
    // Each pass either takes in new output and checks again at once, or sleeps 10 ms. After more
    // than 6000 idle passes, about a minute, it gives up with an empty line.
    for (int wait = 0; (end = output_.find('\n', lineStart_)) == std::string::npos; ++wait) {
        if (ReadMore()) continue;
        // The ReadMore after Exited catches output written just before the exit; if nothing new
        // came, no further line can.
        if (Exited() && !ReadMore()) return {};
        if (wait > 6000) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string line = output_.substr(lineStart_, end - lineStart_);
    // Only lineStart_ moves past the newline; output_ keeps all the text, so Output() still shows
    // it.
    lineStart_ = end + 1;
    return line;
}

void TChildProcess::RequestStop() {
    platform::RequestStop(pid_);
}

bool TChildProcess::Exited() {
    if (exited_) return true;
    const std::optional<int> status = platform::PollProcessExit(pid_);
    if (status) {
        status_ = *status;
        exited_ = true;
    }
    return exited_;
}

int TChildProcess::Wait() {
    // A status already recorded by Exited is kept instead of waiting again.
    if (!exited_) status_ = platform::WaitForProcess(pid_);
    exited_ = true;
    // A final read picks up output written before the exit.
    ReadMore();
    return status_;
}

}  // namespace torvane::test
