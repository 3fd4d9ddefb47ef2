// The server information document: its server list and its update section.
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/update/UpdateSection.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    TServerInfo info;
    int timer = 0;
    try {
        info.LoadFromStringNEW(text, timer);
    } catch (const std::exception&) {
        // a clear error for a bad number; the servers read before it stay
    }
    try {
        LoadUpdateSection(info, text);
    } catch (const std::exception&) {
        // a clear error for a malformed entry
    }
    return 0;
}
