/*
 * Parses the update section of the server information text into a temporary structure and only
 * then copies it into TServerInfo, so a malformed line throws before the info changes. ReadSection
 * splits the document into lines, tracks the active section header and hands each name=value line
 * of the update section to ReadEntry. ReadEntry decodes File, Protect and the LoginVer entries
 * with the Fields, EnumValue and Flag helpers. LoadUpdateSection then replaces the item list, the
 * protected file list and the self-update fields.
 */
#include "launcher/update/UpdateSection.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "launcher/update/UpdateTexts.h"

namespace torvane {
namespace {

struct TFileEntry {
    TutDownType DownType;
    TupDownKind DownKind;
    std::string Path, FileName, Code, Url;
    bool Zip;
};

struct TSection {
    std::vector<TFileEntry> Files;
    std::vector<std::pair<std::string, std::string>> Protected;
    std::string LoginVerURL, LoginVerFile, LoginVerMD5;
    TupDownKind LoginVerKind = dkHttp;
    bool LoginVerZip = false;
};

[[noreturn]] void Fail(int line, const std::string& reason) {
    throw EConvertError("update section, line " + std::to_string(line) + ": " + reason);
}

template <std::size_t N>
int EnumValue(std::string_view text, const std::array<std::string_view, N>& names, int line) {
    for (std::size_t i = 0; i < N; ++i)
        if (SameText(text, names[i]) || text == std::to_string(i)) return static_cast<int>(i);
    Fail(line, "unknown value \"" + std::string(text) + "\"");
}

bool Flag(std::string_view text, int line) {
    if (text == "1") return true;
    // An empty field counts as 0, so an entry may leave a flag blank.
    if (text == "0" || text.empty()) return false;
    Fail(line, "expected 1 or 0, got \"" + std::string(text) + "\"");
}

// Splits at '|'; the last of `count` fields takes the rest of the line.
std::vector<std::string> Fields(std::string_view value, std::size_t count, int line) {
    std::vector<std::string> fields;
    // Example: "a|b|c" with count 2 gives "a" and "b|c"; with count 4 it fails because only three
    // fields exist.
    while (fields.size() + 1 < count) {
        std::size_t bar = value.find('|');
        if (bar == std::string_view::npos)
            Fail(line, "expected " + std::to_string(count) + " fields");
        fields.emplace_back(value.substr(0, bar));
        value.remove_prefix(bar + 1);
    }
    fields.emplace_back(value);
    return fields;
}

void ReadEntry(TSection& section, std::string_view key, std::string_view value, int line) {
    if (SameText(key, "File")) {
        // Field order is type, kind, path, file name, code, zip flag, address; the address comes
        // last so it may itself contain '|'.
        std::vector<std::string> f = Fields(value, 7, line);
        section.Files.push_back({static_cast<TutDownType>(EnumValue(f[0], kDownTypeNames, line)),
                                 static_cast<TupDownKind>(EnumValue(f[1], kDownKindNames, line)),
                                 f[2], f[3], f[4], f[6], Flag(f[5], line)});
    } else if (SameText(key, "Protect")) {
        std::vector<std::string> f = Fields(value, 2, line);
        section.Protected.emplace_back(f[0], f[1]);
    } else if (SameText(key, "LoginVerURL")) {
        section.LoginVerURL = value;
    } else if (SameText(key, "LoginVerFile")) {
        section.LoginVerFile = value;
    } else if (SameText(key, "LoginVerMD5")) {
        section.LoginVerMD5 = value;
    } else if (SameText(key, "LoginVerKind")) {
        section.LoginVerKind = static_cast<TupDownKind>(EnumValue(value, kDownKindNames, line));
    } else if (SameText(key, "LoginVerZip")) {
        section.LoginVerZip = Flag(value, line);
    } else {
        Fail(line, "unknown entry \"" + std::string(key) + "\"");
    }
}

// The section's entries, or none when the document has no update section.
std::optional<TSection> ReadSection(std::string_view document) {
    std::optional<TSection> section;
    bool inConfig = false, inUpdate = false;
    int number = 0;
    while (!document.empty()) {
        // A line ends at CR, LF or CRLF, and CRLF is consumed as one break so the line numbers in
        // error messages stay right.
        std::size_t end = std::min(document.find_first_of("\r\n"), document.size());
        std::string_view line = document.substr(0, end);
        document.remove_prefix(end);
        if (document.starts_with("\r\n"))
            document.remove_prefix(2);
        else if (!document.empty())
            document.remove_prefix(1);
        ++number;
        // Blank lines and lines starting with ';' are skipped but still counted.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // inConfig stays set once [CONFIG] has been seen. inUpdate holds only under an
            // [UPDATE] header after it, so any other header, [CONFIG] included, ends the update
            // section.
            inConfig = inConfig || SameText(line, "[CONFIG]");
            inUpdate = inConfig && SameText(line, "[UPDATE]");
            // The section exists from its header on, so an [UPDATE] header with no entries still
            // empties the lists. A repeated [UPDATE] header adds to the same section.
            if (inUpdate && !section) section.emplace();
            continue;
        }
        if (!inUpdate) continue;
        // Only the first '=' splits the line, so a value may itself contain '='.
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) Fail(number, "expected name=value");
        ReadEntry(*section, line.substr(0, equals), line.substr(equals + 1), number);
    }
    return section;
}

}  // namespace

void LoadUpdateSection(TServerInfo& info, std::string_view document) {
    std::optional<TSection> section = ReadSection(document);
    // Without an update section, info keeps its items, protected files and self-update fields.
    if (!section) return;
    // Clearing happens only after the whole parse, so a throw from ReadSection leaves info
    // untouched.
    info.UpdateItems.Clear();
    for (const TFileEntry& entry : section->Files) {
        TUpdateItem& item = info.UpdateItems.Add();
        item.DownType = entry.DownType;
        item.DownKind = entry.DownKind;
        item.Path = entry.Path;
        item.FileName = entry.FileName;
        item.Code = entry.Code;
        item.Zip = entry.Zip;
        item.Url = entry.Url;
    }
    info.SecurityFiles.Clear();
    for (const auto& [fileName, password] : section->Protected) {
        TSecurityFile& file = info.SecurityFiles.Add();
        file.FileName = fileName;
        file.Password = password;
    }
    info.LoginVerURL = section->LoginVerURL;
    info.LoginVerFile = section->LoginVerFile;
    info.LoginVerMD5 = section->LoginVerMD5;
    info.LoginVerKind = section->LoginVerKind;
    info.LoginVerZip = section->LoginVerZip;
}

}  // namespace torvane
