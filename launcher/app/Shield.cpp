#include "launcher/app/Shield.h"

#include <dlfcn.h>

#include <cstdint>
#include <thread>

#include "launcher/app/ModuleRelease.h"
#include "launcher/log/Log.h"
#include "platform/CodePage.h"

namespace torvane {

void TShield::Prepare() {
    ProbeOrReleaseModule(kShieldLibraryName, kShieldResourceName, folder_);
}

bool TShield::Start(const std::string& shieldInfo, std::function<void(int)> done) {
    if (handle_ == nullptr) {
        std::filesystem::path file = folder_ / kShieldLibraryName;
        if (!std::filesystem::exists(file)) return false;
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) return false;
    }
    using StartProc = std::int32_t (*)(const char*);
    auto start = reinterpret_cast<StartProc>(dlsym(handle_, "morvexStart"));
    if (start == nullptr) return false;
    std::string ansi;
    try {
        ansi = platform::Utf8ToAnsi(shieldInfo);
    } catch (const platform::ConversionError&) {
        return false;
    }
    // The thread owns copies of what it uses and is never joined: the library is never
    // stopped and lives until the process ends, as its own threads do.
    std::thread([start, ansi = std::move(ansi), done = std::move(done)] {
        try {
            const int result = start(ansi.c_str());
            if (done) done(result);
        } catch (const std::exception& error) {
            TLogger::AddLog(std::string("forwarding library start: ") + error.what(), llError);
        }
    }).detach();
    return true;
}

}  // namespace torvane
