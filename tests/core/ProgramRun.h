// Test support: runs a program to its end and collects what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvane::test {

struct TProgramRun {
    int ExitStatus = -1;  // -1 when the program did not start or did not exit normally
    std::string Output;   // standard output
    std::string Errors;   // standard error
};

// Runs arguments[0] with the arguments, its output captured through files in `scratch`; line
// ends come back as LF.
TProgramRun RunProgram(const std::vector<std::string>& arguments,
                       const std::filesystem::path& scratch);

}  // namespace torvane::test
