// torvane-pack: appends an operator's settings to a copy of a launcher executable.
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "platform/CodePage.h"
#include "tools/pack/EmbeddedFileList.h"
#include "tools/pack/LauncherPacker.h"
#include "tools/pack/LauncherSettings.h"
#include "tools/skin/SkinCompiler.h"

namespace {

// Printed on standard error after a command-line mistake, or on standard output for --help.
constexpr std::string_view kUsage =
    "usage: torvane-pack --settings FILE --launcher IN --out OUT [--skin FOLDER]\n"
    "                    [--embed LIST] [--code-page NAME]\n"
    "\n"
    "Writes OUT: a copy of the launcher executable IN followed by its enciphered\n"
    "configuration block, made from the settings file FILE (UTF-8 text, one\n"
    "\"Name = value\" line per setting of the configuration record; see\n"
    "docs/formats/settings.md).\n"
    "\n"
    "  --settings FILE     the operator's settings file\n"
    "  --launcher IN       an unpacked launcher executable\n"
    "  --out OUT           the packed launcher to write (replaced if present)\n"
    "  --skin FOLDER       the skin of the main window: a folder with skin.ini and\n"
    "                      its pictures (see docs/formats/skin.md)\n"
    "  --embed LIST        files to embed, released into the game folder at start:\n"
    "                      one \"folder | file | compressed | overwrite\" line each\n"
    "                      (see docs/formats/embedded-files.md)\n"
    "  --code-page NAME    the players' ANSI code page for the record's texts\n"
    "                      (an iconv name; default GBK)\n"
    "  --help              show this text\n";

// Command-line mistakes exit with 2, and failures during packing exit with 1.
constexpr int kUsageError = 2;

// Returns the options by name; throws std::invalid_argument for a bad command line.
std::map<std::string, std::string> ParseOptions(int argc, char** argv) {
    static const std::set<std::string> kKnown{"--settings", "--launcher", "--out",
                                              "--skin",     "--embed",    "--code-page"};
    std::map<std::string, std::string> options;
    // Every option takes the next argument as its value, whatever it looks like, so "--out --skin"
    // sets the output to "--skin". A repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // --help overrides everything after it, but an unknown option or a missing value earlier
        // on the line is still reported first.
        if (name == "--help") return {{"--help", ""}};
        if (!kKnown.contains(name)) throw std::invalid_argument("unknown option " + name);
        if (i + 1 == argc) throw std::invalid_argument(name + " needs a value");
        options[name] = argv[++i];
    }
    // Required options are checked only after the whole line has been read, so their order does
    // not matter.
    for (const char* required : {"--settings", "--launcher", "--out"})
        if (!options.contains(required))
            throw std::invalid_argument(std::string(required) + " is required");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "torvane-pack: " << error.what() << "\n\n" << kUsage;
        return kUsageError;
    }
    if (options.contains("--help")) {
        std::cout << kUsage;
        return 0;
    }
    try {
        // The code page is set before any conversion, because the settings and the embed list both
        // convert their texts to it.
        if (options.contains("--code-page")) platform::SetAnsiCodePage(options["--code-page"]);
        torvane::TPackInput input;
        input.Launcher = options["--launcher"];
        input.Config = torvane::ReadLauncherSettings(options["--settings"]);
        // Skin and payload stay empty vectors when their options are absent, which PackLauncher
        // accepts.
        if (options.contains("--skin")) input.Skin = torvane::CompileSkinFolder(options["--skin"]);
        if (options.contains("--embed"))
            input.Payload = torvane::ReadEmbeddedFileList(options["--embed"]);
        torvane::PackLauncher(input, options["--out"]);
        // file_size reads the written output back, so the total includes the launcher and the
        // configuration block.
        std::cout << "torvane-pack: wrote " << options["--out"] << " ("
                  << std::filesystem::file_size(options["--out"]) << " bytes: the launcher, "
                  << input.Skin.size() << " bytes of skin, " << input.Payload.size()
                  << " bytes of embedded files, the configuration block)\n";
    } catch (const std::exception& error) {
        // One handler covers TSettingsError, TSkinCompileError, TEmbedListError, TPackError and
        // std::filesystem errors, since all derive from std::exception.
        std::cerr << "torvane-pack: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
