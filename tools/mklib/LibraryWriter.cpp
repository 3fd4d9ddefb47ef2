/*
 * Builds WZL, DATA and PAK library files from sample images. Each writer puts a format head into a
 * byte buffer, appends one record per non-empty image through AppendRecords, which returns each
 * record's offset, and then stores those offsets as the index: a separate .wzx for WZL, after the
 * records for DATA, in slots after the head for PAK. For PAK the head, each record head and the
 * index pass through the Encrypt functions with the password.
 */
#include "tools/mklib/LibraryWriter.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "launcher/imagelib/keylib/ImageKeyExports.h"

namespace torvane::mklib {
namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Compress(const TBytes& raw) {
    return Deflate(raw, Z_BEST_SPEED);
}

// Copies the object's in-memory bytes as they lie, so the written layout and byte order are those
// of the struct on this machine.
template <typename T>
void Append(TBytes& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void Append(TBytes& out, const TBytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The stream state is checked after the write, so both a file that cannot be opened and a failed
// write throw.
void Save(const std::filesystem::path& file, const TBytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Cannot write " + file.string());
}

// Appends the records of `images` to `out` (which already holds the head), one entry each.
template <typename MakeRecord>
std::vector<std::int32_t> AppendRecords(TBytes& out, const std::vector<TSampleImage>& images,
                                        MakeRecord makeRecord) {
    // Each entry is the offset in out where the image's record starts, which is why out must
    // already hold everything before the first record; an empty image gets kEmptyImage and adds no
    // bytes.
    std::vector<std::int32_t> entries;
    for (const auto& image : images) {
        if (image.Form == TSampleForm::Empty) {
            entries.push_back(kEmptyImage);
            continue;
        }
        entries.push_back(static_cast<std::int32_t>(out.size()));
        Append(out, makeRecord(image));
    }
    return entries;
}

TBytes WzlRecord(const TSampleImage& image) {
    const TBytes data = Compress(image.Data);
    TWZLImageInfo head{};
    head.BitCount = static_cast<std::uint8_t>(image.BitCount());
    // Data is always deflated here, so DataSize is the packed length.
    head.Compressed = 1;
    head.Width = image.Width;
    head.Height = image.Height;
    head.Px = image.Px;
    head.Py = image.Py;
    head.DataSize = static_cast<std::int32_t>(data.size());
    TBytes record;
    Append(record, head);
    Append(record, data);
    return record;
}

void WriteWzl(const std::filesystem::path& file, const std::vector<TSampleImage>& images) {
    TWZLImageHeader head{};
    SetShortString(head.Title, sizeof(head.Title), "Torvane sample library");
    head.IndexCount = static_cast<std::int32_t>(images.size());
    TBytes data;
    Append(data, head);
    // The .wzx holds its own head followed by one int32 offset per image, with the same count as
    // the .wzl head.
    const auto entries = AppendRecords(data, images, WzlRecord);
    TWZXIndexHeader indexHead{};
    indexHead.IndexCount = head.IndexCount;
    TBytes index;
    Append(index, indexHead);
    for (auto entry : entries) Append(index, entry);
    Save(file, data);
    Save(std::filesystem::path(file).replace_extension(".wzx"), index);
}

TBytes DataRecord(const TSampleImage& image) {
    const bool png = image.Form == TSampleForm::Png;
    // PNG streams are stored as they are and marked kDataKindPng; every other form is deflated and
    // marked kDataKindRawRows.
    const TBytes data = png ? image.Data : Compress(image.Data);
    TDataImageInfo head{};
    head.Width = image.Width;
    head.Height = image.Height;
    head.BitCount = static_cast<std::uint8_t>(image.BitCount());
    head.Px = image.Px;
    head.Py = image.Py;
    head.DataSize = static_cast<std::int32_t>(data.size());
    head.Kind = png ? kDataKindPng : kDataKindRawRows;
    TBytes record;
    Append(record, head);
    Append(record, data);
    return record;
}

void WriteData(const std::filesystem::path& file, const std::vector<TSampleImage>& images,
               const std::string& password) {
    TPackDataHeader head{};
    SetShortString(head.Title, sizeof(head.Title), kDataLibraryTitle);
    head.ImageCount = static_cast<std::int32_t>(images.size());
    // With an empty password, XVersion and the password field stay zero from the value-initialised
    // head.
    if (!password.empty()) {
        head.XVersion = 1;
        SetShortString(head.PassWord, sizeof(head.PassWord), password);
    }
    TBytes out;
    Append(out, head);
    const auto entries = AppendRecords(out, images, DataRecord);
    // The index follows the records, so its offset is known only now: the head is appended first
    // as a placeholder, then overwritten in place. Example: if the records end at byte 900,
    // IndexOffSet is 900 and the index entries follow from there.
    head.IndexOffSet = static_cast<std::int32_t>(out.size());
    std::memcpy(out.data(), &head, sizeof(head));
    for (auto entry : entries) Append(out, entry);
    Save(file, out);
}

std::uint8_t PakPixelType(const TSampleImage& image) {
    switch (image.Form) {
        case TSampleForm::Bits8:
            return 3;
        case TSampleForm::Bits16:
            return 5;
        case TSampleForm::Bits24:
        case TSampleForm::Bits24Alpha:
            return 6;
        case TSampleForm::Bits32:
            return 7;
        default:
            return 2;  // a type readers do not decode
    }
}

TBytes PakRecord(const TSampleImage& image, const std::string& password) {
    TPakImageInfo head{};
    head.PixelType = PakPixelType(image);
    head.AlphaFlag = image.HasAlphaPlane() ? 1 : 0;
    head.Width = image.Width;
    head.Height = image.Height;
    head.Px = image.Px;
    head.Py = image.Py;
    // 16-bit images are stored raw, every other form packed, so both layouts occur.
    const bool raw = image.Form == TSampleForm::Bits16;
    const TBytes data = raw ? image.Data : Compress(image.Data);
    head.PackedSize = raw ? 0 : static_cast<std::int32_t>(data.size());
    // The head is enciphered only after every field, PackedSize included, is set, and before its
    // bytes are appended.
    EncryptImageInfo(reinterpret_cast<std::uint8_t*>(&head), password.c_str());
    TBytes record;
    Append(record, head);
    Append(record, data);
    return record;
}

void WritePak(const std::filesystem::path& file, const std::vector<TSampleImage>& images,
              const std::string& password) {
    PAK_INFO info{};
    std::memcpy(info.tag.Title, "Torvane PAK", 11);
    info.FileHead.ImageCount = static_cast<std::int32_t>(images.size());
    EncryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), password.c_str());
    TBytes out;
    Append(out, info);
    // Four index bytes per image are reserved before the records, so the record offsets already
    // count them; the slots are filled once the offsets are known and enciphered.
    out.resize(out.size() + 4 * images.size());
    auto entries = AppendRecords(
        out, images, [&](const TSampleImage& image) { return PakRecord(image, password); });
    EncryptIndexInfo(entries.data(), static_cast<std::int32_t>(entries.size()), password.c_str());
    std::memcpy(out.data() + kPakIndexOffset, entries.data(), 4 * entries.size());
    Save(file, out);
}

}  // namespace

