/*
 * Tests for the game settings dialog TFrmSetting. The dialog is built from the fixture's
 * TLauncherState and a list of display-mode strings. Each test usually calls LoadConfig to copy
 * the state into the check boxes and resolution combo, then drives the widgets and checks either
 * the widgets or the state. OK writes the choices back into the state; Cancel leaves the state as
 * it was. SetUp makes sure a QApplication exists before any widget is created.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "launcher/serverlist/settings/GameSetting.h"
#include "launcher/serverlist/settings/ScreenModes.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

// The modes given to most dialogs. 1024x768 is included because a default state holds a width of
// 1024, as CancelChangesNothing shows.
const std::vector<std::string> kModes = {"800x600", "1024x768", "1280x720"};

class GameSettingDialogTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApp(); }
    // Every dialog reads this state in LoadConfig and writes to it on OK, so a test sets its
    // fields before it constructs the dialog.
    TLauncherState state;
};

TEST_F(GameSettingDialogTest, LooksAsDesigned) {
    TFrmSetting dialog(state, kModes);
    EXPECT_EQ(dialog.windowTitle(), "游戏设置");
    EXPECT_EQ(dialog.size(), QSize(258, 169));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Tool);
    // chkMainI is shown ticked but cannot be changed by the user.
    EXPECT_FALSE(dialog.chkMainI->isEnabled());
    EXPECT_TRUE(dialog.chkMainI->isChecked());
    EXPECT_TRUE(dialog.BitBtn1->isDefault());
    // The combo has one entry for each string in kModes.
    EXPECT_EQ(dialog.cbbScreenSize->count(), 3);
}

TEST_F(GameSettingDialogTest, WithoutDisplayModesOffersTheTwoDefaults) {
    // An empty mode list makes the combo fall back to two fixed resolutions.
    TFrmSetting dialog(state, {});
    ASSERT_EQ(dialog.cbbScreenSize->count(), 2);
    EXPECT_EQ(dialog.cbbScreenSize->itemText(0), "800x600");
    EXPECT_EQ(dialog.cbbScreenSize->itemText(1), "1024x768");
    EXPECT_FALSE(ScreenDisplayModeTexts().empty());
}

// The dialog shows the resolution the client will start with, also one the display does not
// list (the launch, the main window and the dialog go by the same settings).
TEST_F(GameSettingDialogTest, LoadConfigSelectsTheResolutionTheClientStartsWith) {
    // Each case holds the stored resolution, the modes the dialog gets, and the complete list the
    // combo must show afterwards.
    struct Case {
        int width, height;
        std::vector<std::string> modes;
        QStringList listed;
    };
    // The first resolution is already listed, so the list stays as it was. 1366x768 is appended
    // after 1280x720, and 900x600 goes between 800x600 and 1024x768. 1280x600 goes before
    // 1280x720. In every case the expected list is ordered by width and then by height.
    const Case cases[] = {
        {1280, 720, kModes, {"800x600", "1024x768", "1280x720"}},
        {1366, 768, kModes, {"800x600", "1024x768", "1280x720", "1366x768"}},
        {900, 600, kModes, {"800x600", "900x600", "1024x768", "1280x720"}},
        {1280, 600, {"1280x720", "1920x1080"}, {"1280x600", "1280x720", "1920x1080"}},
    };
    for (const Case& c : cases) {
        state.ScreenWidth = c.width;
        state.ScreenHeight = c.height;
        // A new dialog for each case, so its combo starts from c.modes alone.
        TFrmSetting dialog(state, c.modes);
        dialog.LoadConfig();
        const QString wanted = QString("%1x%2").arg(c.width).arg(c.height);
        EXPECT_EQ(dialog.cbbScreenSize->currentText(), wanted);
        QStringList listed;
        for (int i = 0; i < dialog.cbbScreenSize->count(); ++i)
            listed << dialog.cbbScreenSize->itemText(i);
        // Streaming the wanted text names the failing case in the message.
        EXPECT_EQ(listed, c.listed) << wanted.toStdString();
    }
}

// chkWindow shows WindowFlag inverted: true leaves the box unticked. chkVBlank follows VSync
// directly, and chk3D is ticked while Accel3D keeps its default.
TEST_F(GameSettingDialogTest, WindowBoxShowsTheFlagInverted) {
    state.WindowFlag = true;
    state.VSync = false;
    TFrmSetting dialog(state, kModes);
    dialog.LoadConfig();
    EXPECT_FALSE(dialog.chkWindow->isChecked());
    EXPECT_FALSE(dialog.chkVBlank->isChecked());
    EXPECT_TRUE(dialog.chk3D->isChecked());
}

// Unticking chkWindow stores WindowFlag as true. chkVBlank is left alone, so VSync stays true. The
// text "800x600" is split into width 800 and height 600.
TEST_F(GameSettingDialogTest, OkStoresTheChoices) {
    TFrmSetting dialog(state, kModes);
    dialog.LoadConfig();
    dialog.chkWindow->setChecked(false);
    dialog.chk3D->setChecked(false);
    dialog.cbbScreenSize->setCurrentText("800x600");
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(state.WindowFlag);
    EXPECT_TRUE(state.VSync);
    EXPECT_FALSE(state.Accel3D);
    EXPECT_EQ(state.ScreenWidth, 800);
    EXPECT_EQ(state.ScreenHeight, 600);
}

// The controls are edited, but BitBtn2 rejects the dialog without writing anything, so the state
// keeps WindowFlag false, VSync true and width 1024.
TEST_F(GameSettingDialogTest, CancelChangesNothing) {
    TFrmSetting dialog(state, kModes);
    dialog.LoadConfig();
    dialog.chkWindow->setChecked(false);
    dialog.chkVBlank->setChecked(false);
    dialog.cbbScreenSize->setCurrentText("800x600");
    dialog.BitBtn2->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(state.WindowFlag);
    EXPECT_TRUE(state.VSync);
    EXPECT_EQ(state.ScreenWidth, 1024);
}

// LabHomePath acts as a link. Hovering turns its text blue, leaving turns it back to black, and a
// left-button release on it calls onChangeGameFolder once.
TEST_F(GameSettingDialogTest, GameFolderLinkTurnsBlueAndCallsTheChooser) {
    TFrmSetting dialog(state, kModes);
    int chosen = 0;
    dialog.onChangeGameFolder = [&] { ++chosen; };
    const QPointF inside(5, 5);
    // QEnterEvent takes a local, a scene and a global position; one point inside the label is used
    // for all three.
    QEnterEvent enter(inside, inside, inside);
    QApplication::sendEvent(dialog.LabHomePath, &enter);
    EXPECT_EQ(dialog.LabHomePath->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dialog.LabHomePath, &leave);
    EXPECT_EQ(dialog.LabHomePath->palette().color(QPalette::WindowText), QColor(Qt::black));
    // A release with no press before it is enough to trigger the chooser.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(dialog.LabHomePath, &release);
    EXPECT_EQ(chosen, 1);
}

}  // namespace
}  // namespace torvane
