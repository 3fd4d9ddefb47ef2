/*
 * Serializes the pieces of a version package into byte vectors. Put copies each value's bytes in
 * host order, and Length holds every count to a signed 32-bit range. BuildPackage wraps one
 * BuildPartInfoBlock per library, then the file list and the password's lower-case MD5 text, and
 * deflates the whole at best compression. BuildPartStream and BuildPackedFile frame record data
 * and whole files. CutIntoParts gives the last image index of each part, and SaveFile writes any
 * result out.
 */
#include "tools/miniver/MiniVerBuilder.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "common/MD5.h"
#include "launcher/microclient/MiniVerFormat.h"
#include "tools/mklib/LibraryWriter.h"

namespace torvane::miniver {
namespace {

using TBytes = std::vector<std::uint8_t>;

template <typename T>
void Put(TBytes& out, const T& value) {
    // Copies the value's object bytes as they sit in memory, so the output is in host byte order
    // and T must be a plain value type.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutBytes(TBytes& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void PutBytes(TBytes& out, const TBytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::int32_t Length(std::size_t size) {
    // Anything above 0x7FFFFFFF, the largest int32, would turn negative once cast, so it is
    // refused.
    if (size > 0x7FFFFFFF) throw std::runtime_error("entry too large for the version package");
    return static_cast<std::int32_t>(size);
}

TBytes Deflate(const TBytes& raw) {
    return mklib::Deflate(raw, Z_BEST_COMPRESSION);
}

std::uint32_t SignatureOf(TWZLDATAFormat format) {
    switch (format) {
        case wWZL:
            return kPartInfoWzl;
        case wDATA:
            return kPartInfoData;
        case wPak:
            return kPartInfoPak;
        // Formats other than the three library kinds cannot be given a signature.
        default:
            throw std::runtime_error("unknown library kind");
    }
}

}  // namespace

TBytes BuildPartInfoBlock(const TLibraryEntry& library) {
    // The MD5 text must have exactly kPartInfoMD5Size characters, since the block carries no
    // length for it.
    if (library.MD5.size() != kPartInfoMD5Size)
        throw std::runtime_error("MD5 text must have 32 digits");
    TBytes block;
    Put(block, SignatureOf(library.Format));
    PutBytes(block, library.MD5);
    Put(block, library.ImageCount);
    Put(block, Length(library.PartEnds.size()));
    PutBytes(block, library.Head);
    // Part ends come last, one int32 each, after the library's stored head; their count was
    // written before the head.
    for (auto end : library.PartEnds) Put(block, end);
    return block;
}

TBytes BuildPackage(const std::vector<TLibraryEntry>& libraries,
                    const std::vector<TFileEntry>& files, const std::string& password) {
    TBytes raw;
    Put(raw, Length(libraries.size()));
    for (const auto& library : libraries) {
        const TBytes block = BuildPartInfoBlock(library);
        // Each library is written as block size, name size, name bytes, then the block.
        Put(raw, Length(block.size()));
        Put(raw, Length(library.Name.size()));
        PutBytes(raw, library.Name);
        PutBytes(raw, block);
    }
    Put(raw, Length(files.size()));
    for (const auto& file : files) {
        // For files the two sizes come first, then the name and then the MD5 text, unlike the
        // library layout.
        Put(raw, Length(file.MD5.size()));
        Put(raw, Length(file.Name.size()));
        PutBytes(raw, file.Name);
        PutBytes(raw, file.MD5);
    }
    // The password is stored only as its MD5 text in lower case, with a 16-bit length prefix. An
    // empty password is digested like any other.
    const std::string digest = LowerCaseAscii(
        MD5Text({reinterpret_cast<const std::uint8_t*>(password.data()), password.size()}));
    Put(raw, static_cast<std::uint16_t>(digest.size()));
    PutBytes(raw, digest);
    return Deflate(raw);
}

TBytes BuildPartStream(const std::vector<TBytes>& records) {
    TBytes out;
    Put(out, kPartSignature);
    for (const auto& record : records) {
        // Each record gets a 32-bit length prefix, so an empty record takes four bytes and no
        // data.
        Put(out, Length(record.size()));
        PutBytes(out, record);
    }
    return out;
}

TBytes BuildPackedFile(const TBytes& content) {
    const TBytes packed = Deflate(content);
    TBytes out;
    PutBytes(out, kPackedFileMagic);
    // After the magic come the raw size and the deflated size as 64-bit values, then the 16-byte
    // MD5 of the raw content, then the deflated bytes.
    Put(out, static_cast<std::uint64_t>(content.size()));
    Put(out, static_cast<std::uint64_t>(packed.size()));
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_md5(), nullptr);
    out.insert(out.end(), digest, digest + 16);
    PutBytes(out, packed);
    return out;
}

std::vector<std::int32_t> CutIntoParts(std::int32_t imageCount, std::int32_t imagesPerPart) {
    if (imagesPerPart < 1) throw std::runtime_error("images per part must be at least 1");
    std::vector<std::int32_t> ends;
    // Start runs in 64 bits so adding imagesPerPart cannot overflow. Example: 10 images at 4 per
    // part give ends {3, 7, 9}; zero images give no parts.
    for (std::int64_t start = 0; start < imageCount; start += imagesPerPart) {
        ends.push_back(static_cast<std::int32_t>(
            std::min<std::int64_t>(start + imagesPerPart, imageCount) - 1));
    }
    return ends;
}

void SaveFile(const std::filesystem::path& file, const TBytes& bytes) {
    // A bare file name has no parent folder to create.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so a failed open or a failed write throws the
    // same error.
    if (!out) throw std::runtime_error("Cannot write " + file.string());
}

}  // namespace torvane::miniver
