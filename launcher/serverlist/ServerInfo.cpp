/*
 * Reads the plain-text server document into the server list and publishes every persisted field of
 * the server information. LoadFromStringNEW splits the text into lines and reads everything before
 * a [CONFIG] line as server lines; after it, only the refresh interval is read. A server line is
 * the text after its first "=", split on "|" into eight fields, with the port checked strictly by
 * StrToInt. PublishProperties visits each field together with its default value.
 */
#include "launcher/serverlist/ServerInfo.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace torvane {
namespace {

// Matched as a case-sensitive substring anywhere in a config line.
constexpr std::string_view kRefreshIntervalKey = "刷新间隔";
constexpr int kServerFieldCount = 8;

// CR, LF and CRLF each end a line, and CRLF counts as one break. "a\r\nb\n\nc" gives "a", "b", ""
// and "c". A final break adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// n bars give n+1 fields, so "a||b" gives "a", "" and "b", and empty text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view value) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t bar = value.find('|'); bar != std::string_view::npos;
         bar = value.find('|', start)) {
        fields.push_back(value.substr(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(value.substr(start));
    return fields;
}

// Folds only ASCII letters; every other byte, including multi-byte text, must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The text after the first "=", or the whole line when it has none.
std::string_view ValueOf(std::string_view line) {
    std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? line : line.substr(equals + 1);
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    std::string_view digits = text;
    // The '+' is removed because std::from_chars accepts only '-'. "+8080" gives 8080, while "
    // 80", "80x", "" and "2147483648" all throw.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

TServerInfo::TServerInfo() = default;

void TServerInfo::Clear() {
    UpdateItems.Clear();
    ServerList.Clear();
    ClassicsUI = true;
    MiniPwd.clear();
    EnabledMini = false;
    MiniURL.clear();
}

void TServerInfo::LoadFromStringNEW(std::string_view source, int& timer) {
    bool inConfig = false;
    for (std::string_view line : SplitLines(source)) {
        if (line.empty() || line.front() == ';') continue;
        // Nothing ends the config section, so a later [SERVER] line is ignored. Each config line
        // holding the key overwrites timer, so the last one wins.
        if (inConfig) {
            if (line.find(kRefreshIntervalKey) != std::string_view::npos) {
                // A line with the key but no "=" passes the whole line to StrToInt, which throws.
                timer = StrToInt(ValueOf(line));
            }
        } else if (EqualsIgnoringCase(line, "[CONFIG]")) {
            inConfig = true;
        } else if (!EqualsIgnoringCase(line, "[SERVER]")) {
            // Every other line, any other bracketed header included, is read as a server.
            AddServerLine(line);
        }
    }
}

// Missing trailing fields are read as empty, so a short line fails only at its port. The port
// is converted before the server is added, so a faulty line leaves no half-filled server.
void TServerInfo::AddServerLine(std::string_view line) {
    std::vector<std::string_view> fields = SplitFields(ValueOf(line));
    fields.resize(std::max<std::size_t>(fields.size(), kServerFieldCount));
    std::int32_t port = StrToInt(fields[4]);
    TServerItem& server = ServerList.Add();
    server.GroupName = fields[0];
    server.DisplayName = fields[1];
    server.ServerName = fields[2];
    server.Host = fields[3];
    server.Port = port;
    server.MiniFlag = fields[5] == "1";
    // The "/" is appended even when the field is empty or already ends with one.
    server.MiniUrl = std::string(fields[6]) + "/";
    server.MiniPassW = fields[7];
    server.Key.clear();
    // Loaded servers get image index 1, where a new item starts at -1.
    server.SetImageIndex(1);
    server.Active = true;
}

// A linear scan of the update items on every call.
int TServerInfo::CountOf(TutDownType type) const {
    int count = 0;
    for (int i = 0; i < UpdateItems.Count(); ++i) {
        if (UpdateItems.Items(i).DownType == type) ++count;
    }
    return count;
}

void TServerInfo::PublishProperties(TuPropertyVisitor& visitor) {
    visitor.Collection("UpdateItems", UpdateItems);
    visitor.Collection("ServerList", ServerList);
    visitor.Text("MiniURL", MiniURL);
    visitor.Boolean("ClassicsUI", ClassicsUI, true);
    visitor.Text("MiniPwd", MiniPwd);
    visitor.Boolean("EnabledMini", EnabledMini, false);
    visitor.Boolean("LoginVerZip", LoginVerZip, false);
    visitor.Text("LoginVerMD5", LoginVerMD5);
    PublishEnumeration(visitor, "LoginVerKind", LoginVerKind, dkHttp, kDownKindNames);
    visitor.Text("LoginVerURL", LoginVerURL);
    visitor.Text("LoginVerFile", LoginVerFile);
    // The visitor needs an int32 reference, so the byte goes through a temporary. A value outside
    // 0 to 255 is reduced modulo 256 when stored back, so 300 becomes 44.
    std::int32_t clientType = ClientType;
    visitor.Integer("ClientType", clientType, 0);
    ClientType = static_cast<std::uint8_t>(clientType);
    visitor.Boolean("AutoClientType", AutoClientType, true);
    visitor.Collection("SecurityFiles", SecurityFiles);
    visitor.Boolean("CreateShortCut", CreateShortCut, true);
    struct Switch {
        std::string_view name;
        bool TServerInfo::*field;
        bool initial;
    };
    // Each entry links a published name to its member and default; the order of the table is the
    // order in which the switches are visited.
    static constexpr Switch kSwitches[] = {
        {"IDLetterNum", &TServerInfo::IDLetterNum, false},
        {"IDFirstLetter", &TServerInfo::IDFirstLetter, false},
        {"IDShowName", &TServerInfo::IDShowName, true},
        {"IDNameReq", &TServerInfo::IDNameReq, false},
        {"IDShowBirth", &TServerInfo::IDShowBirth, true},
        {"IDBirthReq", &TServerInfo::IDBirthReq, false},
        {"IDQSReq", &TServerInfo::IDQSReq, false},
        {"IDShowQS", &TServerInfo::IDShowQS, true},
        {"IDQQReq", &TServerInfo::IDQQReq, false},
        {"IDMailReq", &TServerInfo::IDMailReq, false},
        {"IDShowMobile", &TServerInfo::IDShowMobile, true},
        {"IDMobileReq", &TServerInfo::IDMobileReq, false},
        {"IDShowID", &TServerInfo::IDShowID, true},
        {"IDShowQQ", &TServerInfo::IDShowQQ, true},
        {"IDIDReq", &TServerInfo::IDIDReq, false},
        {"IDShowMail", &TServerInfo::IDShowMail, true},
    };
    for (const Switch& s : kSwitches) visitor.Boolean(s.name, this->*s.field, s.initial);
}

}  // namespace torvane
