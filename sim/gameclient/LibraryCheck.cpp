#include "sim/gameclient/LibraryCheck.h"

#include <cstring>
#include <fstream>

#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "launcher/microclient/GameFileName.h"

namespace torvane::sim {

namespace {

std::unique_ptr<TWMImages> OpenLibrary(const std::filesystem::path& file, TWZLDATAFormat format) {
    std::unique_ptr<TWMImages> library;
    if (format == wDATA) library = std::make_unique<TWMPackageImages>(nullptr);
    if (format == wPak) library = std::make_unique<TPakImages>(nullptr);
    if (!library) return nullptr;
    library->SetFileName(file.string());
    library->Initialize();
    return library;
}

// The record of image `index` of a WZL library (16-byte head and its data), or nothing
// when the index holds no offset for it.
std::optional<std::string> WzlRecord(const std::filesystem::path& wzl, std::int32_t index) {
    std::filesystem::path wzx = wzl;
    wzx.replace_extension(".wzx");
    std::ifstream indexFile(wzx, std::ios::binary), dataFile(wzl, std::ios::binary);
    std::int32_t offset = -1;
    indexFile.seekg(sizeof(TWZXIndexHeader) + 4 * static_cast<std::int64_t>(index));
    if (!indexFile.read(reinterpret_cast<char*>(&offset), 4) || offset == -1) return std::nullopt;
    if (offset == 0) return std::string();
    TWZLImageInfo head{};
    dataFile.seekg(offset);
    if (!dataFile.read(reinterpret_cast<char*>(&head), sizeof head) || head.DataSize < 0)
        return std::string("unreadable");
    std::string record(sizeof head + static_cast<std::size_t>(head.DataSize), '\0');
    std::memcpy(record.data(), &head, sizeof head);
    if (!dataFile.read(record.data() + sizeof head, head.DataSize)) return std::string("cut short");
    return record;
}

bool SameImage(const TDXImage* a, const TDXImage* b) {
    if (!a || !b) return a == b;
    if (a->nPx != b->nPx || a->nPy != b->nPy) return false;
    if (!a->Surface || !b->Surface) return a->Surface == b->Surface;
    return a->Surface->Width == b->Surface->Width && a->Surface->Pixels == b->Surface->Pixels;
}

TWZLDATAFormat FormatOf(const std::filesystem::path& file) {
    const std::string extension = UpperAscii(file.extension().string());
    if (extension == ".WZL") return wWZL;
    if (extension == ".DATA") return wDATA;
    if (extension == ".PAK") return wPak;
    return wNone;
}

}  // namespace

TLibraryCheck::TLibraryCheck(std::filesystem::path gameFile, std::filesystem::path referenceFile)
    : gameFile_(std::move(gameFile)), referenceFile_(std::move(referenceFile)), format_(FormatOf(gameFile_)) {
    reference_ = OpenLibrary(referenceFile_, format_);
}

TLibraryCheck::~TLibraryCheck() = default;

void TLibraryCheck::Reload() {
    game_.reset();
    if (std::filesystem::exists(gameFile_)) game_ = OpenLibrary(gameFile_, format_);
}

TImageState TLibraryCheck::Check(std::int32_t index) {
    if (format_ == wWZL) {
        const auto got = WzlRecord(gameFile_, index);
        if (!got) return TImageState::Missing;
        return got == WzlRecord(referenceFile_, index) ? TImageState::Correct : TImageState::Wrong;
    }
    if (!game_ || !reference_) return TImageState::Missing;
    if (game_->GetIndex(index) == kMissingImage) return TImageState::Missing;
    return SameImage(game_->GetCachedImage(index), reference_->GetCachedImage(index)) ? TImageState::Correct
                                                                                     : TImageState::Wrong;
}

}  // namespace torvane::sim
