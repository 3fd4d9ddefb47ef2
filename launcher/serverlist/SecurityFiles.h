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

};

// The first two layers of the file, before the cipher: the list's XML compressed with zlib
// at the default level.
std::vector<std::uint8_t> CompressSecurityFilesXml(TSecurityFiles& files);

}  // namespace torvane
