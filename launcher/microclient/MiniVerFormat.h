// Public, header-only: constants of the version package "MiniVer.dat" and of ".z" files,
// shared by the package reader and the operator's package builder.
//
// Package: one zlib stream holding three sections (little-endian signed 32-bit integers):
//   libraries:  N, then N x { data length D, name length K, K name bytes (UTF-8), D bytes block }
//   files:      M, then M x { MD5 length H, name length K, K name bytes (UTF-8), H MD5 bytes }
//   password:   unsigned 16-bit P, then P bytes: lowercase hex MD5 of the UTF-8 password
// Part-info block: kind signature, 32-byte MD5 text, image count, part count, the DATA header
// (68) or PAK head (269) when that kind, then one last image number per part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kMiniVerFileName = "MiniVer.dat";

inline constexpr std::uint32_t kPartInfoWzl = 0xFFCCBBEE;
inline constexpr std::uint32_t kPartInfoData = 0xFFBBCCDD;
inline constexpr std::uint32_t kPartInfoPak = 0xFFDDBBCC;

inline constexpr std::size_t kPartInfoMD5Size = 32;

// A file offered for download is stored as name + ".z": a 36-byte head, then one zlib
// stream of the file. Head: magic "TVZ1", original size (u64), packed size (u64), raw MD5
// of the original (16 bytes). Readers skip the head.
inline constexpr std::string_view kPackedFileSuffix = ".z";
inline constexpr std::size_t kPackedFileHeadSize = 36;
inline constexpr std::string_view kPackedFileMagic = "TVZ1";

}  // namespace torvane
