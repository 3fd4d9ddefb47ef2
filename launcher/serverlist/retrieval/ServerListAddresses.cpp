/*
 * Derives sibling addresses from a server-list address by slicing the string on "/", without
 * parsing it as a URL.
 */
#include "launcher/serverlist/retrieval/ServerListAddresses.h"

namespace torvane {
namespace {

std::string_view Piece(std::string_view text, std::size_t index) {
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t slash = text.find('/');
        if (slash == std::string_view::npos) return {};
        text.remove_prefix(slash + 1);
    }
    return text.substr(0, text.find('/'));
}

}  // namespace

std::string ServerListFolder(std::string_view listUrl) {
    // With no slash the folder is empty, so the derived addresses become relative "Config/..."
    // paths.
    const std::size_t slash = listUrl.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view{}
                                                       : listUrl.substr(0, slash + 1));
}

std::string ClientConfigUrlOf(std::string_view listUrl, std::string_view clientCfgName) {
    return ServerListFolder(listUrl) + "Config/" + std::string(clientCfgName);
}

std::string PakListUrlOf(std::string_view listUrl) {
    return ServerListFolder(listUrl) + "Config/pak.txt";
}

std::string ItemFileFolderOf(std::string_view listUrl) {
    return std::string(Piece(listUrl, 0)) + "//" + std::string(Piece(listUrl, 2)) + "/Config/";
}

}  // namespace torvane
