/*
 * Reads the version package into memory. Parse inflates the whole zlib stream, then reads the
 * libraries, the files and the password digest in that order through one TByteReader, and checks
 * that every name is relative and that no library shares its stored name with a file.
 * LoadPackageFromBytes keeps the parsed tables only when password checking is off or the lowercase
 * MD5 text of the password equals the stored digest. Libraries are keyed by GameNameKey of the
 * name without its extension, and files by GameNameKey of the full name; the lookups build the
 * same keys, after stripping FRoot for files and sounds.
 */
#include "launcher/microclient/MiniVerPackage.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "common/GameFolderNames.h"
#include "common/MD5.h"

namespace torvane {
namespace {

// Far above any real package; bounds what a hostile stream can make us allocate.
constexpr std::size_t kMaxInflatedPackage = std::size_t{256} << 20;

// Inflates a whole zlib stream; throws TMiniVerError when it is corrupt or ends early.
std::vector<std::uint8_t> InflateAll(std::span<const std::uint8_t> packed) {
    // Starts at four times the packed size, or at least 4096 bytes: 10,000 packed bytes give a
    // 40,000-byte buffer. The buffer then doubles as needed but never grows past
    // kMaxInflatedPackage.
    std::vector<std::uint8_t> out(std::max<std::size_t>(packed.size() * 4, 4096));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw TMiniVerError("Version package: zlib init failed");
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        // total_out counts every byte inflated so far, so the buffer is full exactly when it
        // equals the size. The buffer must grow before the next round can be given any output
        // room.
        if (z.total_out == out.size()) {
            if (out.size() >= kMaxInflatedPackage) {
                inflateEnd(&z);
                throw TMiniVerError("Version package inflates beyond 256 MiB");
            }
            out.resize(std::min(out.size() * 2, kMaxInflatedPackage));
        }
        // next_out is recomputed each round because a resize may have moved the buffer.
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
        // No input is left while zlib still wants more, so the stream is truncated; the
        // Z_STREAM_END check below then throws.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    const auto total = z.total_out;
    inflateEnd(&z);
    // Any other end, such as Z_DATA_ERROR for corrupt bytes or a truncated stream, ends the loop
    // without Z_STREAM_END and is reported here.
    if (rc != Z_STREAM_END) throw TMiniVerError("Version package is not a complete zlib stream");
    // Shrinks the buffer from its grown size to the exact inflated length.
    out.resize(total);
    return out;
}

// Rejects a name before it is stored anywhere, so an unsafe path aborts the whole parse.
std::string CheckedName(TByteReader& reader, std::size_t length) {
    std::string name = reader.ReadText(length, "name");
    if (!IsSafeRelativeName(name)) {
        throw TMiniVerError("Version package: name is not a relative path: " + name);
    }
    return name;
}

// Collects the parse results apart from the package, so the package is touched only after Parse
// has succeeded.
struct TLoaded {
    std::unordered_map<std::string, std::unique_ptr<TImageFilePartInfo>> parts;
    std::unordered_map<std::string, std::string> files;
    // Keeps the names exactly as written, because CheckLibraryNames compares them with the library
    // names as written rather than by key.
    std::unordered_set<std::string> fileNames;  // as stored
    std::string passwordMD5;
};

void ReadLibraries(TByteReader& reader, TLoaded& loaded) {
    const std::size_t count = reader.ReadLength("library count");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t dataLength = reader.ReadLength("block length");
        const std::size_t nameLength = reader.ReadLength("name length");
        std::string name = CheckedName(reader, nameLength);
        auto table = std::make_unique<TImageFilePartInfo>();
        // Take limits the block to exactly dataLength bytes, so a short or odd block cannot read
        // into the next entry. A block with an unknown kind signature still gives a stored, empty
        // table.
        table->LoadFromBytes(reader.Take(dataLength, "part-info block"));
        table->SetFileName(name);
        // Two libraries with the same key, such as one name with two extensions, leave only the
        // later table.
        loaded.parts[GameNameKey(ChangeFileExt(name, ""))] = std::move(table);
    }
}

void ReadFiles(TByteReader& reader, TLoaded& loaded) {
    const std::size_t count = reader.ReadLength("file count");
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t md5Length = reader.ReadLength("MD5 length");
        const std::size_t nameLength = reader.ReadLength("name length");
        std::string name = CheckedName(reader, nameLength);
        // A repeated file key overwrites the earlier digest, so FileCount counts distinct keys.
        loaded.files[GameNameKey(name)] = reader.ReadText(md5Length, "file MD5");
        loaded.fileNames.insert(std::move(name));
    }
}

