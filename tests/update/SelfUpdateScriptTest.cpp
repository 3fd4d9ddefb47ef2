// The self-update script: its groups, and a real run on a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "launcher/update/SelfUpdateScript.h"
#include "platform/Paths.h"
#include "platform/chores/Scripts.h"
#include "tests/chores/TempFolder.h"

namespace torvane {
namespace {

using platform::ShellQuote;
using test::ReadFile;
using test::WriteFile;

// The expected lines show the group order: wait while process WaitFor is alive, delete the running
// launcher (OldExe), then its copy in the game folder (OldCopy), then each target, then move each
// source onto its target, make NewExe executable, start it from its own folder detached from the
// terminal, and finally delete the script through "$0". Every delete or move loop keeps going
// while the path still exists, sleeping a second after a failed attempt.
TEST(SelfUpdateScriptTest, PlainFileGroups) {
    const std::string temp = platform::UserTempDir().string();
    TSelfUpdateScript script;
    script.OldExe = "/opt/run/launcher";
    script.OldCopy = "/game/launcher";
    script.NewExe = "/game/new.exe";
    script.Targets = {"/game/new.exe"};
    // The source sits under the user's temporary folder, whose path is not known ahead, so the
    // expected lines quote it with ShellQuote rather than as a literal.
    script.Sources = {temp + "/tmp0A1B2C3D.tmp"};
    // ExtractFolder is the temporary folder itself, which is why no "rm -rf" line appears in the
    // expected script.
    script.ExtractFolder = temp + "/";
    script.WaitFor = 4242;
    const std::vector<std::string> expected = {
        "while kill -0 4242 2>/dev/null; do sleep 1; done",
        "# DelMySelf",
        "while [ -e '/opt/run/launcher' ]; do rm -f '/opt/run/launcher' || sleep 1; done",
        "# DelMyOldExe",
        "while [ -e '/game/launcher' ]; do rm -f '/game/launcher' || sleep 1; done",
        "# DeleteDest0",
        "while [ -e '/game/new.exe' ]; do rm -f '/game/new.exe' || sleep 1; done",
        "# moveFile0",
        "while [ -e " + ShellQuote(script.Sources[0]) + " ]; do mv -f " +
            ShellQuote(script.Sources[0]) + " '/game/new.exe' || sleep 1; done",
        "chmod +x '/game/new.exe'",
        "(cd '/game' && exec '/game/new.exe') </dev/null >/dev/null 2>&1 &",
        "rm -f \"$0\"",
    };
    EXPECT_EQ(SelfUpdateScriptLines(script), expected);
}

// With OldExe, OldCopy and WaitFor left unset, the script starts at DeleteDest0: no wait loop and
// no DelMySelf or DelMyOldExe groups. The apostrophe in "it's.dat" shows the quoting: close the
// quote, add an escaped quote, reopen, giving 'it'\''s.dat'. Because "/tmp/G/" is a separate
// unpacking folder, it is removed with "rm -rf" after the moves and before chmod.
TEST(SelfUpdateScriptTest, ArchiveGroupsRemoveTheUnpackingFolder) {
    TSelfUpdateScript script;
    script.NewExe = "/game/new.exe";
    script.Targets = {"/game/new.exe", "/game/res/it's.dat"};
    script.Sources = {"/tmp/G/new.exe", "/tmp/G/res/it's.dat"};
    script.ExtractFolder = "/tmp/G/";
    const std::vector<std::string> lines = SelfUpdateScriptLines(script);
    const std::vector<std::string> expected = {
        "# DeleteDest0",
        "while [ -e '/game/new.exe' ]; do rm -f '/game/new.exe' || sleep 1; done",
        "# DeleteDest1",
        "while [ -e '/game/res/it'\\''s.dat' ]; do rm -f '/game/res/it'\\''s.dat' || sleep 1; done",
        "# moveFile0",
        "while [ -e '/tmp/G/new.exe' ]; do mv -f '/tmp/G/new.exe' '/game/new.exe' || sleep 1; done",
        "# moveFile1",
        "while [ -e '/tmp/G/res/it'\\''s.dat' ]; do mv -f '/tmp/G/res/it'\\''s.dat' "
        "'/game/res/it'\\''s.dat' || sleep 1; done",
        "rm -rf '/tmp/G/'",
        "chmod +x '/game/new.exe'",
        "(cd '/game' && exec '/game/new.exe') </dev/null >/dev/null 2>&1 &",
        "rm -f \"$0\"",
    };
    EXPECT_EQ(lines, expected);
}

// The script really runs under /bin/sh. The game folder name holds a space and "$HOME", so a
// quoting slip would split the path or expand the variable and the checks below would fail.
TEST(SelfUpdateScriptTest, RunsOnATemporaryFolder) {
    test::TempFolder folder{"self update"};
    const std::string home = (folder / "game $HOME").string() + "/";
    WriteFile(folder / "run" / "launcher", "old launcher");
    WriteFile(home + "launcher", "old copy");
    WriteFile(home + "new.exe", "older new");
    WriteFile(home + "res/x.dat", "old x");
    // The new executable is itself a shell script that writes a "started" file, so the test can
    // see that the detached launch happened.
    WriteFile(folder / "unpacked" / "new.exe",
              "#!/bin/sh\necho started > '" + (folder / "started").string() + "'\n");
    WriteFile(folder / "unpacked" / "res" / "x.dat", "new x");
    TSelfUpdateScript script;
    script.OldExe = (folder / "run" / "launcher").string();
    script.OldCopy = home + "launcher";
    script.NewExe = home + "new.exe";
    script.Targets = {home + "new.exe", home + "res/x.dat"};
    script.Sources = {(folder / "unpacked" / "new.exe").string(),
                      (folder / "unpacked" / "res" / "x.dat").string()};
    script.ExtractFolder = (folder / "unpacked").string() + "/";
    // The script's last line deletes its own file, which the final check on `file` confirms.
    const std::filesystem::path file =
        platform::WriteScript(SelfUpdateScriptLines(script), folder.path());
    ASSERT_EQ(std::system(("/bin/sh " + ShellQuote(file.string())).c_str()), 0);
    // The launch runs in the background with "&", so it may finish after std::system returns; the
    // test waits for the file instead of checking it at once.
    ASSERT_TRUE(test::WaitForFile(folder / "started"));
    EXPECT_FALSE(std::filesystem::exists(script.OldExe));
    EXPECT_FALSE(std::filesystem::exists(script.OldCopy));
    EXPECT_EQ(ReadFile(home + "res/x.dat"), "new x");
    EXPECT_FALSE(std::filesystem::exists(folder / "unpacked"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace torvane
