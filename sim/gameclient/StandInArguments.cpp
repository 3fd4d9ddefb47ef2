#include "sim/gameclient/StandInArguments.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"

namespace torvane::sim {
namespace {

// "Data\X.pak|password" lines: the PAK passwords of both folders' libraries.
void LoadPakPasswords(const std::string& list, const TStandInOptions& options) {
    std::ifstream in(list);
    if (!in) throw std::runtime_error("cannot read " + list);
    auto& passwords = TWMImageLibManager::Instance().FPassWordList;
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        // Split at the first bar, so a password may itself contain bars.
        const std::string name = line.substr(0, bar), password = line.substr(bar + 1);
        // Stored under the library's upper-cased full path in both folders; a folder where
        // GameFilePath does not resolve the name is skipped.
        for (const auto& dir : {options.GameDir, options.ReferenceDir})
            if (auto path = GameFilePath(dir, name))
                passwords[UpperCaseAscii(path->string())] = password;
    }
}

struct TSources {
    std::string script, all, package, password, pakList, keyLibrary;
    int random = 0;
    // A fixed default seed gives the same draw or order on every run without --seed.
    std::uint32_t seed = 1;
};

std::vector<TClientRequest> Requests(const TSources& from) {
    if (!from.script.empty()) return ReadClientScript(from.script);
    if (from.random > 0)
        return RandomImagesOfPackage(from.package, from.password, from.random, from.seed);
    // The last colon splits the value, so "Data\A:B:300" gives library "Data\A:B" and count 300. A
    // count that is not a number makes stoi throw.
    const auto colon = from.all.rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("--all wants LIBRARY:COUNT");
    return EveryImageShuffled(from.all.substr(0, colon), std::stoi(from.all.substr(colon + 1)),
                              from.seed);
}

}  // namespace

TStandInOptions ParseStandInArguments(const std::vector<std::string>& arguments) {
    TStandInOptions options;
    TSources from;
    // Each option that takes a value maps to a setter. Given twice, an option keeps its later
    // value.
    const std::map<std::string_view, std::function<void(const std::string&)>> takes = {
        {"--game", [&](auto& v) { options.GameDir = v; }},
        {"--reference", [&](auto& v) { options.ReferenceDir = v; }},
        {"--host", [&](auto& v) { options.Host = v; }},
        {"--port",
         [&](auto& v) {
             const int port = std::stoi(v);
             // A port outside 0..65535 throws out_of_range, which the loop reports as wanting a
             // number, e.g. "--port 70000".
             if (port < 0 || port > 65535) throw std::out_of_range(v);
             options.Port = static_cast<std::uint16_t>(port);
         }},
        {"--timeout-s", [&](auto& v) { options.Timeout = std::chrono::seconds(std::stoi(v)); }},
        {"--script", [&](auto& v) { from.script = v; }},
        {"--all", [&](auto& v) { from.all = v; }},
        {"--random", [&](auto& v) { from.random = std::stoi(v); }},
        {"--package", [&](auto& v) { from.package = v; }},
        {"--password", [&](auto& v) { from.password = v; }},
        {"--seed", [&](auto& v) { from.seed = static_cast<std::uint32_t>(std::stoul(v)); }},
        {"--pak-list", [&](auto& v) { from.pakList = v; }},
        {"--key-library", [&](auto& v) { from.keyLibrary = v; }},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // The only option that takes no value.
        if (arg == "--wait-for-close") {
            options.WaitForClose = true;
            continue;
        }
        const auto take = takes.find(arg);
        if (take == takes.end()) throw std::invalid_argument("unknown option " + arg);
        // Checked before ++i, so an option given last cannot read past the list.
        if (i + 1 >= arguments.size()) throw std::invalid_argument(arg + " needs a value");
        try {
            take->second(arguments[++i]);
        } catch (const std::logic_error&) {  // a number option's value that is no number
            throw std::invalid_argument(arg + " wants a number, not " + arguments[i]);
        }
    }
    // "--random 0" counts as no source, so it does not satisfy the one-source rule below.
    const int sources = !from.script.empty() + !from.all.empty() + (from.random > 0);
    if (options.GameDir.empty() || options.ReferenceDir.empty() || sources != 1)
        throw std::invalid_argument(
            "--game, --reference and one of --script, --all or --random are required");
    // Requests are built before the key library is bound and the PAK passwords are loaded, so an
    // error in building them stops parsing before either happens.
    options.Requests = Requests(from);
    if (!from.keyLibrary.empty() && !BindImageKeyLibrary(from.keyLibrary))
        throw std::runtime_error("cannot load the image key library " + from.keyLibrary);
    // Needs GameDir and ReferenceDir, which the check above has ensured are set.
    if (!from.pakList.empty()) LoadPakPasswords(from.pakList, options);
    return options;
}

std::vector<std::string> ReadOptionsFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        // Leading blanks and carriage returns are skipped, so indented lines and CRLF line ends
        // both work.
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        const auto end = line.find_last_not_of(" \t\r") + 1;
        const auto gap = line.find_first_of(" \t", start);
        // The line "  --script  my script.txt \r" gives the two words "--script" and "my
        // script.txt".
        words.push_back(line.substr(start, std::min(gap, end) - start));
        // A line holding only an option, such as "--wait-for-close", yields a single word.
        if (gap >= end) continue;
        const auto value = line.find_first_not_of(" \t", gap);
        words.push_back(line.substr(value, end - value));
    }
    return words;
}

std::string SummaryText(const TStandInReport& report) {
    std::ostringstream text;
    text << "asked " << report.Asked << ", correct " << report.Correct << ", wrong "
         << report.Wrong << ", missing " << report.Missing << ", reloads " << report.Refreshes
         << ", files ready " << report.FilesReady << ", closing notice "
         << (report.LauncherClosed ? "yes" : "no") << ", " << report.Elapsed.count() << " ms\n";
    // Problems holds at most 20 texts, while the counters above count every problem.
    for (const auto& problem : report.Problems) text << "  " << problem << "\n";
    for (const auto& notice : report.OtherNotices)
        text << "  notice " << notice.Ident << " " << notice.Text << "\n";
    return text.str();
}

}  // namespace torvane::sim
