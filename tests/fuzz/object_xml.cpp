// The XML object store: hostile XML read into the server information and the protected-file
// list, and every text value written and read back unchanged.
#include <cstdlib>

#include "launcher/serverlist/SecurityFiles.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/ui/ObjectXml.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    const std::string_view text = fuzz::Text(data, size);
    try {
        TServerInfo info;
        ObjectFromXml(info, text);
    } catch (const std::exception&) {
        // malformed XML or a value that does not convert
    }
    try {
        TSecurityFiles files(nullptr);
        ObjectFromXml(files, text);
    } catch (const std::exception&) {
    }
    TSecurityFiles source(nullptr);
    TSecurityFile& entry = source.Add();
    entry.FileName = std::string(text);
    entry.Password = std::string(text.rbegin(), text.rend());
    TSecurityFiles loaded(nullptr);
    ObjectFromXml(loaded, ObjectToXml(source));
    if (loaded.Count() != 1 || loaded.Items(0).FileName != entry.FileName ||
        loaded.Items(0).Password != entry.Password)
        std::abort();  // a value that does not come back as it was stored
    return 0;
}
