/*
 * Turns the operator's "name = value" text into a Description, one line at a time. Each line loses
 * its "#" comment and its outer blanks, is split at its first "=", and goes to setField, which
 * matches the name exactly. Text fields are found through a table of pointers into the record,
 * numbers are parsed, and node lines are checked and then appended. The first bad line stops the
 * parse, and its reason is prefixed with the line number.
 */
#include "forwarding/tool/Description.h"

#include <map>
#include <sstream>

#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so " a = b \r" gives "a = b". A line of
// blanks gives the empty string.
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

Result parseNode(const std::string& value, IPDataEntry& node) {
    std::istringstream in(value);
    std::string address;
    if (!(in >> node.group >> address >> node.bias))
        return Result::failure("node needs: group address bias");
    const auto ip = parseDottedAddress(address);
    if (!ip) return Result::failure("not a dotted address: " + address);
    node.ip = *ip;
    return Result::success();
}

// A repeated text or number name overwrites the earlier value, while each node line adds one more
// entry to the list.
Result setField(Description& d, const std::string& name, const std::string& value) {
    LinkConfig& c = d.config;
    const std::map<std::string, std::string*> texts = {{"secretkey", &c.secretkey},
                                                       {"ipconfigSecretKey", &c.ipconfigSecretKey},
                                                       {"ipconfigSecretVI", &c.ipconfigSecretVI},
                                                       {"clientFileName", &c.clientFileName},
                                                       {"clientFileMD5", &c.clientFileMD5},
                                                       {"cDataTopMD5", &c.cDataTopMD5},
                                                       {"userAppDirRule", &c.userAppDirRule},
                                                       {"configServerIP", &c.configServerIP},
                                                       {"configKey", &d.configKey},
                                                       {"configIV", &d.configIv}};
    if (const auto it = texts.find(name); it != texts.end()) {
        *it->second = value;
    } else if (name == "InstanceInfoID") {
        c.InstanceInfoID = decimalField(value);
    } else if (name == "linkCustomerVer") {
        c.linkCustomerVer = decimalField(value);
    } else if (name == "seed") {
        d.seed = static_cast<uint32_t>(std::stoul(value));
    } else if (name == "node") {
        IPDataEntry node;
        if (Result r = parseNode(value, node); !r.ok) return r;
        d.nodes.push_back(node);
    } else {
        return Result::failure("unknown name: " + name);
    }
    return Result::success();
}

}  // namespace

Result parseDescription(const std::string& text, Description& out) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The cut is at the first "#" on the line, so a "#" inside a value also ends that value.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // Splitting at the first "=" lets a value hold "=", so "configKey = ab==" gives the name
        // "configKey" and the value "ab==".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return Result::failure("line " + std::to_string(number) + ": expected name = value");
        Result r = setField(out, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
        // On failure, `out` keeps whatever the earlier lines set.
        if (!r.ok) return Result::failure("line " + std::to_string(number) + ": " + r.reason);
    }
    // Empty or comment-only text succeeds and leaves `out` untouched.
    return Result::success();
}

}  // namespace morvex
