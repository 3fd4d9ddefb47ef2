/*
 * Writes the protected-file list in three layers: the list is serialised to XML, zlib-compressed,
 * then enciphered with the launcher's stream cipher, keyed by a password decoded from the
 * protected texts. SaveToFile builds the whole content through SaveToStream in memory before it
 * opens the file, so an exception while encoding leaves any existing file untouched.
 */
#include "launcher/serverlist/SecurityFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/ui/ObjectXml.h"
#include "launcher/ui/Zlib.h"

namespace torvane {

std::vector<std::uint8_t> CompressSecurityFilesXml(TSecurityFiles& files) {
    std::string xml = ObjectToXml(files);
    // Only the XML's characters are compressed, without a terminator.
    return ZlibCompress({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
}

void TSecurityFiles::SaveToStream(std::ostream& stream) {
    std::vector<std::uint8_t> cipher =
        EncryptStreamWith(CompressSecurityFilesXml(*this),
                          DecodeProtectedText(protected_text::kSecurityFilePassword));
    stream.write(reinterpret_cast<const char*>(cipher.data()),
                 static_cast<std::streamsize>(cipher.size()));
}

void TSecurityFiles::SaveToFile(const std::filesystem::path& fileName) {
    std::ostringstream content;
    SaveToStream(content);
    const std::string bytes = content.str();
    // Truncation happens only here, after the content is complete.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes write errors still held in the buffer show in the state that the next
    // line checks.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + fileName.string());
}

}  // namespace torvane
