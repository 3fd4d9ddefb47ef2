// Public: the micro-client version package "MiniVer.dat" in memory.
//
// A package is loaded on one thread and must be completely loaded before other threads read
// it; the lookups are const and may then run on any thread. The part tables' states are
// changed through TImageFilePartInfo (see there).
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "launcher/microclient/MiniVerBytes.h"
#include "launcher/microclient/MiniVerPartInfo.h"

namespace torvane {

enum TSoundFormat : std::uint8_t { sfNone = 0, sfWav = 1, sfMp3 = 2, sfOgg = 3 };

class TMiniResFilePackage {
public:
    // Loads a package (zlib stream). On success the package is loaded when the password
    // digest fits `Password`, else it is left empty and not loaded. A package that does not
    // inflate, ends early, holds lengths beyond its data, names a file twice or carries a name
    // that is not a plain relative path throws TMiniVerError and leaves the package empty
    // and not loaded.
    void LoadPackageFromStream(std::istream& Stream, const std::string& Password);
    void LoadPackageFromBytes(std::span<const std::uint8_t> packed, const std::string& Password);
    // Loads the file when it exists; otherwise changes nothing.
    void LoadPackageFromFile(const std::string& FileName, const std::string& Password);

    // Names are compared as GameNameKey does (letter case and delimiter kind do not matter).
    // Looks the table up under FileName without its extension.
    bool TryGetImagePartInfo(const std::string& FileName, TImageFilePartInfo*& PartInfo) const;
    // Whether the package lists FileName among its other files (libraries are not files).
    bool IncludeFile(const std::string& FileName) const;
    TSoundFormat IncludeSoundFile(const std::string& SoudFileName) const;
    void EachImage(
        const std::function<void(const std::string&, TImageFilePartInfo&)>& callback) const;

    bool Inited() const { return FInited; }
    void SetCheckPassword(bool value) { FCheckPassword = value; }
    std::size_t ImageLibraryCount() const { return FImagePartHash.size(); }
    std::size_t FileCount() const { return FFileMD5.size(); }

private:
    using TPartTables = std::unordered_map<std::string, std::unique_ptr<TImageFilePartInfo>>;
    using TFileDigests = std::unordered_map<std::string, std::string>;

    void Clear();
    std::string WithoutRoot(const std::string& name) const;

    std::string FRoot;
    TPartTables FImagePartHash;
    TFileDigests FFileMD5;
    std::string FPassWordMD5;
    bool FInited = false;
    bool FCheckPassword = true;
};

}  // namespace torvane
