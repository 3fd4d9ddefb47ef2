/*
 * Reads the login simulator's command line into TLoginSimOptions, argument by argument from
 * argv[1]. An option that takes a value consumes the next argument, and a repeated option
 * overrides the earlier one. Any fault throws std::invalid_argument with a message meant for the
 * user.
 */
#include "sim/loginserver/LoginSimOptions.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace torvane::sim {
namespace {

// The whole text must be decimal digits. from_chars rejects a sign or empty text, the end check
// rejects "12ms", and the max check rejects "70000" for --port.
std::uint64_t ParseNumber(std::string_view option, std::string_view text, std::uint64_t max) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max)
        throw std::invalid_argument(std::string(option) + " needs a number up to " +
                                    std::to_string(max) + ", not '" + std::string(text) + "'");
    return value;
}

}  // namespace

const char* LoginSimUsage() {
    return "usage: torvane-loginsim [options]\n"
           "Serves register, change-password and recover-password requests like a game login\n"
           "server, on a loopback address, for tests and demonstrations.\n"
           "  --address A               listen address in 127.0.0.0/8 (default 127.0.0.1)\n"
           "  --port N                  listen port (default 0: any free port)\n"
           "  --accounts FILE           load accounts from FILE and save every change there\n"
           "  --refuse-all              answer every request with its failure reply\n"
           "  --delay-ms N              hold every reply N milliseconds\n"
           "  --close-after-received N  drop a connection once N bytes have arrived on it\n"
           "  --close-after-sent N      drop a connection once N bytes have been sent on it\n"
           "  --help                    show this text\n"
           "Prints 'listening on ADDRESS:PORT' once ready; SIGINT or SIGTERM stops it.\n";
}

TLoginSimOptions ParseLoginSimOptions(int argc, const char* const* argv) {
    // Counts and delays are capped at the 32-bit maximum, even where the field is wider.
    constexpr auto kMaxCount = std::numeric_limits<std::uint32_t>::max();
    TLoginSimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Advances i past the value so the loop does not read it again as an option; a
        // value-taking option given last throws.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (option == "--help")
            options.help = true;
        else if (option == "--refuse-all")
            options.refuseAll = true;
        else if (option == "--address")
            options.address = value();
        else if (option == "--port")
            options.port = static_cast<std::uint16_t>(ParseNumber(option, value(), 65535));
        else if (option == "--accounts")
            options.accountsFile = std::filesystem::path(value());
        else if (option == "--delay-ms")
            options.replyDelay = std::chrono::milliseconds(ParseNumber(option, value(), kMaxCount));
        else if (option == "--close-after-received")
            options.closeAfterReceived = ParseNumber(option, value(), kMaxCount);
        else if (option == "--close-after-sent")
            options.closeAfterSent = ParseNumber(option, value(), kMaxCount);
        else
            throw std::invalid_argument("unknown option '" + std::string(option) + "'");
    }
    // --help does not stop parsing, so a bad option after it still throws.
    return options;
}

}  // namespace torvane::sim
