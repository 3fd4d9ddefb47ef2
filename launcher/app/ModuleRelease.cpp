#include "launcher/app/ModuleRelease.h"

#include <dlfcn.h>

#include <fstream>

#include "platform/Resources.h"

namespace torvane {

bool WriteResourceToFile(std::string_view resourceName, const std::filesystem::path& file) {
    auto bytes = platform::FindResource(resourceName);
    if (!bytes) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    out.flush();
    return static_cast<bool>(out);
}

bool ProbeOrReleaseModule(std::string_view fileName, std::string_view resourceName,
                          const std::filesystem::path& folder) {
    void* probe = dlopen(std::string(fileName).c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (probe != nullptr) {
        dlclose(probe);
        return true;
    }
    WriteResourceToFile(resourceName, folder / fileName);
    return false;
}

}  // namespace torvane
