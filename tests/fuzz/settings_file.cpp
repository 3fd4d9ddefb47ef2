// The client settings file and the INI reader under it.
#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/ClientSettings.h"
#include "launcher/core/launch/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvane;
    TIniFile::Parse(fuzz::Text(data, size));
    fuzz::TScratch scratch;
    const auto file = scratch.File("client.ini", {data, size});
    const std::string modes[] = {"800x600", "1024x768"};
    try {
        TLauncherState state;
        LoadClientSettings(state, file, modes);
        ReadClientRunner(file);
    } catch (const std::exception&) {
        // a clear error for an unreadable file
    }
    return 0;
}
