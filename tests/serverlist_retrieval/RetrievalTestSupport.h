// Test support: a controller stand-in that keeps the launcher-wide state the retrieval
// writes, and a configuration record built in memory.
#pragma once

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/core/LauncherConfig.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"

namespace torvane::test {

// Implements IServerListHost by recording each call in order: printed messages with their type,
// button states, the shield, settings and apply calls, and every value the retrieval sets. Tests
// assert on these afterwards. It reads the same TServerInfo the retrieval writes into.
struct RecordingHost : IServerListHost {
    explicit RecordingHost(TServerInfo& info) : info_(info) {}

    std::vector<std::pair<TMessageType, std::string>> printed;
    std::vector<bool> buttons;
    std::vector<std::string> calls;  // ProbeShield, StartShield, ReadClientSettings, Apply
    std::filesystem::path gameDir;
    std::string resourceDir;
    std::optional<TRecordDefaults> defaults;
    TListAddresses addresses;
    std::string shieldInfo;
    std::filesystem::path securityFilePath;
    std::optional<TSelectedServer> selection;
    std::vector<std::string> pakLines;
    std::string pakResourceDir;
    std::vector<std::vector<std::string>> appliedServers;  // display names per ApplyServerInfo

    void Print(TMessageType type, const std::string& m) override { printed.emplace_back(type, m); }
    void EnableAccountButtons(bool enabled) override { buttons.push_back(enabled); }
    std::filesystem::path GameDir() const override { return gameDir; }
    std::string ResourceDir() const override { return resourceDir; }
    void SetResourceDir(const std::string& dir) override { resourceDir = dir; }
    // Setting the record defaults also sets resourceDir from them, so a later ResourceDir call
    // returns the record's folder.
    void SetRecordDefaults(const TRecordDefaults& d) override {
        defaults = d;
        resourceDir = d.ResourceDir;
    }
    // Answers from the last addresses set, so clearing addresses.ServerListUrl makes the next read
    // see no list address.
    std::string ServerListUrl() const override { return addresses.ServerListUrl; }
    void SetListAddresses(const TListAddresses& a) override { addresses = a; }
    void SetShieldInfo(const std::string& text) override { shieldInfo = text; }
    void SetSecurityFilePath(const std::filesystem::path& p) override { securityFilePath = p; }
    void SetSelectedServer(const TSelectedServer& s) override { selection = s; }
    void ProbeShield() override { calls.push_back("ProbeShield"); }
    void StartShield() override { calls.push_back("StartShield"); }
    void ReadClientSettings() override { calls.push_back("ReadClientSettings"); }
    // Snapshots the display names held in the shared TServerInfo at the moment of the call. Each
    // apply therefore leaves one entry that tests compare with the list shown at that time.
    void ApplyServerInfo() override {
        calls.push_back("ApplyServerInfo");
        std::vector<std::string> names;
        for (int i = 0; i < info_.ServerList.Count(); ++i) {
            names.push_back(info_.ServerList.Items(i).DisplayName);
        }
        appliedServers.push_back(names);
    }
    void LoadPakPasswordList(const std::vector<std::string>& lines,
                             const std::string& dir) override {
        pakLines = lines;
        pakResourceDir = dir;
    }

    // Message texts only, in the order printed, without their types.
    std::vector<std::string> Printed() const {
        std::vector<std::string> texts;
        for (const auto& p : printed) texts.push_back(p.second);
        return texts;
    }

private:
    TServerInfo& info_;
};

// Writes text into a length-prefixed field. The length goes into one byte, so callers keep the
// text within both Capacity and 255 bytes.
template <std::size_t Capacity>
void SetText(TShortString<Capacity>& field, std::string_view text) {
    field.Length = static_cast<std::uint8_t>(text.size());
    // The copy is skipped for an empty view, whose data pointer may be null.
    if (!text.empty()) std::memcpy(field.Chars, text.data(), text.size());
}

// Builds a config whose title, list addresses, client file, 'Res\\Mini\\' resource folder, client
// config name and numeric defaults the retrieval tests expect to see again in the host's record
// defaults and addresses. Value-initialisation leaves every other field zero, so ShieldEnabled
// stays 0 unless a test sets it.
inline TLauncherConfig MakeConfig(std::string_view listUrl, std::string_view listUrlBackup = {}) {
    TLauncherConfig c{};
    SetText(c.Title, "Test");
    SetText(c.ListUrl, listUrl);
    SetText(c.ListUrlBackup, listUrlBackup);
    SetText(c.ClientFile, "Game.dat");
    SetText(c.ResDir, "Res\\Mini\\");
    SetText(c.ClientCfgName, "client.cfg");
    c.ClientOpt = 4;
    c.Def3D = 1;
    c.DefWindow = 1;
    c.DefVSync = 0;
    c.DefResolution = 2;
    c.ClientLimit = 5;
    SetText(c.HomePage, "http://home.example/");
    SetText(c.NewsPage, "http://news.example/");
    return c;
}

}  // namespace torvane::test
