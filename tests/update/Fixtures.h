// Archives and pictures made by the update tests: ZIP through libarchive, stored RAR 4
// archives written byte by byte, and 24-bit bitmaps carrying a payload.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane::test {

struct Entry {
    Entry(std::string name, std::string data, std::string linkTarget = {})
        : Name(std::move(name)), Data(std::move(data)), LinkTarget(std::move(linkTarget)) {}
    std::string Name;
    std::string Data;
    std::string LinkTarget;  // a symbolic link to this target when not empty
};

inline std::string MakeZip(const std::vector<Entry>& entries) {
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_open_memory(zip, buffer.data(), buffer.size(), &used);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.Name.c_str());
        if (e.LinkTarget.empty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.Data.size()));
        } else {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.LinkTarget.c_str());
        }
        archive_entry_set_perm(entry, 0644);
        archive_write_header(zip, entry);
        if (e.LinkTarget.empty()) archive_write_data(zip, e.Data.data(), e.Data.size());
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
    return std::string(buffer.data(), used);
}

namespace detail {
inline void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline std::uint32_t Crc(const std::string& bytes) {
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}
// A RAR 4 block: its CRC (low 16 bits of the CRC-32 of the rest), then the rest.
inline std::string Block(const std::string& rest) {
    std::string block;
    Put16(block, Crc(rest) & 0xFFFF);
    return block + rest;
}
}  // namespace detail

// A RAR 4 archive of stored files (method "store"), names with '\' delimiters as written
// on Windows.
inline std::string MakeRar4(const std::vector<Entry>& entries) {
    using namespace detail;
    std::string rar = std::string("Rar!\x1A\x07\x00", 7);
    std::string main;
    main += '\x73';
    Put16(main, 0);
    Put16(main, 13);
    main += std::string(6, '\0');
    rar += Block(main);
    for (const Entry& e : entries) {
        std::string head;
        head += '\x74';
        Put16(head, 0x8000);
        Put16(head, static_cast<std::uint32_t>(32 + e.Name.size()));
        Put32(head, static_cast<std::uint32_t>(e.Data.size()));  // packed size
        Put32(head, static_cast<std::uint32_t>(e.Data.size()));  // unpacked size
        head += '\x02';                                          // written on Windows
        Put32(head, Crc(e.Data));
        Put32(head, (40u << 25) | (1u << 21) | (1u << 16));  // 2020-01-01 00:00
        head += '\x14';                                      // version 2.0 to unpack
        head += '\x30';                                      // stored
        Put16(head, static_cast<std::uint32_t>(e.Name.size()));
        Put32(head, 0x20);  // archive attribute
        head += e.Name;
        rar += Block(head) + e.Data;
    }
    std::string end;
    end += '\x7B';
    Put16(end, 0x4000);
    Put16(end, 7);
    return rar + Block(end);
}

// A 24-bit bitmap `width` pixels wide carrying `payload` by the album rule: the first row
// (top) starts with the length (4 bytes), two spare bytes, then the payload row by row.
// `storedLength` lies about the length when given.
inline std::string MakePayloadBitmap(const std::string& payload, int width,
                                     std::int64_t storedLength = -1, bool topDown = false) {
    using namespace detail;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::string pixels;
    Put32(pixels, static_cast<std::uint32_t>(storedLength < 0 ? payload.size() : storedLength));
    pixels += "\xAA\xBB";
    pixels += payload;
    const std::size_t rows = (pixels.size() + rowBytes - 1) / rowBytes;
    pixels.resize(rows * rowBytes, '\x5A');
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    std::string bmp = "BM";
    Put32(bmp, static_cast<std::uint32_t>(54 + stride * rows));
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, static_cast<std::uint32_t>(width));
    Put32(bmp, static_cast<std::uint32_t>(topDown ? -static_cast<std::int32_t>(rows) : rows));
    Put16(bmp, 1);
    Put16(bmp, 24);
    Put32(bmp, 0);
    Put32(bmp, static_cast<std::uint32_t>(stride * rows));
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 0);
    Put32(bmp, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t logical = topDown ? r : rows - 1 - r;
        bmp += pixels.substr(logical * rowBytes, rowBytes) + std::string(stride - rowBytes, '\0');
    }
    return bmp;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace torvane::test