void WriteLibrary(const std::filesystem::path& file, const std::vector<TSampleImage>& images,
                  TWZLDATAFormat format, const std::string& password) {
    // A bare file name has an empty parent and needs no folders created.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path());
    switch (format) {
        case wWZL:
            return WriteWzl(file, images);
        case wDATA:
            return WriteData(file, images, password);
        case wPak:
            return WritePak(file, images, password);
        default:
            throw std::runtime_error("Unknown library kind for " + file.string());
    }
}

TBytes Deflate(const TBytes& raw, int level) {
    // compressBound gives the largest size compress2 can produce; compress2 replaces size with the
    // real length, and the buffer is cut to it.
    uLongf size = compressBound(raw.size());
    TBytes packed(size);
    if (compress2(packed.data(), &size, raw.data(), raw.size(), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    packed.resize(size);
    return packed;
}

// Only the image count is set: the DATA head has no title and no password, and the PAK head is
// enciphered with the given password. Any other format gets an empty string.
std::string NewLibraryHead(TWZLDATAFormat format, std::int32_t count, const std::string& password) {
    if (format == wDATA) {
        TPackDataHeader head{};
        head.ImageCount = count;
        return {reinterpret_cast<const char*>(&head), sizeof(head)};
    }
    if (format != wPak) return {};
    PAK_INFO info{};
    info.FileHead.ImageCount = count;
    EncryptPakInfo(reinterpret_cast<std::uint8_t*>(&info), password.c_str());
    return {reinterpret_cast<const char*>(&info), sizeof(info)};
}

// Replaces whatever the four slots held with the global cipher functions linked into this program.
void BindBuiltInImageKeys() {
    auto& procs = ImageKeyProcs();
    procs.DecryptPakInfo = &::DecryptPakInfo;
    procs.DecryptImageInfo = &::DecryptImageInfo;
    procs.DecryptIndexInfo = &::DecryptIndexInfo;
    procs.EncryptIndexInfo = &::EncryptIndexInfo;
}

TWZLDATAFormat FormatOfFileName(const std::filesystem::path& file) {
    // The extension is compared after UpperCaseAscii against upper-case forms; any other
    // extension, or none, gives wNone.
    const std::string extension = UpperCaseAscii(file.extension().string());
    if (extension == ".WZL") return wWZL;
    if (extension == ".DATA") return wDATA;
    if (extension == ".PAK") return wPak;
    return wNone;
}

}  // namespace torvane::mklib
