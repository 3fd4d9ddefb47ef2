/*
 * Tests for the game-folder chooser TfrmDirChoose. It is constructed with a predicate that is
 * given the selected folder and decides whether the dialog may close. AddFolder fills the folder
 * list and moves the selection. BtnOK asks the predicate and closes only on true. BtnSearchClick
 * walks the given root paths for game folders. While the search runs, the dialog stays open until
 * the search finishes or the search button stops it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "launcher/ui/DirChooseForm.h"
#include "tests/chores/TempFolder.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

using test::TempFolder;
using test::WriteFile;

void MakeGameFolder(const std::filesystem::path& folder) {
    for (const char* child : {"Data", "Map", "Wav"})
        std::filesystem::create_directories(folder / child);
    WriteFile(folder / "Data/Prguse.wil", "x");
}

class DirChooseFormTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApp(); }
};

// Paths are compared exactly as given, so a trailing slash makes a separate entry. A new folder
// becomes the selection whatever the flag says. An empty path is ignored even with true. A
// repeated path is not listed twice, but passing true selects it.
TEST_F(DirChooseFormTest, AddsEachFolderOnceAndSelectsNewOnes) {
    TfrmDirChoose chooser([](const std::string&) { return true; });
    chooser.AddFolder("/d/Game/热血传奇", false);
    chooser.AddFolder("/d/Game/热血传奇/", false);
    chooser.AddFolder("", true);
    chooser.AddFolder("/d/Game/热血传奇", false);
    EXPECT_EQ(chooser.Folders(),
              (std::vector<std::string>{"/d/Game/热血传奇", "/d/Game/热血传奇/"}));
    EXPECT_EQ(chooser.Selected(), "/d/Game/热血传奇/");
    chooser.AddFolder("/d/Game/热血传奇", true);
    EXPECT_EQ(chooser.Selected(), "/d/Game/热血传奇");
}

// The first click offers an empty string because nothing is selected. The predicate refuses it, so
// the dialog stays open. After a folder is added and accept flips, the second click offers that
// folder and the dialog closes as Accepted.
TEST_F(DirChooseFormTest, OkClosesOnlyWhenTheChoiceIsAccepted) {
    bool accept = false;
    std::vector<std::string> offered;
    TfrmDirChoose chooser([&](const std::string& folder) {
        offered.push_back(folder);
        return accept;
    });
    chooser.show();
    chooser.BtnOK->click();
    EXPECT_TRUE(chooser.isVisible());
    chooser.AddFolder("/games/传奇/", false);
    accept = true;
    chooser.BtnOK->click();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_EQ(offered, (std::vector<std::string>{"", "/games/传奇/"}));
}

TEST_F(DirChooseFormTest, DeepSearchFindsGameFoldersAndRefusesToCloseMeanwhile) {
    TempFolder drive;
    MakeGameFolder(drive / "游戏/热血传奇");
    MakeGameFolder(drive / "more/传奇 2");
    TfrmDirChoose chooser([](const std::string&) { return true; });
    chooser.show();
    bool closedDuringSearch = true;
    // The flag only becomes false if this timer runs while BtnSearchClick is still inside its
    // search. The reject made then must leave the dialog visible.
    QTimer::singleShot(0, [&] {
        chooser.reject();
        closedDuringSearch = !chooser.isVisible();
    });
    // Each root passed to the search ends in a slash.
    chooser.BtnSearchClick({drive.path().string() + "/"});
    EXPECT_FALSE(closedDuringSearch);
    EXPECT_EQ(chooser.Folders().size(), 2u);
    // After the search completes, the label and the button text are reset and BtnOK is enabled
    // again.
    EXPECT_EQ(chooser.LabSearch->text(), "搜索完毕！");
    EXPECT_EQ(chooser.BtnSearch->text(), "深度搜索...");
    EXPECT_TRUE(chooser.BtnOK->isEnabled());
    EXPECT_FALSE(chooser.InSearch());
}

TEST_F(DirChooseFormTest, TheSearchButtonStopsARunningSearch) {
    TempFolder drive;
    // Twenty game folders give the search enough work to still be running when the timer fires.
    for (int i = 0; i < 20; ++i) MakeGameFolder(drive / ("d" + std::to_string(i)) / "game");
    TfrmDirChoose chooser([](const std::string&) { return true; });
    // Clicking BtnSearch while the search is running stops it.
    QTimer::singleShot(0, [&] { chooser.BtnSearch->click(); });
    // The first root does not exist; the search moves on to the second root instead of failing.
    chooser.BtnSearchClick({"/nonexistent-first-drive/", drive.path().string() + "/"});
    // Finding fewer than twenty folders shows that the search stopped early.
    EXPECT_LT(chooser.Folders().size(), 20u);
    EXPECT_FALSE(chooser.InSearch());
    EXPECT_TRUE(chooser.BtnCancel->isEnabled());
}

}  // namespace
}  // namespace torvane
