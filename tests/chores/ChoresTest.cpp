/*
 * Checks the Unix forms of the launcher's chores: spotting and resolving addresses, writing
 * desktop entries, finding the desktop folder, and handing web addresses to a browser. The opener
 * cases write a small shell script that plays the browser. OpenURL does not wait for that browser
 * to finish, so these cases wait for the file the script moves into place. Cases that change HOME
 * or BROWSER set them back from a saved copy at their end, so later tests in the same process are
 * not steered by them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/chores/Desktop.h"
#include "platform/chores/Network.h"
#include "platform/chores/Scripts.h"
#include "platform/chores/Url.h"
#include "tests/chores/TempFolder.h"

namespace platform {
namespace {

using torvane::test::ReadFile;
using torvane::test::TempFolder;
using torvane::test::WaitForFile;
using torvane::test::WriteFile;

struct AddressCase {
    const char* text;
    bool contains;
};

TEST(ContainsIPv4, FindsADottedAddressAnywhere) {
    for (const AddressCase& c :
         {AddressCase{"10.0.0.5", true}, AddressCase{"10.0.0.300", true},
          AddressCase{"host 192.168.1.1:7000", true}, AddressCase{"255.255.255.255", true},
          AddressCase{"login.example.test", false}, AddressCase{"1.2.3", false},
          AddressCase{"", false}, AddressCase{"256.256.256.256", false}}) {
        EXPECT_EQ(ContainsIPv4(c.text), c.contains) << c.text;
    }
}

// localhost goes through name resolution to 127.0.0.1. A dotted address comes back as given, and
// empty input yields an empty string rather than an error.
TEST(ResolveHost, ResolvesThroughTheSystemResolver) {
    EXPECT_EQ(ResolveHost("localhost"), "127.0.0.1");
    EXPECT_EQ(ResolveHost("127.0.0.9"), "127.0.0.9");
    EXPECT_EQ(ResolveHost(""), "");
}

// The target path holds a blank, Chinese and double quotes, so the Exec line must carry it in the
// quoted form that DesktopExecArgument gives. Path is the target's folder.
TEST(DesktopShortcut, WritesAnEntryOnceAndLeavesAnExistingOneAlone) {
    TempFolder folder;
    std::filesystem::path target = folder / "game dir/登录器 \"1\".bin";
    CreateDesktopShortcut(target, "热血传奇", folder / "Desktop");
    std::filesystem::path entry = folder / "Desktop/热血传奇.desktop";
    std::string text = ReadFile(entry);
    EXPECT_NE(text.find("Name=热血传奇\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec=" + DesktopExecArgument(target.string()) + "\n"), std::string::npos);
    EXPECT_NE(text.find("Path=" + (folder / "game dir").string() + "\n"), std::string::npos);

    // Same title with another target: the entry already on disk must stay byte for byte as it was.
    CreateDesktopShortcut(folder / "elsewhere/other.bin", "热血传奇", folder / "Desktop");
    EXPECT_EQ(ReadFile(entry), text);
}

// The whole path goes inside double quotes. In the second case each of the quote, dollar and
// backquote gets two backslashes in front, and the percent sign is doubled.
TEST(DesktopShortcut, QuotesTheExecArgument) {
    EXPECT_EQ(DesktopExecArgument("/a b/c"), "\"/a b/c\"");
    EXPECT_EQ(DesktopExecArgument("/x\"$`%"), "\"/x\\\\\"\\\\$\\\\`%%\"");
}

// With no user-dirs file, the desktop is HOME/Desktop. Once the file names it, $HOME in the value
// is replaced by the home folder. A folder the file does not name gives an empty path.
// XDG_CONFIG_HOME is unset so that the file written under HOME/.config is the one read.
TEST(GetShellFolder, ReadsTheDesktopFromUserDirs) {
    TempFolder home;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetShellFolder("Desktop"), home / "Desktop");
    WriteFile(home / ".config/user-dirs.dirs", "# x\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    EXPECT_EQ(GetShellFolder("Desktop"), home.path().string() + "/桌面");
    EXPECT_EQ(GetShellFolder("Music"), "");
    setenv("HOME", oldHome.c_str(), 1);
}

// A stand-in browser that writes the address it was given into `marker` (complete once seen).
void WriteOpener(const std::filesystem::path& opener, const std::filesystem::path& marker) {
    // The address goes to a .tmp file that is then moved onto the marker, so WaitForFile never
    // sees a half-written marker.
    WriteFile(opener, "#!/bin/sh\nprintf %s \"$1\" > " + ShellQuote(marker.string() + ".tmp") +
                          "\nmv " + ShellQuote(marker.string() + ".tmp") + " " +
                          ShellQuote(marker.string()) + "\n");
    // owner_all makes the script executable, so it can be started directly as an opener.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
}

TEST(OpenURL, HandsTheAddressOverAsOneArgument) {
    TempFolder folder;
    std::filesystem::path opener = folder / "opener";
    std::filesystem::path marker = folder / "opened";
    WriteOpener(opener, marker);
    // Blanks, single quotes, a semicolon and a command substitution. The marker must hold this
    // text exactly, which shows it arrived as one argument and none of it was run.
    const std::string url = "http://127.0.0.1/a b?x='1';$(touch pwned)";

    EXPECT_TRUE(OpenURL(url, {opener.string()}));

    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(ReadFile(marker), url);
}

// Even with an opener that always succeeds, file, javascript and mailto schemes are refused. So
// are empty or blank text, a local path and text starting with a dash. An upper-case scheme is
// still accepted, and an opener that cannot be started makes the call return false.
TEST(OpenURL, RefusesAddressesThatAreNotWebPagesAndMissingOpeners) {
    for (const char* url : {"file:///etc/passwd", "javascript:x", "", "/usr/bin/xterm",
                            "mailto:a@example.com", "  ", "-x.example.com"}) {
        EXPECT_FALSE(OpenURL(url, {"/bin/true"})) << url;
    }
    EXPECT_TRUE(OpenURL("HTTPS://127.0.0.1/", {"/bin/true"}));
    EXPECT_FALSE(OpenURL("http://127.0.0.1/", {"/nonexistent/opener"}));
}

TEST(OpenURL, AnAddressWithoutSchemeIsAWebPage) {
    struct Case {
        const char* given;
        const char* opened;
    };
    for (const Case& c : {Case{"www.example.com", "http://www.example.com"},
                          Case{" example.com:8080/news ", "http://example.com:8080/news"},
                          Case{"localhost:18480/", "http://localhost:18480/"},
                          Case{"Https://example.com/", "Https://example.com/"}}) {
        EXPECT_EQ(WebAddress(c.given), c.opened) << c.given;
    }
}

TEST(OpenURL, TriesTheNextBrowserWhenOneCannotBeStarted) {
    TempFolder folder;
    std::filesystem::path opener = folder / "browser";
    std::filesystem::path marker = folder / "opened";
    WriteOpener(opener, marker);

    EXPECT_TRUE(OpenURL("www.example.com", {"/nonexistent/xdg-open", opener.string()}));

    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(ReadFile(marker), "http://www.example.com");
}

TEST(OpenURL, BrowsersAreTheDesktopsThenTheDebianAlternativesThenBrowserVariable) {
    const char* old = std::getenv("BROWSER");
    const std::string saved = old ? old : "";
    // BROWSER is split at colons, with blanks trimmed, and its entries follow the three fixed
    // commands. Without it, only the three remain.
    setenv("BROWSER", "firefox: lynx", 1);
    EXPECT_EQ(BrowserCommands(), (std::vector<std::string>{"xdg-open", "sensible-browser",
                                                           "x-www-browser", "firefox", "lynx"}));
    unsetenv("BROWSER");
    EXPECT_EQ(BrowserCommands().size(), 3u);
    if (old) setenv("BROWSER", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
