/*
 * Turns a client folder into a resource site. Every regular file is visited in sorted order:
 * library files are cut into parts of ImagesPerPart images, each saved as a part stream at
 * PartPath, and other files are saved packed under their name plus the packed-file suffix.
 * TSiteWork gathers the entries and the summary during the walk, and the version package built
 * from them and the password is saved last.
 */
#include "tools/miniver/SiteBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "common/MD5.h"
#include "launcher/imagelib/WzlMerge.h"
#include "launcher/microclient/MiniVerFormat.h"
#include "tools/miniver/LibraryRecords.h"
#include "tools/miniver/MiniVerBuilder.h"
#include "tools/mklib/LibraryWriter.h"

namespace fs = std::filesystem;

namespace torvane::miniver {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Shared state of one run: Save writes below OutDir and adds each byte count to the summary, so
// every output, the package included, is counted. It keeps a reference to the options, which must
// outlive it.
struct TSiteWork {
    const TSiteOptions& options;
    TSiteSummary summary;
    std::vector<TLibraryEntry> libraries;
    std::vector<TFileEntry> files;

    void Save(const fs::path& relative, const TBytes& bytes) {
        SaveFile(options.OutDir / relative, bytes);
        summary.BytesWritten += bytes.size();
    }
};

// The client's name of a file: relative to the client folder, "\" between folders.
std::string ClientName(const fs::path& file, const fs::path& root) {
    // Example: root C:/client and file C:/client/Data/X.wzl give "Data/X.wzl" from generic_string,
    // then "Data\X.wzl" once the slashes are swapped.
    std::string name = fs::relative(file, root).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!IsSafeRelativeName(name)) throw std::runtime_error("not a plain relative name: " + name);
    return name;
}

TBytes ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return TBytes{std::istreambuf_iterator<char>(in), {}};
}

void AddLibrary(TSiteWork& work, const fs::path& file, const std::string& name,
                TWZLDATAFormat format) {
    TLibraryRecords records(file, format, PakPassword(name));
    TLibraryEntry entry{name,
                        format,
                        FileMD5Text(file),
                        records.ImageCount(),
                        records.Head(),
                        CutIntoParts(records.ImageCount(), work.options.ImagesPerPart)};
    std::int32_t start = 0;
    // Example: 250 images in parts of 100 give PartEnds {99, 199, 249}, so parts 0, 1 and 2 take
    // records 0-99, 100-199 and 200-249, with start moving past each end.
    for (std::size_t part = 0; part < entry.PartEnds.size(); ++part) {
        std::vector<TBytes> partRecords;
        for (std::int32_t i = start; i <= entry.PartEnds[part]; ++i)
            partRecords.push_back(records.Record(i));
        work.Save(PartPath(name, static_cast<std::int32_t>(part)), BuildPartStream(partRecords));
        start = entry.PartEnds[part] + 1;
    }
    work.summary.Parts += static_cast<int>(entry.PartEnds.size());
    ++work.summary.Libraries;
    work.libraries.push_back(std::move(entry));
}

void AddFile(TSiteWork& work, const fs::path& file, const std::string& name) {
    work.Save(ToSlashes(name) + std::string(kPackedFileSuffix), BuildPackedFile(ReadWhole(file)));
    work.files.push_back({name, FileMD5Text(file)});
    ++work.summary.Files;
}

// A ".wzx" beside its ".wzl" travels inside the WZL parts.
bool IsWzlIndex(const fs::path& file) {
    // Only a .wzx whose .wzl exists is skipped; a lone .wzx is packed like any other file. The
    // path is copied because replace_extension changes its own object.
    return UpperCaseAscii(file.extension().string()) == ".WZX" &&
           fs::exists(fs::path(file).replace_extension(".wzl"));
}

std::vector<fs::path> ClientFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) files.push_back(item.path());
    }
    // Sorting makes the part files and the package entries come out in the same order whatever
    // order the directory walk yields.
    std::sort(files.begin(), files.end());
    return files;
}

void CheckFolders(const TSiteOptions& options) {
    if (!fs::is_directory(options.ClientDir))
        throw std::runtime_error("client folder not found: " + options.ClientDir.string());
    // The trailing slash keeps sibling names apart, so "/a/client" and "/a/client2" do not count
    // as nested; weakly_canonical also works for an output folder that does not exist yet.
    const auto client = fs::weakly_canonical(options.ClientDir).generic_string() + "/";
    const auto out = fs::weakly_canonical(options.OutDir).generic_string() + "/";
    if (out.rfind(client, 0) == 0 || client.rfind(out, 0) == 0)
        throw std::runtime_error(
            "the output folder and the client folder must not contain each other");
}

}  // namespace

fs::path PartPath(const std::string& name, std::int32_t part) {
    const fs::path library = ToSlashes(name);
    const fs::path base = library.stem();
    return library.parent_path() / base / (library.filename().string() + std::to_string(part));
}

TSiteSummary BuildSite(const TSiteOptions& options) {
    CheckFolders(options);
    // The ciphers and the PAK password list are set up before the walk, since AddLibrary reads
    // each library with PakPassword(name).
    mklib::BindBuiltInImageKeys();
    LoadPakPasswordList(options.PakList, "");
    TSiteWork work{options, {}, {}, {}};
    for (const auto& file : ClientFiles(options.ClientDir)) {
        const std::string name = ClientName(file, options.ClientDir);
        const TWZLDATAFormat format = mklib::FormatOfFileName(file);
        if (format != wNone)
            AddLibrary(work, file, name, format);
        else if (!IsWzlIndex(file))
            AddFile(work, file, name);
    }
    work.Save(std::string(kMiniVerFileName),
              BuildPackage(work.libraries, work.files, options.Password));
    return work.summary;
}

}  // namespace torvane::miniver
