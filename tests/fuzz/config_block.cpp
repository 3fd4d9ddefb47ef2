// The configuration block at the end of a launcher: the enciphered block, and the fields of
// a record as its readers take them.
#include <cstring>

#include "launcher/core/LauncherConfigBlock.h"
#include "launcher/core/LauncherConfigFields.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    try {
        DecipherLauncherConfig({data, size});
    } catch (const std::exception&) {
        // a clear error for a block that does not decipher or check
    }
    TLauncherConfig config{};
    std::memcpy(&config, data, std::min(size, sizeof(config)));
    HasValidCheckValue(config);
    FindOverlongTextField(config);
    for (const TConfigField& field : LauncherConfigFields()) {
        if (field.Kind == TConfigFieldKind::kText) TextField(config, field);
        if (field.Kind == TConfigFieldKind::kBoolean || field.Kind == TConfigFieldKind::kByte)
            ByteField(config, field);
    }
    return 0;
}
