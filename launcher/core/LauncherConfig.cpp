/*
 * Reads the configuration record from the last kLauncherConfigBlockSize bytes of an executable and
 * deciphers it, reporting every failure as TLauncherConfigError; ReadLauncherConfigOrTerminate
 * logs and exits instead of throwing.
 */
#include "launcher/core/LauncherConfig.h"

#include <cstdlib>
#include <fstream>

#include "launcher/core/LauncherConfigBlock.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "platform/Paths.h"

namespace torvane {

TLauncherConfig ReadLauncherConfig() {
    return ReadLauncherConfigFrom(platform::ExecutablePath());
}

TLauncherConfig ReadLauncherConfigFrom(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TLauncherConfigError("cannot open " + path.string());
    file.seekg(0, std::ios::end);
    // After the seek to the end, tellg yields the file's size.
    const std::streamoff size = file.tellg();
    if (size < static_cast<std::streamoff>(kLauncherConfigBlockSize))
        throw TLauncherConfigError(path.string() + " is too short to carry a configuration block");
    TLauncherConfigBlock block;
    // The block is read from the very end of the file.
    file.seekg(size - static_cast<std::streamoff>(block.size()));
    if (!file.read(reinterpret_cast<char*>(block.data()), block.size()))
        throw TLauncherConfigError("cannot read the configuration block of " + path.string());
    try {
        return DecipherLauncherConfig(block);
    } catch (const TLauncherConfigError&) {
        throw;
    } catch (const std::exception& error) {
        throw TLauncherConfigError(error.what());
    }
}

TLauncherConfig ReadLauncherConfigOrTerminate() {
    try {
        return ReadLauncherConfig();
    } catch (const std::exception& error) {
        // The record is read first thing at start-up, before the logger runs.
        StartLogger();
        // The decoded prefix and the raw reason are joined on one line.
        TLogger::AddLog(DecodeProtectedText(protected_text::kConfigReadFailed) + error.what(),
                        llMessage);
        StopLogger();
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace torvane
