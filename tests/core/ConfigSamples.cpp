/*
 * Builds test inputs for configuration reading. SampleLauncherConfig fills the fields from the
 * field table with distinct values. MakeConfigBlock turns a record into block bytes, either
 * through EncipherLauncherConfig or by sealing and enciphering by hand in one of the wrong ways
 * named by TBlockFault. The file helpers and TScratchDir give tests a private folder to write
 * these blocks into.
 */
#include "tests/core/ConfigSamples.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "launcher/core/LauncherConfigBlock.h"
#include "launcher/core/LauncherConfigFields.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "platform/ProcessNumber.h"

namespace torvane::test {

TLauncherConfig SampleLauncherConfig() {
    TLauncherConfig config{};
    std::uint8_t next = 1;
    for (const TConfigField& field : LauncherConfigFields()) {
        if (field.Kind == TConfigFieldKind::kText) {
            // The text for the field at position n is its name, "-value-" and 3n x's, cut to the
            // field's capacity. Because next counts every field, the first field gets three x's
            // and the tenth gets thirty.
            std::string text = std::string(field.Name) + "-value-" + std::string(next * 3, 'x');
            text.resize(std::min(text.size(), field.Capacity));
            SetTextField(config, field, text);
        } else if (field.Kind != TConfigFieldKind::kFileSpan) {
            SetByteField(config, field, next);
        }
        ++next;
    }
    // Each byte differs within these values, so a byte-order or offset mistake shows up in a
    // comparison.
    config.SkinSize = 0x01020304;
    config.SkinOffset = 0x0A0B0C0D;
    return config;
}

std::vector<std::uint8_t> MakeConfigBlock(const TLauncherConfig& config, TBlockFault fault) {
    if (fault == TBlockFault::kNone) {
        const TLauncherConfigBlock block = EncipherLauncherConfig(config);
        return {block.begin(), block.end()};
    }
    TLauncherConfig record = config;
    // Every fault except kUnsealed seals the copy first, so those blocks differ from a good one
    // only in how they are enciphered.
    if (fault != TBlockFault::kUnsealed) SealLauncherConfig(record);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&record),
                                              sizeof record);
    const std::string first = DecodeProtectedText(protected_text::kConfigRecordPassword1);
    const std::string second = DecodeProtectedText(protected_text::kConfigRecordPassword2);
    switch (fault) {
        case TBlockFault::kEncipheredOnceWithFirst:
            return EncryptStreamWith(bytes, first);
        case TBlockFault::kEncipheredOnceWithSecond:
            return EncryptStreamWith(bytes, second);
        case TBlockFault::kPasswordsSwapped:
            return EncryptStreamWith(EncryptStreamWith(bytes, first), second);
        case TBlockFault::kNone:
        case TBlockFault::kUnsealed:
            break;
    }
    // Only kUnsealed reaches this line: the right order, second password then first, applied to a
    // record that was never sealed.
    return EncryptStreamWith(EncryptStreamWith(bytes, second), first);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened yields no bytes.
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TScratchDir::TScratchDir() {
    // The process number plus a counter shared by all scratch folders in the process keep folder
    // names distinct across concurrent test processes and within one.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("torvane-test-" + std::to_string(platform::ProcessNumber()) + "-" +
             std::to_string(counter++));
    // Removes any leftover folder of the same name, so the folder always starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TScratchDir::~TScratchDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace torvane::test
