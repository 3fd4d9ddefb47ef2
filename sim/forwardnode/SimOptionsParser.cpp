/*
 * Turns the simulator's argument list into a SimCommandLine. Each option that takes a value maps
 * to a reader lambda, which parses the next argument straight into the options and appends a fresh
 * element for repeatable options. Two flags take no value. Parsing stops at the first unknown
 * option or unreadable value with a failure that names it, and it also fails at the end if no node
 * was given. A repeated single-valued option overwrites the earlier value.
 */
#include "sim/forwardnode/SimOptionsParser.h"

#include <charconv>
#include <functional>
#include <map>

#include "forwarding/util/SocketOptions.h"
#include "sim/forwardnode/NodeWire.h"

namespace torvane::sim {

using morvex::Result;

namespace {

template <typename T>
bool number(const std::string& text, T& out) {
    // The whole text must be consumed: "80x" and "" fail, and "70000" fails for a uint16_t as out
    // of range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool address(const std::string& text, uint32_t& out) {
    const auto parsed = morvex::parseDottedAddress(text);
    if (parsed) out = *parsed;
    return parsed.has_value();
}

// "IP:PORT"
bool endpoint(const std::string& text, uint32_t& ip, uint16_t& port) {
    // Splits at the last colon, so the address part holds everything before it.
    const size_t colon = text.rfind(':');
    return colon != std::string::npos && address(text.substr(0, colon), ip) &&
           number(text.substr(colon + 1), port);
}

// "ID:LISTENIP:PORT=TARGETIP:PORT"
bool rule(const std::string& text, SimRule& out) {
    const size_t colon = text.find(':');
    const size_t equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon) return false;
    return number(text.substr(0, colon), out.ruleId) &&
           endpoint(text.substr(colon + 1, equals - colon - 1), out.listenIp, out.listenPort) &&
           endpoint(text.substr(equals + 1), out.targetIp, out.targetPort);
}

bool refusal(const std::string& text, SimOptions& o) {
    // Maps the words onto nodewire's login refusal codes; only the text kind also stores a
    // message.
    if (text == "first")
        o.refuseLogin = nodewire::kLoginRefusedFirstKind;
    else if (text == "second")
        o.refuseLogin = nodewire::kLoginRefusedSecondKind;
    else if (text.rfind("text:", 0) == 0) {
        o.refuseLogin = nodewire::kLoginRefusedWithText;
        o.refusalText = text.substr(5);
    } else
        return false;
    return true;
}

}  // namespace

Result parseCommandLine(const std::vector<std::string>& args, SimCommandLine& out) {
    SimOptions& o = out.options;
    using Reader = std::function<bool(const std::string&)>;
    const std::map<std::string, Reader> readers{
        {"--node", [&](const std::string& v) { return address(v, o.nodes.emplace_back()); }},
        {"--port", [&](const std::string& v) { return number(v, o.port); }},
        {"--rule", [&](const std::string& v) { return rule(v, o.rules.emplace_back()); }},
        {"--instance", [&](const std::string& v) { return number(v, o.instanceInfoId); }},
        {"--customer", [&](const std::string& v) { return number(v, o.customerVer); }},
        {"--secret", [&](const std::string& v) { return o.secret = v, true; }},
        {"--check", [&](const std::string& v) { return number(v, o.loginCheck); }},
        {"--salt", [&](const std::string& v) { return o.salt = v, true; }},
        {"--config-server",
         [&](const std::string& v) { return endpoint(v, out.configIp, out.configPort); }},
        {"--ip-data", [&](const std::string& v) { return out.ipDataFile = v, true; }},
        {"--drop-after", [&](const std::string& v) { return number(v, o.dropAfterBytes); }},
        {"--delay", [&](const std::string& v) { return number(v, o.delayMs); }},
        {"--refuse-login", [&](const std::string& v) { return refusal(v, o); }},
        {"--ban", [&](const std::string& v) { return address(v, o.banOnAccept.emplace_back()); }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--refuse-main" || args[i] == "--dual-mode") {
            (args[i] == "--dual-mode" ? o.dualMode : o.refuseMain) = true;
            continue;
        }
        const auto reader = readers.find(args[i]);
        if (reader == readers.end()) return Result::failure("unknown argument " + args[i]);
        // An option in last place with no value after it fails.
        if (i + 1 == args.size() || !reader->second(args[i + 1]))
            return Result::failure("bad value for " + args[i]);
        // Skips the value that was just consumed.
        ++i;
    }
    if (o.nodes.empty()) return Result::failure("no --node given");
    return Result::success();
}

}  // namespace torvane::sim
