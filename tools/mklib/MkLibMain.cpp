// torvane-mklib: writes a small image library of sample images, for tests and the demo.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "tools/mklib/LibraryWriter.h"

namespace {

constexpr const char* kUsage =
    "Usage: torvane-mklib --out FILE [--images N] [--seed S] [--pixels BYTES] [--password PW]\n"
    "\n"
    "Writes an image library of N sample images (default 50) cycling through 8, 16, 24,\n"
    "24+alpha, 32-bit, PNG and empty images. The kind follows the extension of FILE:\n"
    "  .wzl   WZL data file plus its .wzx index\n"
    "  .data  DATA library; with --password a protected one\n"
    "  .pak   PAK library enciphered with PW (empty password when none is given)\n"
    "--pixels sets about how many pixel bytes each image holds (default 256).\n";

// Collects "--name value" pairs into a map. A repeated name keeps its last value, and --help is
// stored with an empty value so that main can test for it with contains.
std::map<std::string, std::string> ParseOptions(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options["--help"] = "";
            continue;
        }
        // Names are not checked against the known options here: an unknown "--x 1" is accepted and
        // simply never read by main.
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            throw std::runtime_error("bad argument: " + name);
        options[name] = argv[++i];
    }
    return options;
}

// Returns the fallback when the option is absent. std::stoi throws on text that is not a number,
// and negatives are rejected while zero passes, so --images 0 writes a library with no images.
int IntOption(const std::map<std::string, std::string>& options, const std::string& name,
              int fallback) {
    const auto found = options.find(name);
    if (found == options.end()) return fallback;
    const int value = std::stoi(found->second);
    if (value < 0) throw std::runtime_error(name + " must not be negative");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace torvane;
    try {
        const auto options = ParseOptions(argc, argv);
        if (options.contains("--help")) {
            std::cout << kUsage;
            return EXIT_SUCCESS;
        }
        if (!options.contains("--out")) throw std::runtime_error("--out is required");
        const std::filesystem::path out = options.at("--out");
        // The kind is taken from the extension before any image is made, so a wrong extension
        // fails before any work.
        const TWZLDATAFormat format = mklib::FormatOfFileName(out);
        if (format == wNone)
            throw std::runtime_error("extension must be .wzl, .data or .pak: " + out.string());
        const int count = IntOption(options, "--images", 50);
        // The seed is converted to std::uint32_t for the generator, and the same seed gives the
        // same images.
        const auto images = mklib::MakeSampleImages(count, IntOption(options, "--seed", 1),
                                                    IntOption(options, "--pixels", 256));
        // Without --password the password is empty, which gives an unprotected DATA library and a
        // PAK enciphered with an empty password.
        const auto password =
            options.contains("--password") ? options.at("--password") : std::string();
        mklib::WriteLibrary(out, images, format, password);
        std::cout << "wrote " << out.string() << ": " << count << " images\n";
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "torvane-mklib: " << error.what() << "\n"
                  << "Try --help.\n";
        return EXIT_FAILURE;
    }
}
