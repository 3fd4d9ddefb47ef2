/*
 * Connects TuSerialObject's file methods to the XML conversion through its stream methods, which
 * read or write the whole XML text at once.
 */
#include "launcher/ui/SerialObject.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "launcher/ui/ObjectXml.h"

namespace torvane {

void TuSerialObject::LoadFromXMLFile(const std::filesystem::path& xmlFile) {
    // The file just written is then read back, so a missing file leaves the object as it was.
    if (!std::filesystem::exists(xmlFile)) SaveToXMLFile(xmlFile);
    std::ifstream in(xmlFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + xmlFile.string() + " for reading");
    LoadFromStream(&in);
}

void TuSerialObject::SaveToXMLFile(const std::filesystem::path& xmlFile) {
    std::ofstream out(xmlFile, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + xmlFile.string());
    SaveToStream(&out);
    // Flushing before the check makes a failed write show up here rather than when the stream
    // closes.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + xmlFile.string());
}

void TuSerialObject::SaveToStream(std::ostream* stream) {
    if (stream == nullptr) return;
    *stream << ObjectToXml(*this);
}

void TuSerialObject::LoadFromStream(std::istream* stream) {
    if (stream == nullptr) return;
    std::string xml{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
    ObjectFromXml(*this, xml);
}

}  // namespace torvane
