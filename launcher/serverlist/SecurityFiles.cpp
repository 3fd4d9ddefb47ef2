#include "launcher/serverlist/SecurityFiles.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

#include "launcher/ui/ObjectXml.h"

namespace torvane {

std::vector<std::uint8_t> CompressSecurityFilesXml(TSecurityFiles& files) {
    std::string xml = ObjectToXml(files);
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::vector<std::uint8_t> compressed(size);
    int result = compress2(compressed.data(), &size,
                           reinterpret_cast<const Bytef*>(xml.data()),
                           static_cast<uLong>(xml.size()), Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) throw std::runtime_error("zlib compression of the protected-file list failed");
    compressed.resize(size);
    return compressed;
}

}  // namespace torvane