// A library is no requestable file: it stays out of the file table, which answers file
// requests. Only a library listed as a file under the very same name is a fault.
void CheckLibraryNames(const TLoaded& loaded) {
    for (const auto& [key, table] : loaded.parts) {
        // The comparison is exact: a library "a.wzl" and a file "A.WZL" pass this check.
        if (loaded.fileNames.contains(table->FileName()))
            throw TMiniVerError("Version package names a file twice: " + table->FileName());
    }
}

TLoaded Parse(std::span<const std::uint8_t> packed) {
    const auto bytes = InflateAll(packed);
    TByteReader reader(bytes);
    TLoaded loaded;
    ReadLibraries(reader, loaded);
    ReadFiles(reader, loaded);
    // This length is 16-bit, unlike the 32-bit lengths of the sections before it.
    const auto digestLength = reader.Read<std::uint16_t>("password digest length");
    loaded.passwordMD5 = reader.ReadText(digestLength, "password digest");
    CheckLibraryNames(loaded);
    return loaded;
}

}  // namespace

void TMiniResFilePackage::Clear() {
    FFileMD5.clear();
    FImagePartHash.clear();
    FPassWordMD5.clear();
    FInited = false;
}

void TMiniResFilePackage::LoadPackageFromBytes(std::span<const std::uint8_t> packed,
                                               const std::string& Password) {
    // Clearing first means a throw from Parse or a rejected password leaves the package empty with
    // Inited false.
    Clear();
    TLoaded loaded = Parse(packed);
    // The MD5 of the password's bytes, as lowercase text, must equal the stored digest exactly. On
    // a mismatch the package silently stays unloaded.
    if (FCheckPassword &&
        LowerCaseAscii(MD5Text({reinterpret_cast<const std::uint8_t*>(Password.data()),
                                Password.size()})) != loaded.passwordMD5) {
        return;
    }
    FImagePartHash = std::move(loaded.parts);
    FFileMD5 = std::move(loaded.files);
    FPassWordMD5 = std::move(loaded.passwordMD5);
    FInited = true;
}

void TMiniResFilePackage::LoadPackageFromStream(std::istream& Stream, const std::string& Password) {
    // Reads the stream from its current position to its end.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(Stream), {}};
    LoadPackageFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                         Password);
}

void TMiniResFilePackage::LoadPackageFromFile(const std::string& FileName,
                                              const std::string& Password) {
    // A missing file is not an error, and the package keeps whatever it held before.
    if (!std::filesystem::exists(FileName)) return;
    std::ifstream file(FileName, std::ios::binary);
    if (!file) throw TMiniVerError("Cannot read version package: " + FileName);
    LoadPackageFromStream(file, Password);
}

bool TMiniResFilePackage::TryGetImagePartInfo(const std::string& FileName,
                                              TImageFilePartInfo*& PartInfo) const {
    // Builds the same key as ReadLibraries, so the extension asked for does not matter: "Hum.wil"
    // finds the table stored for "Hum.wzl".
    const auto found = FImagePartHash.find(GameNameKey(ChangeFileExt(FileName, "")));
    // The pointer does not own the table; it stays valid until the next load or Clear replaces the
    // map.
    PartInfo = found == FImagePartHash.end() ? nullptr : found->second.get();
    return PartInfo != nullptr;
}

std::string TMiniResFilePackage::WithoutRoot(const std::string& name) const {
    if (FRoot.empty()) return name;
    std::string out = name;
    // Removes every occurrence of FRoot, not only a leading one. The next search starts at the
    // position where the erase took place.
    for (auto at = out.find(FRoot); at != std::string::npos; at = out.find(FRoot, at)) {
        out.erase(at, FRoot.size());
    }
    return out;
}

bool TMiniResFilePackage::IncludeFile(const std::string& FileName) const {
    return FFileMD5.contains(GameNameKey(WithoutRoot(FileName)));
}

TSoundFormat TMiniResFilePackage::IncludeSoundFile(const std::string& SoudFileName) const {
    const std::string name = GameNameKey(WithoutRoot(SoudFileName));
    // Tries WAV, then MP3, then OGG, so when several are listed the first match wins.
    if (FFileMD5.contains(ChangeFileExt(name, ".WAV"))) return sfWav;
    if (FFileMD5.contains(ChangeFileExt(name, ".MP3"))) return sfMp3;
    if (FFileMD5.contains(ChangeFileExt(name, ".OGG"))) return sfOgg;
    return sfNone;
}

void TMiniResFilePackage::EachImage(
    const std::function<void(const std::string&, TImageFilePartInfo&)>& callback) const {
    // Iteration follows the unordered map, so the order is unspecified. The callback gets a
    // mutable table even though this method is const, because the map holds pointers.
    for (const auto& [key, table] : FImagePartHash) callback(table->FileName(), *table);
}

}  // namespace torvane
