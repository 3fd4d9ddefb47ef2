// Test helpers: temporary folders, whole-file bytes and in-place patches, and readers that
// give every record and decoded image of a library for comparisons.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "launcher/imagelib/WilRecords.h"
#include "tools/mklib/SampleImages.h"

namespace torvane::test {

using TBytes = std::vector<std::uint8_t>;

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

TBytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const TBytes& bytes);

template <typename T>
void PatchFile(const std::filesystem::path& file, std::int64_t offset, const T& value) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(offset);
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

// What a library holds, as read through the launcher's readers: every record as stored and
// every decoded image (DATA and PAK only; WZL records are not decoded).
struct TLibraryContent {
    std::vector<TBytes> Records;
    std::vector<std::vector<std::uint32_t>> Pixels;
    std::vector<std::pair<int, int>> Offsets;
};

TLibraryContent ReadLibraryContent(const std::filesystem::path& file, TWZLDATAFormat format,
                                   const std::string& password);

// A library object of class T on `file`, initialized.
template <typename T>
std::unique_ptr<T> OpenLibrary(const std::filesystem::path& file) {
    auto library = std::make_unique<T>(nullptr);
    library->SetFileName(file.string());
    library->Initialize();
    return library;
}

// A library of one image, written with the library writer.
std::filesystem::path WriteOneImageLibrary(const std::filesystem::path& file,
                                           const mklib::TSampleImage& image, TWZLDATAFormat format,
                                           const std::string& password = {});

}  // namespace torvane::test
