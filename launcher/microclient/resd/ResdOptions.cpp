/*
 * Holds the usage text and turns the argument list into TResdOptions, checking the required
 * options and ranges. Every problem is thrown as std::invalid_argument, which main reports
 * together with the usage text.
 */
#include "launcher/microclient/resd/ResdOptions.h"

#include <stdexcept>

namespace torvane::resd {

const char* const kResdUsage =
    "usage: torvane-resd --game DIR --site URL --password PW [--package FILE]\n"
    "       [--listen ADDRESS:PORT] [--pak-list FILE] [--key-library PATH]\n"
    "       [--workers N] [--urgent-workers N] [--log]\n"
    "Runs the micro-client resource service for the game folder DIR: game clients connect to\n"
    "ADDRESS:PORT (default 127.0.0.128:10555; port 0 takes a free one) and ask for images,\n"
    "files and sounds, which are fetched from URL and written into DIR. The version package\n"
    "is FILE, or URL + \"MiniVer.dat\". PAK libraries need the image key library and the\n"
    "passwords of a pak.txt list. The first line printed is the address listened on.\n"
    "SIGINT or SIGTERM stops it: the clients get the closing notice and queued work is merged.\n";

namespace {

std::uint16_t ParsePort(const std::string& text) {
    // std::stoi takes the leading digits, so "80x" gives 80. Text with no number throws
    // std::invalid_argument.
    const int port = std::stoi(text);
    if (port < 0 || port > 65535) throw std::invalid_argument("port out of range: " + text);
    return static_cast<std::uint16_t>(port);
}

}  // namespace

TResdOptions ParseResdOptions(const std::vector<std::string>& arguments) {
    TResdOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // --log is the only option that takes no value.
        if (arg == "--log") {
            options.Log = true;
            continue;
        }
        // Every other option, even an unknown one, consumes the next argument as its value.
        if (i + 1 >= arguments.size()) throw std::invalid_argument(arg + " needs a value");
        const std::string& value = arguments[++i];
        if (arg == "--game")
            options.GameDir = value;
        else if (arg == "--site")
            options.Site = value;
        else if (arg == "--password")
            options.Password = value;
        else if (arg == "--package")
            options.Package = value;
        else if (arg == "--pak-list")
            options.PakList = value;
        else if (arg == "--key-library")
            options.KeyLibrary = value;
        else if (arg == "--workers")
            options.Workers = std::stoi(value);
        else if (arg == "--urgent-workers")
            options.UrgentWorkers = std::stoi(value);
        else if (arg == "--listen") {
            // Splits at the last colon, so "::1:10555" gives address "::1" and port 10555.
            const auto colon = value.rfind(':');
            if (colon == std::string::npos)
                throw std::invalid_argument("--listen wants ADDRESS:PORT");
            options.ListenAddress = value.substr(0, colon);
            options.ListenPort = ParsePort(value.substr(colon + 1));
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    if (options.GameDir.empty() || options.Site.empty())
        throw std::invalid_argument("--game and --site are required");
    // Ensures the trailing slash, so the site and "MiniVer.dat" join into one URL.
    if (options.Site.back() != '/') options.Site += '/';
    // At least one normal worker is needed, and at most 64 workers in all: 60 normal plus 5 urgent
    // is refused.
    if (options.Workers < 1 || options.UrgentWorkers < 0 ||
        options.Workers + options.UrgentWorkers > 64)
        throw std::invalid_argument("worker counts out of range");
    return options;
}

}  // namespace torvane::resd
