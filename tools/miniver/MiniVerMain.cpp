// torvane-miniver: builds the resource site of a micro client from a client folder.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/miniver/SiteBuilder.h"

namespace {

constexpr const char* kUsage =
    "Usage: torvane-miniver --client DIR --out DIR --password PW [--images-per-part N]\n"
    "                       [--pak-list FILE]\n"
    "\n"
    "Builds a resource site for micro clients from a client folder:\n"
    "  OUT/MiniVer.dat              the version package (zlib; libraries, files, password digest)\n"
    "  OUT/Data/X/X.wzl3            part 3 of the library Data\\X.wzl (likewise .data, .pak)\n"
    "  OUT/<name>.z                 every other file, compressed\n"
    "WZL libraries (.wzl with their .wzx), DATA (.data) and PAK (.pak) libraries are cut into\n"
    "parts of N images (default 100). PAK libraries are read with the passwords of FILE, a\n"
    "pak.txt list (\"Data\\X.pak|password\" per line, plain or CSENCRYPTION encoded).\n"
    "PW is the micro-client password of the servers using this site: the eighth field of\n"
    "their lines in the server information document (docs/formats/server-list.md). The\n"
    "package carries only its digest; a launcher given another password does not use the\n"
    "package and starts the game as a full client.\n";

// Parsed options plus the help flag; with help set, Parse skips the required-option check and main
// prints the usage instead of building.
struct TArguments {
    torvane::miniver::TSiteOptions options;
    bool help = false;
};

// Drops one trailing carriage return per line, so a list saved with CRLF line ends gives the same
// lines as one with LF; empty lines are kept.
std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TArguments Parse(int argc, char** argv) {
    TArguments args;
    bool hasPassword = false;
    // Every argument other than --help or -h is a name that takes the next argument as its value,
    // whatever it looks like, so "--out --password" sets the output folder to "--password".
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            args.help = true;
            continue;
        }
        if (i + 1 >= argc) throw std::runtime_error("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--client")
            args.options.ClientDir = value;
        else if (name == "--out")
            args.options.OutDir = value;
        else if (name == "--password") {
            // The password is tracked by its own flag rather than by emptiness, so an empty
            // password given explicitly still meets the requirement.
            args.options.Password = value;
            hasPassword = true;
        } else if (name == "--images-per-part")
            args.options.ImagesPerPart = std::stoi(value);
        else if (name == "--pak-list")
            args.options.PakList = ReadLines(value);
        else
            throw std::runtime_error("unknown option " + name);
    }
    // A repeated option overwrites the earlier value, and the required options are checked only
    // after every argument is read.
    if (!args.help &&
        (args.options.ClientDir.empty() || args.options.OutDir.empty() || !hasPassword))
        throw std::runtime_error("--client, --out and --password are required");
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const TArguments args = Parse(argc, argv);
        if (args.help) {
            std::cout << kUsage;
            return EXIT_SUCCESS;
        }
        const auto summary = torvane::miniver::BuildSite(args.options);
        std::cout << "wrote " << args.options.OutDir.string() << ": " << summary.Libraries
                  << " libraries in " << summary.Parts << " parts, " << summary.Files
                  << " other files, " << summary.BytesWritten << " bytes\n";
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        // Parse and BuildSite report every failure by exception, so any error ends here with a
        // nonzero exit status.
        std::cerr << "torvane-miniver: " << error.what() << "\nTry --help.\n";
        return EXIT_FAILURE;
    }
}
