#pragma once
// Test support: a program started by the test, its standard output captured (through a file,
// which works alike on every system).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::test {

class TChildProcess {
public:
    explicit TChildProcess(const std::vector<std::string>& argv);
    ~TChildProcess();  // kills a child still running
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The next line of output (without its end), or empty once the child has ended without
    // writing one.
    std::string ReadLine();
    // Asks the child to stop in order (see platform/StopRequest.h).
    void RequestStop();
    // True once the child has ended (its status is kept for Wait).
    bool Exited();
    // Reads the rest of the output and returns the exit status (-1 when killed).
    int Wait();
    const std::string& Output() const { return output_; }

private:
    // Takes in what the child has written since; false when nothing was new.
    bool ReadMore();

    pid_t pid_ = -1;
    int status_ = -1;
    bool exited_ = false;
    std::filesystem::path outputFile_;
    std::string output_;
    std::size_t lineStart_ = 0;
};

}  // namespace torvane::test
