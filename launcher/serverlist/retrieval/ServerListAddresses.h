// Public. The addresses derived from a server-list address. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

// The list's folder: the address up to and including its last "/".
std::string ServerListFolder(std::string_view listUrl);
// Folder + "Config/" + the client configuration name of the configuration record.
std::string ClientConfigUrlOf(std::string_view listUrl, std::string_view clientCfgName);
// Folder + "Config/pak.txt".
std::string PakListUrlOf(std::string_view listUrl);
// Scheme and host of the address followed by "/Config/" (the first and third pieces
// between "/"), however deep the list sits on the site.
std::string ItemFileFolderOf(std::string_view listUrl);

}  // namespace torvane
