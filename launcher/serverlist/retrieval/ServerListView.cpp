/*
 * Derives the server tree's groups and a link button's target from plain data, without touching
 * any widget.
 */
#include "launcher/serverlist/retrieval/ServerListView.h"

#include <QString>
#include <algorithm>

#include "launcher/serverlist/ServerItems.h"

namespace torvane {

std::vector<TServerTreeGroup> BuildServerTree(const TServerList& servers) {
    std::vector<TServerTreeGroup> groups;
    for (int i = 0; i < servers.Count(); ++i) {
        TServerItem& server = servers.Items(i);
        const QString name = QString::fromStdString(server.GroupName);
        // Group names match ignoring letter case, so servers in "East", "west" and "EAST" give two
        // groups: "East" with the first and third server, and "west" with the second.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TServerTreeGroup& g) {
            return QString::fromStdString(g.GroupName).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (group == groups.end()) group = groups.insert(groups.end(), {server.GroupName, {}});
        // The pointers point into `servers`, so the tree is only as current as that list.
        group->Servers.push_back(&server);
    }
    return groups;
}

bool ServerImageIndexUsable(int imageIndex, int imageCount) {
    return imageIndex >= 0 && imageIndex < imageCount;
}

std::string LinkTarget(TuURLKind kind, const std::string& ownTarget, const TLinkPages& pages) {
    switch (kind) {
        case ukHomePage:
            return pages.HomePageUrl;
        case ukPayPage:
            return pages.PayPageUrl;
        case ukContactPage:
            return pages.ContactPageUrl;
        case ukCustom:
            break;
    }
    // ukCustom, and any value outside the four named kinds, yields the button's own target.
    return ownTarget;
}

}  // namespace torvane
