#include "launcher/serverlist/retrieval/ServerSelection.h"

#include "common/GameFolderNames.h"
#include "launcher/account/connection/AnsiText.h"
#include "launcher/account/connection/LoginConnection.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/MiniVerDownload.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"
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
    if (!options_.resolveHost) options_.resolveHost = platform::ResolveHost;
    if (!options_.atCheckVer) options_.atCheckVer = [] { return false; };
}

// A port beyond 65535 cannot be connected to; such a server counts as unusable.
bool TServerSelection::Usable(const TServerItem* item) {
    return item && !item->Host.empty() && item->Port > 0 && item->Port <= 65535;
}

void TServerSelection::TreeMouseDown(bool nodeFound, TServerItem* item) {
    if (!nodeFound) return;
    host_.EnableAccountButtons(false);
    if (Usable(item)) {
        SelectServer(*item);
    } else {
        host_.Print(mtWaringin, DecodeProtectedText(protected_text::kTreeChoiceUnusable));
    }
}

void TServerSelection::ServerComboboxChange(TServerItem* item) {
    if (options_.atCheckVer()) return;
    host_.EnableAccountButtons(false);
    if (Usable(item)) {
        SelectServer(*item);
    } else {
        host_.Print(mtWaringin, DecodeProtectedText(protected_text::kComboChoiceUnusable));
    }
}

void TServerSelection::SelectServer(TServerItem& item) {
    if (connection_.TryConnecting()) connection_.Close();
    if (item.Host.empty()) return;
    std::string ip = item.Host;
    if (!platform::ContainsIPv4(ip)) {
        ip = options_.resolveHost(item.Host);
        if (ip.empty()) {
            host_.Print(mtError, DecodeProtectedText(protected_text::kServerNotResolved));
            return;
        }
    }
    item.Active = true;
    host_.SetSelectedServer({item.DisplayName, ToAnsiReplacing(item.Key), ip, item.Port,
                             item.MiniFlag, item.MiniUrl, item.MiniPassW});
    if (item.MiniFlag) {
        FServerInfo.EnabledMini = true;
        FServerInfo.MiniPwd = item.MiniPassW;
        FServerInfo.MiniURL = item.MiniUrl;
        miniVer_.SetServiceSite(item.MiniPassW, item.MiniUrl);
        miniVer_.DownLoadMiniClientVerFile(
            item.MiniUrl, ResourceFolder(host_.GameDir(), host_.ResourceDir()), item.MiniPassW);
    }
    connection_.Connect(ip, static_cast<std::uint16_t>(item.Port));
}

}  // namespace torvane
