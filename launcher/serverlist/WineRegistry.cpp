/*
 * Finds the game's install folder from the publisher's "Path" registry value. The platform's own
 * machine registry is asked first. Failing that, each Wine prefix's system.reg is scanned for the
 * value under the publisher key, in either registry view. The value is decoded from the registry's
 * escape syntax and mapped from a Windows drive path onto the prefix's dosdevices folder. The
 * first non-empty result wins, and no result gives an empty string.
 */
#include <cctype>
#include <fstream>

#include "launcher/serverlist/HomeSearch.h"
#include "platform/chores/SystemDrives.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// The publisher's key below HKEY_LOCAL_MACHINE on a system with a registry of its own.
constexpr std::string_view kPublisherKey = "SOFTWARE\\snda\\Legend of mir";

// Key headers as Wine writes them in system.reg (backslashes doubled), lower case.
constexpr std::string_view kPublisherKeys[] = {
    "[software\\\\snda\\\\legend of mir]", "[software\\\\wow6432node\\\\snda\\\\legend of mir]"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Expects a hex digit; "| 0x20" lowers a letter, so 'B' gives 11.
unsigned HexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Writes one to three bytes, enough for codes up to 0xFFFF, the most four hex digits can give;
// 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A registry string value: \\ and \" escapes, \xHHHH for characters beyond ASCII.
std::string DecodeRegString(std::string_view quoted) {
    std::string value;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 >= quoted.size()) {
            value += quoted[i];
            continue;
        }
        // Any escaped character other than x is kept literally, so \" gives a quote and \n gives
        // n.
        char next = quoted[++i];
        if (next != 'x') {
            value += next;
            continue;
        }
        unsigned code = 0;
        int digits = 0;
        // Reads at most four hex digits; "\x" with none appends code 0 as a zero byte.
        while (digits < 4 && i + 1 < quoted.size() &&
               std::isxdigit(static_cast<unsigned char>(quoted[i + 1]))) {
            code = code * 16 + HexValue(quoted[++i]);
            ++digits;
        }
        AppendUtf8(value, code);
    }
    return value;
}

// "C:\Games\x" onto the prefix's drive c: as a folder path.
std::string MapWindowsPath(const fs::path& prefix, const std::string& windowsPath) {
    // Anything without a drive letter and colon maps to nothing. "C:\Games\Mir" becomes
    // prefix/dosdevices/c:/Games/Mir/: only the drive is lower-cased, and the case of the rest is
    // kept.
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return {};
    std::string drive = Lower(windowsPath.substr(0, 2));
    std::string rest = windowsPath.substr(2);
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return WithDelimiter((prefix / "dosdevices" / drive / rest).string());
}

}  // namespace

std::string ReadPublisherPath(const fs::path& prefix) {
    std::ifstream in(prefix / "system.reg", std::ios::binary);
    bool inKey = false;
    for (std::string line; std::getline(in, line);) {
        // Strips CR so that files with CRLF line ends compare the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Each header resets inKey. Without a "]", find gives npos and npos + 1 is 0, so the
            // header is empty and never matches.
            std::string header = Lower(line.substr(0, line.find(']') + 1));
            inKey = false;
            for (std::string_view key : kPublisherKeys) inKey = inKey || header == key;
            continue;
        }
        const std::string name = "\"path\"=\"";
        // The name comparison comes first, so back() is reached only on a line at least as long as
        // the name. A value that does not end in a quote is skipped.
        if (inKey && Lower(line.substr(0, name.size())) == name && line.back() == '"') {
            return MapWindowsPath(
                prefix, DecodeRegString(line.substr(name.size(), line.size() - name.size() - 1)));
        }
    }
    // A missing or unreadable system.reg also ends here, since getline fails at once.
    return {};
}

std::string ReadPublisherPath(const std::vector<fs::path>& prefixes) {
    std::string installed = platform::ReadMachineRegistryText(kPublisherKey, "Path");
    if (!installed.empty()) return installed;
    for (const fs::path& prefix : prefixes) {
        std::string path = ReadPublisherPath(prefix);
        if (!path.empty()) return path;
    }
    return {};
}

}  // namespace torvane
