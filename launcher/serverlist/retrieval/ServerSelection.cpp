/*
 * Turns a choice in the skin's tree or combo box into a login connection. Unless the choice is
 * ignored, both handlers disable the account buttons and pass a usable item to SelectServer.
 * SelectServer resolves the host off the GUI thread unless ContainsIPv4 finds an address in it,
 * and drops the result when a newer selection or a list change came in meanwhile. It then marks
 * the item active, hands the host the item's details, sets up the micro-client package when
 * MiniFlag is set, and connects.
 */
#include "launcher/serverlist/retrieval/ServerSelection.h"

#include "common/GameFolderNames.h"
#include "launcher/account/connection/AnsiText.h"
#include "launcher/account/connection/LoginConnection.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/MiniVerDownload.h"
#include "launcher/serverlist/retrieval/OffGuiThread.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"
#include "platform/CodePage.h"
#include "platform/chores/Network.h"

namespace torvane {

TServerSelection::TServerSelection(TServerInfo& serverInfo, IServerListHost& host,
                                   TLoginConnection& connection, TMiniVerDownloader& miniVer,
                                   TOptions options)
    : FServerInfo(serverInfo),
      host_(host),
      connection_(connection),
      miniVer_(miniVer),
      options_(std::move(options)) {
    // Filling in defaults here lets SelectServer and ServerComboboxChange call both callbacks
    // without checking them.
    if (!options_.resolveHost) options_.resolveHost = platform::ResolveHost;
    if (!options_.atCheckVer) options_.atCheckVer = [] { return false; };
}

namespace {

// The key in the ANSI code page; a character the code page lacks goes as "?", and the log
// says so.
std::string AnsiKeyOf(const TServerItem& item) {
    try {
        return platform::Utf8ToAnsi(item.Key);
    } catch (const platform::ConversionError&) {
        TLogger::AddLog("the key of server \"" + item.DisplayName +
                            "\" holds characters the code page cannot represent; each is sent "
                            "as \"?\"",
                        llWarning);
        // Reached when Utf8ToAnsi throws; the key is still sent, with replacement characters.
        return ToAnsiReplacing(item.Key);
    }
}

}  // namespace

// A port beyond 65535 cannot be connected to; such a server counts as unusable.
bool TServerSelection::Usable(const TServerItem* item) {
    // A group node's nullptr, an empty host, port 0 or port 70000 each make a server unusable.
    return item && !item->Host.empty() && item->Port > 0 && item->Port <= 65535;
}

void TServerSelection::TreeMouseDown(bool nodeFound, TServerItem* item) {
    // A press on empty space leaves the account buttons as they are.
    if (!nodeFound) return;
    host_.EnableAccountButtons(false);
    if (Usable(item)) {
        SelectServer(*item);
    } else {
        host_.Print(mtWaringin, DecodeProtectedText(protected_text::kTreeChoiceUnusable));
    }
}

void TServerSelection::ServerComboboxChange(TServerItem* item) {
    // While the start-up check runs, the change is ignored entirely, and the buttons are left as
    // they are.
    if (options_.atCheckVer()) return;
    host_.EnableAccountButtons(false);
    if (Usable(item)) {
        SelectServer(*item);
    } else {
        host_.Print(mtWaringin, DecodeProtectedText(protected_text::kComboChoiceUnusable));
    }
}

bool TServerSelection::StillListed(const TServerItem& item, const std::string& name,
                                   const std::string& hostName) const {
    for (int i = 0; i < FServerInfo.ServerList.Count(); ++i) {
        const TServerItem& listed = FServerInfo.ServerList.Items(i);
        // `item` is only compared by address and never read. Name and host catch a different entry
        // that now sits at the same address.
        if (&listed == &item) return listed.DisplayName == name && listed.Host == hostName;
    }
    return false;
}

void TServerSelection::SelectServer(TServerItem& item) {
    // This runs before any early return, so a new selection ends whatever connection TryConnecting
    // reports.
    if (connection_.TryConnecting()) connection_.Close();
    if (item.Host.empty()) return;
    // Example: selection A takes 1 and waits on its lookup, then B takes 2; when A resumes, 1 != 2
    // and A returns without connecting.
    const std::uint64_t selection = ++selections_;
    std::string ip = item.Host;
    if (!platform::ContainsIPv4(ip)) {
        // These are copies, because the item may change or be freed while events run during the
        // lookup.
        const std::string name = item.DisplayName, hostName = item.Host;
        std::optional<std::string> resolved = RunOffGuiThreadUnlessQuitting(
            [resolve = options_.resolveHost, hostName] { return resolve(hostName); });
        // The window went on handling events during the lookup: the launcher may be closing,
        // or a newer selection or a list refresh may have come, and then this one is over.
        if (!resolved || selection != selections_ || !StillListed(item, name, hostName)) return;
        ip = *resolved;
        // The resolver gives empty text for a name that does not resolve.
        if (ip.empty()) {
            host_.Print(mtError, DecodeProtectedText(protected_text::kServerNotResolved));
            return;
        }
    }
    item.Active = true;
    host_.SetSelectedServer({item.DisplayName, AnsiKeyOf(item), ip, item.Port, item.MiniFlag,
                             item.MiniUrl, item.MiniPassW});
    if (item.MiniFlag) {
        FServerInfo.EnabledMini = true;
        FServerInfo.MiniPwd = item.MiniPassW;
        FServerInfo.MiniURL = item.MiniUrl;
        miniVer_.SetServiceSite(item.MiniPassW, item.MiniUrl);
        try {
            miniVer_.DownLoadMiniClientVerFile(
                item.MiniUrl, ResourceFolder(host_.GameDir(), host_.ResourceDir()), item.MiniPassW);
        } catch (const EUnsafePath& unsafe) {  // a resource folder outside the game folder
            TLogger::AddLog(std::string("micro-client package not fetched: ") + unsafe.what(),
                            llError);
        }
    }
    connection_.Connect(ip, static_cast<std::uint16_t>(item.Port));
}

}  // namespace torvane
