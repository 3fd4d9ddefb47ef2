// Runs a copy of the probe program with a configuration block appended to it and
// checks its exit status and its log.
#include <gtest/gtest.h>

#include <optional>

#include "launcher/core/LauncherConfigFields.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "platform/CodePage.h"
#include "tests/core/ConfigSamples.h"
#include "tests/core/ProgramRun.h"

namespace torvane {
namespace {

using test::TBlockFault;

// One probe run: the exit status and output from running the program, plus the log it left behind.
struct TRun {
    test::TProgramRun Program;
    std::string Log;  // every log file beside the program, as UTF-8
};

std::string LogText(const std::filesystem::path& folder) {
    std::string text;
    if (!std::filesystem::exists(folder)) return text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto bytes = test::ReadBytes(entry.path());
        // Only files that begin with the FF FE byte-order mark are read, as UTF-16 little-endian
        // with the low byte first; an odd final byte is dropped.
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) continue;
        std::u16string utf16((bytes.size() - 2) / 2, u'\0');
        for (std::size_t i = 0; i < utf16.size(); ++i)
            utf16[i] = static_cast<char16_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
        text += platform::Utf16ToUtf8(utf16);
    }
    return text;
}

// Copies the probe into `folder` with `tail` appended, runs it and collects the results.
TRun RunProbe(const std::filesystem::path& folder, std::span<const std::uint8_t> tail) {
    auto program = test::ReadBytes(TORVANE_CONFIG_PROBE);
    // The probe's bytes with the tail appended make a program whose own file ends in the block
    // under test.
    program.insert(program.end(), tail.begin(), tail.end());
    const auto path = folder / "probe";
    test::WriteBytes(path, program);
    // Gives the owner read, write and execute permission, so the copied file can be started.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // The log is collected from a Log folder inside the run folder after the program ends.
    return {test::RunProgram({path.string()}, folder), LogText(folder / "Log")};
}

TEST(LauncherConfigTerminateTest, ValidBlockIsReadFromTheRunningProgram) {
    test::TScratchDir dir;
    TLauncherConfig config = test::SampleLauncherConfig();
    SetTextField(config, *FindLauncherConfigField("Title"), "\xC8\xC8\xD1\xAA");
    // The probe prints the Title from the block, so output of 热血 shows the block was read from the
    // running file and its text converted.
    const TRun run = RunProbe(dir.Path(), test::MakeConfigBlock(config, TBlockFault::kNone));
    EXPECT_EQ(run.Program.ExitStatus, 0);
    EXPECT_EQ(run.Program.Output, "热血\n");
}

TEST(LauncherConfigTerminateTest, BadBlockLogsOneLineAndEndsTheProgram) {
    const std::pair<std::string, std::optional<TBlockFault>> cases[] = {
        {"no block", std::nullopt},
        {"enciphered once", TBlockFault::kEncipheredOnceWithFirst},
        {"passwords swapped", TBlockFault::kPasswordsSwapped}};
    // Every case, including a file with no block at all, is expected to give the same line: the
    // decoded failure prefix followed by the check-value reason.
    const std::string expectedLine = DecodeProtectedText(protected_text::kConfigReadFailed) +
                                     "configuration block fails its check value";
    for (const auto& [name, fault] : cases) {
        test::TScratchDir dir;
        const auto tail = fault ? test::MakeConfigBlock(test::SampleLauncherConfig(), *fault)
                                : std::vector<std::uint8_t>{};
        const TRun run = RunProbe(dir.Path(), tail);
        EXPECT_NE(run.Program.ExitStatus, 0) << name;
        EXPECT_EQ(run.Program.Output, "") << name;
        EXPECT_NE(run.Log.find(expectedLine), std::string::npos) << name << " logged: " << run.Log;
        // The first and last occurrence at the same position means the line was logged exactly
        // once.
        EXPECT_EQ(run.Log.find(expectedLine), run.Log.rfind(expectedLine)) << name;
    }
}

}  // namespace
}  // namespace torvane
