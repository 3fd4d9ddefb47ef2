// Public. A persistent object that writes itself to and reads itself from XML.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "launcher/ui/Persistent.h"

namespace torvane {

class TuSerialObject : public TuPersistent {
public:
    // Descendants set their defaults here; their constructors call it (a base constructor
    // cannot reach the descendant's override).
    virtual void LoadDefault() {}

    // A missing file is first written with the object's current state, then read back.
    // Throws std::runtime_error naming the file when it cannot be written, read or parsed.
    virtual void LoadFromXMLFile(const std::filesystem::path& xmlFile);
    // Creates or replaces the file.
    virtual void SaveToXMLFile(const std::filesystem::path& xmlFile);
    // A null stream does nothing.
    virtual void SaveToStream(std::ostream* stream);
    void LoadFromStream(std::istream* stream);
};

}  // namespace torvane
