// Public. What ApplyServerInfo writes into the window's controls, worked out without them:
// the tree's groups and the link buttons' targets. Pure; safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "launcher/ui/CliTypes.h"

namespace torvane {

class TServerItem;
class TServerList;

// A top-level node of the server tree and the servers under it, in list order.
struct TServerTreeGroup {
    std::string GroupName;  // as the first server of the group spells it
    std::vector<TServerItem*> Servers;
};

// Groups the servers by GroupName ignoring letter case, groups in order of first appearance.
std::vector<TServerTreeGroup> BuildServerTree(const TServerList& servers);

// Whether a server's image index names an image of a list of imageCount images.
bool ServerImageIndexUsable(int imageIndex, int imageCount);

struct TLinkPages {
    std::string HomePageUrl, PayPageUrl, ContactPageUrl;
};

// The target of a link button of the given kind: the page of its kind, or its own target
// for ukCustom. The button is enabled exactly when the result is not empty.
std::string LinkTarget(TuURLKind kind, const std::string& ownTarget, const TLinkPages& pages);

}  // namespace torvane
