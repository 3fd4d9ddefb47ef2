/*
 * Searches text for a dotted IPv4 address without anchoring, and resolves a host name to its first
 * IPv4 result as text. Empty or unresolvable names give empty text.
 */
#include "platform/chores/Network.h"

#include <regex>

#include "platform/Socket.h"

namespace platform {

bool ContainsIPv4(std::string_view text) {
    static const std::regex kPattern(
        R"(((?:(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))\.){3}(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))))");
    return std::regex_search(text.begin(), text.end(), kPattern);
}

std::string ResolveHost(std::string_view host) {
    if (host.empty()) return {};
    InitSockets();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    // Only the first result is read; the AF_INET hint guarantees its address is a sockaddr_in.
    auto* address = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

}  // namespace platform
