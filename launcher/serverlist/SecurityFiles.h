// Public. The list of protected game-client files, written for the client as
// enciphered, zlib-compressed XML.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "launcher/serverlist/ServerItems.h"

namespace torvane {

class TSecurityFiles : public TuTypedCollection<TSecurityFile> {
public:
    using TuTypedCollection::TuTypedCollection;
    std::string_view ClassName() const override { return "TSecurityFiles"; }

    // XML, then zlib, then the launcher's stream cipher with the protected-file password.
    void SaveToStream(std::ostream& stream);
    // Builds the whole content in memory, then creates or replaces the file.
    // Throws std::runtime_error naming the file when it cannot be written.
    void SaveToFile(const std::filesystem::path& fileName);
};

// The first two layers of the file, before the cipher: the list's XML compressed with zlib
// at the default level.
std::vector<std::uint8_t> CompressSecurityFilesXml(TSecurityFiles& files);

}  // namespace torvane
