#pragma once
// Test support: a program started by the test, its standard output captured.

#include <sys/types.h>

#include <string>
#include <vector>

namespace torvane::test {

class TChildProcess {
public:
    explicit TChildProcess(const std::vector<std::string>& argv);
    ~TChildProcess();  // kills a child still running
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The next line of output (without its end), or empty at the end of output.
    std::string ReadLine();
    void Signal(int signal);
    // True once the child has ended (its status is kept for Wait).
    bool Exited();
    // Reads the rest of the output and returns the exit status (-1 when killed).
    int Wait();
    const std::string& Output() const { return output_; }

private:
    bool ReadMore();

    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    int outFd_ = -1;
    std::string output_;
    std::size_t lineStart_ = 0;
};

}  // namespace torvane::test
