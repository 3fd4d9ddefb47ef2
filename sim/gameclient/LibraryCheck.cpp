/*
 * Decides for each requested image whether the game folder's copy of a library is missing, correct
 * or wrong, judged against the reference folder's copy. DATA and PAK libraries are opened with the
 * image library readers, and their images are compared by offsets, width and pixels. WZL libraries
 * are read directly: their .wzx index is loaded, and each record's header and data bytes are
 * compared. The reference library is opened once in the constructor. The game library is opened
 * only by Reload, and Check is then called for each image.
 */
#include "sim/gameclient/LibraryCheck.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/WMPackageImages.h"

namespace torvane::sim {

namespace {

// Only DATA and PAK get a reader; any other format, WZL included, gives null. The file name is set
// before Initialize is called.
std::unique_ptr<TWMImages> OpenLibrary(const std::filesystem::path& file, TWZLDATAFormat format) {
    std::unique_ptr<TWMImages> library;
    if (format == wDATA) library = std::make_unique<TWMPackageImages>(nullptr);
    if (format == wPak) library = std::make_unique<TPakImages>(nullptr);
    if (!library) return nullptr;
    library->SetFileName(file.string());
    library->Initialize();
    return library;
}

// Two null images count as the same, and one null does not. Otherwise the draw offsets, the
// surface width and the pixel data must all match.
bool SameImage(const TDXImage* a, const TDXImage* b) {
    if (!a || !b) return a == b;
    if (a->nPx != b->nPx || a->nPy != b->nPy) return false;
    if (!a->Surface || !b->Surface) return a->Surface == b->Surface;
    return a->Surface->Width == b->Surface->Width && a->Surface->Pixels == b->Surface->Pixels;
}

// The extension is upper-cased first, so ".wzl" and ".WZL" both count as WZL. An unknown extension
// gives wNone, which OpenLibrary does not open.
TWZLDATAFormat FormatOf(const std::filesystem::path& file) {
    const std::string extension = UpperCaseAscii(file.extension().string());
    if (extension == ".WZL") return wWZL;
    if (extension == ".DATA") return wDATA;
    if (extension == ".PAK") return wPak;
    return wNone;
}

}  // namespace

void TLibraryCheck::TWzlFile::Open(const std::filesystem::path& wzl) {
    std::filesystem::path wzx = wzl;
    wzx.replace_extension(".wzx");
    std::ifstream indexFile(wzx, std::ios::binary);
    TWZXIndexHeader head{};
    // Cleared first, so reopening after the index has vanished leaves no entries and every image
    // reads as missing.
    Index.clear();
    std::error_code unknown;
    const std::uintmax_t indexBytes = std::filesystem::file_size(wzx, unknown);
    if (indexFile.read(reinterpret_cast<char*>(&head), sizeof head) && head.IndexCount > 0) {
        // The count comes from the file: never more entries than the file holds.
        const std::uintmax_t room = unknown ? 0 : (indexBytes - sizeof head) / 4;
        // Every entry starts as kMissingImage, so entries a short read does not reach count as
        // missing.
        Index.resize(std::min<std::uintmax_t>(static_cast<std::uint32_t>(head.IndexCount), room),
                     kMissingImage);
        indexFile.read(reinterpret_cast<char*>(Index.data()),
                       static_cast<std::streamsize>(Index.size() * 4));
    }
    // A fresh stream on each open, so records are read from the file as it stands after a reload.
    Data = std::ifstream(wzl, std::ios::binary);
}

std::optional<std::string> TLibraryCheck::TWzlFile::Record(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Index.size() ||
        Index[index] == kMissingImage)
        return std::nullopt;
    if (Index[index] == kEmptyImage) return std::string();
    TWZLImageInfo head{};
    // Earlier reads may have left eof or fail set; clearing the flags lets the seeks below work.
    Data.clear();
    Data.seekg(Index[index]);
    // The returned error texts are compared like record bytes by Check.
    if (!Data.read(reinterpret_cast<char*>(&head), sizeof head) || head.DataSize < 0)
        return "unreadable";
    const std::streamoff here = Data.tellg();
    Data.seekg(0, std::ios::end);
    // The size is checked against the bytes that remain before the buffer is allocated, so a huge
    // DataSize allocates nothing.
    if (Data.tellg() - here < head.DataSize) return "cut short";  // a size beyond the file
    Data.seekg(here);
    // The header is placed in front of the data, so two records match only when both header and
    // data match.
    std::string record(sizeof head + static_cast<std::size_t>(head.DataSize), '\0');
    std::memcpy(record.data(), &head, sizeof head);
    if (!Data.read(record.data() + sizeof head, head.DataSize)) return "cut short";
    return record;
}

TLibraryCheck::TLibraryCheck(std::filesystem::path gameFile, std::filesystem::path referenceFile)
    : gameFile_(std::move(gameFile)),
      referenceFile_(std::move(referenceFile)),
      format_(FormatOf(gameFile_)) {
    // Only the reference library is opened here. Until the first Reload, Check reports every image
    // as Missing.
    if (format_ == wWZL)
        referenceWzl_.Open(referenceFile_);
    else
        reference_ = OpenLibrary(referenceFile_, format_);
}

TLibraryCheck::~TLibraryCheck() = default;

void TLibraryCheck::Reload() {
    // The old reader is dropped first. If the file no longer exists, game_ stays null and Check
    // reports Missing.
    game_.reset();
    if (format_ == wWZL)
        gameWzl_.Open(gameFile_);
    else if (std::filesystem::exists(gameFile_))
        game_ = OpenLibrary(gameFile_, format_);
}

TImageState TLibraryCheck::Check(std::int32_t index) {
    if (format_ == wWZL) {
        const auto got = gameWzl_.Record(index);
        if (!got) return TImageState::Missing;
        // When the reference lacks the image, nullopt never equals a present record, so the image
        // counts as Wrong.
        return got == referenceWzl_.Record(index) ? TImageState::Correct : TImageState::Wrong;
    }
    if (!game_ || !reference_) return TImageState::Missing;
    // An image absent from the game index is Missing rather than Wrong, so the caller keeps
    // waiting for it.
    if (game_->GetIndex(index) == kMissingImage) return TImageState::Missing;
    return SameImage(game_->GetCachedImage(index), reference_->GetCachedImage(index))
               ? TImageState::Correct
               : TImageState::Wrong;
}

}  // namespace torvane::sim
