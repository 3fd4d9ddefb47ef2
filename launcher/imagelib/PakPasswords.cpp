// The PAK password table of unit WzlMerge.
#include <map>
#include <mutex>

#include "launcher/account/EDcode.h"
#include "common/GameFolderNames.h"
#include "launcher/imagelib/WzlMerge.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// A list whose first line is exactly this text has every later line encoded, and the marker line
// itself adds no entry.
constexpr std::string_view kEncodedListMark = "CSENCRYPTION";

// Process-wide map from name key to password, built on first use by Table(); every access takes
// `lock` first, so lists can be loaded and passwords read from different threads.
struct TPasswordTable {
    std::mutex lock;
    std::map<std::string, std::string> entries;
};

TPasswordTable& Table() {
    static TPasswordTable table;
    return table;
}

// Always returns at least one piece: "a|b|" gives "a", "b" and "", and an empty line gives one
// empty piece.
std::vector<std::string> SplitAtBars(const std::string& line) {
    std::vector<std::string> pieces(1);
    for (char c : line) {
        if (c == '|')
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

// Skips empty and ';' lines and cuts the line to start where the folder prefix is found; the first
// two pieces become name and password, a line without '|' adds nothing, and pieces past the second
// are ignored.
void AddListLine(std::string line, const std::string& folderPrefix) {
    if (line.empty() || line.front() == ';') return;
    if (!folderPrefix.empty()) {
        const auto at = FindGameNamePrefix(line, folderPrefix);
        if (at != std::string::npos) line.erase(0, at);
    }
    const auto pieces = SplitAtBars(line);
    if (pieces.size() >= 2) AddPakPassword(pieces[0], pieces[1]);
}

}  // namespace

void AddPakPassword(const std::string& FileName, const std::string& Password) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    // A name already present takes the newer password.
    table.entries[GameNameKey(FileName)] = Password;
}

void LoadPakPasswordList(const std::vector<std::string>& Lines, const std::string& FolderPrefix) {
    if (Lines.empty()) return;
    const bool encoded = Lines.front() == kEncodedListMark;
    for (std::size_t i = encoded ? 1 : 0; i < Lines.size(); ++i) {
        if (!encoded) {
            AddListLine(Lines[i], FolderPrefix);
            continue;
        }
        // Encoded lines carry ANSI text; the table holds UTF-8 like the plain lines. A line
        // that is no text of the code page is passed over, not the rest of the list.
        try {
            AddListLine(platform::AnsiToUtf8(DecodeMsgText(Lines[i])), FolderPrefix);
        } catch (const platform::ConversionError&) {
        }
    }
}

std::string PakPassword(const std::string& FileName) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    const auto found = table.entries.find(GameNameKey(FileName));
    // A name not in the table and a stored empty password both give an empty string.
    return found == table.entries.end() ? std::string() : found->second;
}

void FreePakPasswordTable() {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    table.entries.clear();
}

}  // namespace torvane
