/*
 * Gathers a skin folder's description file and every picture its controls name into one
 * TSkinFiles, then encodes that for the launcher. Faults do not stop the collection at once.
 * Unparsable lines, unknown control classes and missing pictures are gathered and thrown together
 * in one TSkinCompileError, with one problem per line of the message.
 */
#include "tools/skin/SkinCompiler.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "launcher/ui/skin/SkinData.h"
#include "launcher/ui/skin/SkinDescription.h"

namespace torvane {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TSkinCompileError("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsKnownClass(std::string_view name) {
    return std::find(std::begin(kSkinControlClasses), std::end(kSkinControlClasses), name) !=
           std::end(kSkinControlClasses);
}

// Adds every picture the entry names, noting those that are missing.
void CollectPictures(const std::filesystem::path& folder, const TSkinEntry& entry,
                     TSkinFiles& files, std::vector<std::string>& problems) {
    for (std::string_view key : kSkinPictureKeys) {
        std::optional<std::string> name = entry.Text(key);
        // A picture already collected is read only once and not checked again, even when another
        // control or key names it.
        if (!name || files.count(*name) != 0) continue;
        std::filesystem::path file = folder / *name;
        // A name containing '/' is reported like a missing file, so every picture must sit
        // directly in the folder.
        if (name->find('/') != std::string::npos || !std::filesystem::is_regular_file(file)) {
            problems.push_back("[" + entry.name + "] " + std::string(key) + ": no picture " +
                               *name);
            continue;
        }
        files[*name] = ReadBytes(file);
    }
}

}  // namespace

TSkinFiles CollectSkinFolder(const std::filesystem::path& folder) {
    std::filesystem::path descriptionFile = folder / kSkinDescriptionName;
    if (!std::filesystem::is_regular_file(descriptionFile)) {
        throw TSkinCompileError("no " + std::string(kSkinDescriptionName) + " in " +
                                folder.string());
    }
    TSkinFiles files;
    files[std::string(kSkinDescriptionName)] = ReadBytes(descriptionFile);
    // The description is stored under its own name as well, then parsed from those stored bytes.
    const auto& text = files[std::string(kSkinDescriptionName)];
    TSkinDescription description =
        ParseSkinDescription({reinterpret_cast<const char*>(text.data()), text.size()});

    std::vector<std::string> problems;
    for (const std::string& line : description.problems)
        problems.push_back("cannot read line: " + line);
    for (const TSkinEntry& control : description.controls) {
        // A control with no Class key is checked as the empty name.
        std::string className = control.Text("Class").value_or("");
        if (!IsKnownClass(className)) {
            problems.push_back("[" + control.name + "] unknown class '" + className + "'");
        }
        CollectPictures(folder, control, files, problems);
    }
    if (!problems.empty()) {
        std::string message = "skin " + folder.string() + ":";
        for (const std::string& problem : problems) message += "\n  " + problem;
        throw TSkinCompileError(message);
    }
    return files;
}

std::vector<std::uint8_t> CompileSkinFolder(const std::filesystem::path& folder) {
    return EncodeSkinData(CollectSkinFolder(folder));
}

}  // namespace torvane
