// Which addresses the launcher hands to a browser, the same on every system.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/chores/Url.h"

namespace platform {
namespace {

bool IsSchemeCharacter(unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// The scheme before the first ":" in lower case; empty when there is none. "host:8080" has
// a port, not a scheme.
std::string SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view name = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(name[0])) ||
        !std::all_of(name.begin(), name.end(), IsSchemeCharacter))
        return {};
    const std::string_view rest = url.substr(colon + 1);
    if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) return {};
    std::string scheme(name);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string WebAddress(std::string_view url) {
    url = Trimmed(url);
    if (url.empty()) return {};
    const std::string scheme = SchemeOf(url);
    if (scheme == "http" || scheme == "https") return std::string(url);
    if (!scheme.empty() || !std::isalnum(static_cast<unsigned char>(url[0]))) return {};
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c); }))
        return {};
    return "http://" + std::string(url);
}

}  // namespace platform
