#pragma once
// The stand-in client's options, from its command line or from the options file it reads when
// the launcher starts it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sim/gameclient/StandInClient.h"

namespace torvane::sim {

inline constexpr std::string_view kStandInUsage =
    "usage: torvane-gameclient --game DIR --reference DIR\n"
    "       (--script FILE | --all LIBRARY:COUNT | --random N --package FILE --password PW)\n"
    "       [--host 127.0.0.128] [--port 10555] [--seed N] [--pak-list FILE]\n"
    "       [--key-library PATH] [--timeout-s N] [--wait-for-close]\n"
    "   or: torvane-gameclient <launch block>   (as the launcher starts its game client)\n"
    "Connects to the micro-client service, asks for the images, files and sounds of the\n"
    "script (or every image of LIBRARY in random order, or N images drawn at random over\n"
    "the libraries of a version package), reloads and confirms every library\n"
    "the service names, and checks what arrives against the reference folder (the complete\n"
    "client). Prints a summary; exits 0 when everything arrived correct, 1 otherwise.\n"
    "Started with a launch block, it writes launch-report-<pid>.txt into its folder; when\n"
    "that folder holds standin-options.txt (the options above, one a line, without --game\n"
    "and --port, which come from the folder and the block) and the block asks for\n"
    "micro-client mode, it then runs them and writes its summary to standin-<pid>.txt.\n";

// Reads the options; throws std::invalid_argument or std::runtime_error with the reason.
// Binds the key library and loads the PAK passwords an option names.
TStandInOptions ParseStandInArguments(const std::vector<std::string>& arguments);

// The words of an options file: one option a line, its value (blanks included) after the
// first blank; empty lines and lines starting with "#" are passed over.
std::vector<std::string> ReadOptionsFile(const std::filesystem::path& file);

// The one-line summary of a run, followed by its problems and other notices, one a line.
std::string SummaryText(const TStandInReport& report);

}  // namespace torvane::sim
