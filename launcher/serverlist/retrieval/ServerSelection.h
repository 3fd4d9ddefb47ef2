// Public. Choosing a server from the skin's tree or combo box: resolving its address,
// switching the micro-client service to its resource site, loading its version package and
// opening the login connection. GUI thread only; a host name is looked up on a thread of
// its own while the window keeps handling its events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace torvane {

class IServerListHost;
class TLoginConnection;
class TMiniVerDownloader;
class TServerInfo;
class TServerItem;

class TServerSelection {
public:
    struct TOptions {
        // Host name to IPv4 text, empty when it does not resolve (the system resolver
        // unless replaced).
        std::function<std::string(std::string_view)> resolveHost;
        // True while the start-up check runs (FAtCheckVer).
        std::function<bool()> atCheckVer;
    };

    // Everything given must outlive this object.
    TServerSelection(TServerInfo& serverInfo, IServerListHost& host, TLoginConnection& connection,
                     TMiniVerDownloader& miniVer, TOptions options = {});

    // A mouse press on the tree: nodeFound is false for empty space; item is the node's
    // server, or nullptr for a group node.
    void TreeMouseDown(bool nodeFound, TServerItem* item);
    // The combo box's selected entry's server, or nullptr when none is selected.
    void ServerComboboxChange(TServerItem* item);
    void SelectServer(TServerItem& item);

private:
    static bool Usable(const TServerItem* item);
    // `item` is still an entry of the server list and still the server that was chosen.
    bool StillListed(const TServerItem& item, const std::string& name,
                     const std::string& hostName) const;

    TServerInfo& FServerInfo;
    IServerListHost& host_;
    TLoginConnection& connection_;
    TMiniVerDownloader& miniVer_;
    TOptions options_;
    std::uint64_t selections_ = 0;  // counts selections, so a later one overrides
};

}  // namespace torvane
