/*
 * Gives the image-library tests a throwaway folder, whole-file byte reads and writes, and a reader
 * that collects what a library holds. ReadLibraryContent binds the built-in image keys, takes
 * every stored record through the record reader and, for DATA and PAK only, opens the launcher's
 * own library class to gather decoded pixels and offsets. ReadDecoded registers the password in
 * the manager's shared password list before Initialize runs. WriteOneImageLibrary passes one
 * sample to the library writer and returns the path it was given.
 */
#include "tests/imagelib/ImageLibTestSupport.h"

#include <iterator>
#include <memory>
#include <random>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "tools/miniver/LibraryRecords.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane::test {

TTempDir::TTempDir() {
    std::random_device random;
    // The name joins two random_device draws, so concurrent test runs are unlikely to share a
    // folder.
    m_Path = std::filesystem::temp_directory_path() /
             ("torvane-imagelib-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(m_Path);
}

TTempDir::~TTempDir() {
    // The error_code overload keeps a failed delete from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

TBytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads to end of stream; a file that cannot be opened gives an empty vector.
    return TBytes{std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& file, const TBytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

void ReadDecoded(const std::filesystem::path& file, TWZLDATAFormat format,
                 const std::string& password, TLibraryContent& content) {
    std::unique_ptr<TWMImages> library;
    // Callers pass only DATA or PAK here, so every format other than DATA opens as PAK.
    if (format == wDATA)
        library = std::make_unique<TWMPackageImages>(nullptr);
    else
        library = std::make_unique<TPakImages>(nullptr);
    library->SetFileName(file.string());
    // The entry is keyed by the upper-cased file name and is set before Initialize, which runs
    // next.
    TWMImageLibManager::Instance().FPassWordList[UpperCaseAscii(library->FileName())] = password;
    library->Initialize();
    for (int i = 0; i < library->ImageCount(); ++i) {
        const TDXImage* image = library->GetCachedImage(i);
        const bool drawn = image != nullptr && image->Surface != nullptr;
        // Images that are missing or have no surface still get an empty pixel entry and a (0, 0)
        // offset, so Pixels, Offsets and Records stay aligned by image index.
        content.Pixels.push_back(drawn ? image->Surface->Pixels : std::vector<std::uint32_t>{});
        content.Offsets.emplace_back(image ? image->nPx : 0, image ? image->nPy : 0);
    }
}

}  // namespace

TLibraryContent ReadLibraryContent(const std::filesystem::path& file, TWZLDATAFormat format,
                                   const std::string& password) {
    mklib::BindBuiltInImageKeys();
    TLibraryContent content;
    miniver::TLibraryRecords records(file, format, password);
    for (int i = 0; i < records.ImageCount(); ++i) content.Records.push_back(records.Record(i));
    // WZL records are kept only as stored bytes and are not decoded.
    if (format != wWZL) ReadDecoded(file, format, password, content);
    return content;
}

std::filesystem::path WriteOneImageLibrary(const std::filesystem::path& file,
                                           const mklib::TSampleImage& image, TWZLDATAFormat format,
                                           const std::string& password) {
    mklib::WriteLibrary(file, {image}, format, password);
    return file;
}

}  // namespace torvane::test
