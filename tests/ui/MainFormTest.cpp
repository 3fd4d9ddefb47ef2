/*
 * Tests for TMainForm, the launcher window built from a skin. LoadFromSkinData takes compiled skin
 * bytes. LoadFromSkinFiles takes named files, and each section of skin.ini names a control class.
 * Each section becomes a child widget whose object name is the section name, which is how Find
 * looks controls up. Controls reach the program in two ways: through the application object set
 * with SetApplication, and through the TMainFormBindings callbacks passed at load time. Problems
 * with single controls are collected in skinProblems and do not stop the load.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "launcher/ui/SkinFactory.h"
#include "launcher/ui/skin/SkinData.h"
#include "tests/ui/QtTestApp.h"
#include "tools/skin/SkinCompiler.h"

namespace torvane {
namespace {

// Stands in for the application. Each override records its own name, and OpenURL also records the
// address, so tests can check which operations the controls called and in what order.
class RecordingApplication : public IuApplication {
public:
    void StartGame() override { calls.push_back("StartGame"); }
    void CloseLauncher() override { calls.push_back("CloseLauncher"); }
    void ShowRegister() override { calls.push_back("ShowRegister"); }
    void ShowChangePassword() override { calls.push_back("ShowChangePassword"); }
    void ShowGetBackPassword() override { calls.push_back("ShowGetBackPassword"); }
    void OpenURL(const std::string& url) override { calls.push_back("OpenURL " + url); }
    void ShowSettings() override { calls.push_back("ShowSettings"); }
    std::vector<std::string> calls;
};

// Finds a child by object name and casts it; the result is null if no child has that name or the
// child is of another type.
template <typename T>
T* Find(QWidget& form, const char* name) {
    return dynamic_cast<T*>(form.findChild<QWidget*>(name));
}

// Wraps ini text as a single file named skin.ini, which LoadFromSkinFiles reads.
TSkinFiles Files(const std::string& description) {
    return {{"skin.ini", std::vector<std::uint8_t>(description.begin(), description.end())}};
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApp(); }
    // Tests hand SetApplication a pointer to a local object, so the pointer is cleared here before
    // that object goes out of scope.
    void TearDown() override { SetApplication(nullptr); }
};

// Each name in kSkinControlClasses yields a widget. An unknown class name yields null rather than
// some default control.
TEST_F(MainFormTest, EveryClassOfTheVocabularyCanBeCreated) {
    QWidget parent;
    for (std::string_view name : kSkinControlClasses) {
        EXPECT_NE(CreateSkinControl(name, &parent), nullptr) << name;
    }
    EXPECT_EQ(CreateSkinControl("TuBogus", &parent), nullptr);
}

TEST_F(MainFormTest, DefaultSkinShowsItsControlsWithAccountButtonsDisabled) {
    // true builds the true-colour form; the sixteen-bit test below also uses false.
    TMainForm form(true);
    form.LoadFromSkinData(CompileSkinFolder(TORVANE_DEFAULT_SKIN_DIR), {});
    EXPECT_TRUE(form.SkinLoaded);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.skinProblems.empty());
    EXPECT_EQ(form.size(), QSize(867, 461));
    EXPECT_EQ(form.windowTitle(), "龙城传奇");
    // The four account buttons start disabled until EnableAccountButtons(true) is called.
    for (const char* name :
         {"StartButton", "RegisterButton", "ChangePassButton", "GetBackPassButton"}) {
        ASSERT_NE(Find<TuImageButton>(form, name), nullptr) << name;
        EXPECT_FALSE(Find<TuImageButton>(form, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Find<TuConfigButton>(form, "ConfigButton")->isEnabled());
    // The default skin's HomePage button is disabled. A URL button given an address, as in the
    // test below, stays enabled.
    EXPECT_FALSE(Find<TuURLButton>(form, "HomePage")->isEnabled());
    EXPECT_EQ(Find<TuURLButton>(form, "PayPage")->URLKind, ukPayPage);
    EXPECT_EQ(Find<TuStartBtton>(form, "StartButton")->text(), "开始游戏");
    EXPECT_TRUE(Find<TuInfLable>(form, "Status")->text().isEmpty());
    EXPECT_NE(Find<TuTreeView>(form, "ServerTree"), nullptr);
    EXPECT_NE(Find<TuServerCombobox>(form, "ServerBox"), nullptr);
    EXPECT_NE(Find<TuWebBrowser>(form, "News"), nullptr);
    EXPECT_EQ(Find<TuCurProgressBar>(form, "FileProgress")->maximum(), 0);
    EXPECT_TRUE(Find<TuWindowCheckBox>(form, "WindowMode")->isChecked());
    // The form paints Background itself, so the widget is hidden but still holds its picture.
    TuImage* background = Find<TuImage>(form, "Background");
    EXPECT_TRUE(background->paintedByForm);
    EXPECT_FALSE(background->isVisible());
    EXPECT_FALSE(background->Picture().isNull());
}

// Runs the same skin on the sixteen-bit form (false) and on the true-colour form. The image widget
// stays visible only on the sixteen-bit form, and the resolution box reports to fplOnChange only
// on the true-colour form.
TEST_F(MainFormTest, OnSixteenBitScreensPicturesStayAndSettingsBoxesAreNotBound) {
    int fplChanges = 0;
    TMainFormBindings bindings;
    bindings.fplOnChange = [&](int) { ++fplChanges; };
    for (bool trueColour : {false, true}) {
        TMainForm form(trueColour);
        form.LoadFromSkinFiles(Files("[Form]\nTransparentColor=#F0F0F0\n[I]\nClass=TuImage\n"
                                     "[R]\nClass=TuFplCombobox\n"),
                               bindings);
        EXPECT_EQ(Find<TuImage>(form, "I")->isVisible(), !trueColour);
        auto* box = Find<TuFplCombobox>(form, "R");
        box->addItems({"800x600", "1024x768"});
        box->setCurrentIndex(1);
    }
    EXPECT_EQ(fplChanges, 2);  // only the true-colour window: first item added, then index 1
}

// A click passes the configured address to OpenURL, and the button stays enabled afterwards.
TEST_F(MainFormTest, UrlButtonWithAnAddressStaysEnabledAndOpensIt) {
    RecordingApplication application;
    SetApplication(&application);
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[U]\nClass=TuURLButton\nURL=http://127.0.0.1/pay\n"), {});
    TuURLButton* button = Find<TuURLButton>(form, "U");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(application.calls, std::vector<std::string>{"OpenURL http://127.0.0.1/pay"});
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(MainFormTest, ButtonsCallTheirControllerOperations) {
    RecordingApplication application;
    SetApplication(&application);
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[S]\nClass=TuStartBtton\n[R]\nClass=TuRegisterButton\n"
                                 "[C]\nClass=TuChangePassButton\n[G]\nClass=TuGetBackPassButton\n"
                                 "[O]\nClass=TuConfigButton\n[X]\nClass=TuCloseButton\n"),
                           {});
    // Disabled buttons ignore clicks, so the account buttons must be enabled first.
    form.EnableAccountButtons(true);
    // Clicks follow the section order, so the expected list has one operation per button class, in
    // that order.
    for (const char* name : {"S", "R", "C", "G", "O", "X"})
        Find<TuImageButton>(form, name)->click();
    EXPECT_EQ(application.calls,
              (std::vector<std::string>{"StartGame", "ShowRegister", "ShowChangePassword",
                                        "ShowGetBackPassword", "ShowSettings", "CloseLauncher"}));
    // StartGame does not leave the start button disabled.
    EXPECT_TRUE(Find<TuStartBtton>(form, "S")->isEnabled());
}

// With no application set, the close button closes the form itself.
TEST_F(MainFormTest, CloseButtonWithoutControllerClosesTheWindow) {
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[X]\nClass=TuCloseButton\n"), {});
    Find<TuCloseButton>(form, "X")->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, BrokenSkinDataLeavesAUsableEmptyWindow) {
    TMainForm form(true);
    // Forty repeats of one byte are not compressed data. The error text is returned, and the form
    // still shows empty at its default size.
    std::string problem = form.LoadFromSkinData(std::vector<std::uint8_t>(40, 0x5A), {});
    EXPECT_NE(problem.find("does not inflate"), std::string::npos) << problem;
    EXPECT_TRUE(form.SkinLoaded);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.size(), QSize(867, 461));
}

// The bogus class and B's unreadable Left produce exactly one recorded problem between them. B is
// still created, with its Top and Caption applied, and C still loads after it.
TEST_F(MainFormTest, UnknownControlsAndBrokenValuesAreSkippedOneByOne) {
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[A]\nClass=TuBogus\n[B]\nClass=TuLable\nLeft=oops\nTop=40\n"
                                 "Caption=好\n[C]\nClass=TuInfLable\n"),
                           {});
    EXPECT_EQ(form.skinProblems.size(), 1u);
    ASSERT_NE(Find<TuLable>(form, "B"), nullptr);
    EXPECT_EQ(Find<TuLable>(form, "B")->y(), 40);
    EXPECT_EQ(Find<TuLable>(form, "B")->text(), "好");
    EXPECT_NE(Find<TuInfLable>(form, "C"), nullptr);
}

// Print sets the same text in every TuInfLable and colours it by message type. A plain TuLable is
// left empty.
TEST_F(MainFormTest, PrintShowsTheMessageInEveryStatusLabelInItsColour) {
    TMainForm form(true);
    form.LoadFromSkinFiles(
        Files("[A]\nClass=TuInfLable\n[B]\nClass=TuInfLable\n[L]\nClass=TuLable\n"), {});
    struct Case {
        TMessageType type;
        QColor colour;
    };
    // Green for normal messages, red for errors, yellow for warnings.
    for (const Case& c : {Case{mtNormal, QColor(0, 255, 0)}, Case{mtError, QColor(255, 0, 0)},
                          Case{mtWaringin, QColor(255, 255, 0)}}) {
        form.Print(c.type, "服务器连接成功");
        for (const char* name : {"A", "B"}) {
            auto* label = Find<TuInfLable>(form, name);
            EXPECT_EQ(label->text(), "服务器连接成功");
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
        }
    }
    EXPECT_TRUE(Find<TuLable>(form, "L")->text().isEmpty());
}

// The tree calls checkVer when it is pressed and keeps its current item while that returns true.
// rememberTree receives the tree widget at load time, which is how the test reaches it. Once the
// change goes through, the node that lost the selection is coloured yellow.
TEST_F(MainFormTest, TreeRefusesAChangeWhileTheCheckRuns) {
    bool checking = true;
    TuTreeView* remembered = nullptr;
    TMainFormBindings bindings;
    bindings.checkVer = [&] { return checking; };
    bindings.rememberTree = [&](TuTreeView* tree) { remembered = tree; };
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[T]\nClass=TuTreeView\nWidth=200\nHeight=200\n"), bindings);
    ASSERT_NE(remembered, nullptr);
    // Items created with the tree as parent are owned and deleted by the tree.
    auto* first = new QTreeWidgetItem(remembered, QStringList{"一区"});
    auto* second = new QTreeWidgetItem(remembered, QStringList{"二区"});
    remembered->setCurrentItem(first);
    auto clickOn = [&](QTreeWidgetItem* item) {
        QPoint at = remembered->visualItemRect(item).center();
        // The press is sent to the viewport, where the tree view handles mouse input; the global
        // position is mapped from the same point.
        QMouseEvent press(QEvent::MouseButtonPress, at, remembered->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(remembered->viewport(), &press);
    };
    clickOn(second);
    EXPECT_EQ(remembered->currentItem(), first);
    checking = false;
    clickOn(second);
    EXPECT_EQ(remembered->currentItem(), second);
    EXPECT_EQ(remembered->nodeColour(first), QColor(Qt::yellow));
}

// Choosing the entry the box already shows still reports its index through serverComboboxChange. A
// setCurrentIndex call from code reports nothing.
TEST_F(MainFormTest, PickingTheServerTheBoxAlreadyShowsSelectsItAgain) {
    std::vector<int> picked;
    TMainFormBindings bindings;
    bindings.serverComboboxChange = [&](int index) { picked.push_back(index); };
    TMainForm form(true);
    form.LoadFromSkinFiles(Files("[B]\nClass=TuServerCombobox\nWidth=200\nHeight=24\n"), bindings);
    auto* box = Find<TuServerCombobox>(form, "B");
    box->addItems({"一区", "二区"});
    box->setCurrentIndex(0);
    EXPECT_TRUE(picked.empty());  // the launcher filling the box is no pick
    box->showPopup();
    QAbstractItemView* list = box->view();
    // Clicks the centre of row 0 in the open popup list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(picked, std::vector<int>{0});
}

// WCAG contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each channel in 0..1 is linearised and the results are weighted 0.2126,
    // 0.7152 and 0.0722. White gives 1.0 and black gives 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // Adding 0.05 to each luminance keeps the ratio finite against black; white on black gives
    // 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

// In the default skin the selected server row differs from the tree's base colour, and green and
// yellow text on it reach a contrast of at least 4.5. Both drop-down popups take their base, text
// and window colours from their own combo box.
TEST_F(MainFormTest, SelectedServerRowAndDropDownListsWearTheSkin) {
    TMainForm form(true);
    form.LoadFromSkinData(CompileSkinFolder(TORVANE_DEFAULT_SKIN_DIR), {});
    auto* tree = Find<TuTreeView>(form, "ServerTree");
    const QColor row = tree->palette().color(QPalette::Highlight);
    EXPECT_NE(row, tree->palette().color(QPalette::Base));  // the selection shows
    for (QColor text : {QColor(Qt::green), QColor(Qt::yellow)})
        EXPECT_GE(Contrast(text, row), 4.5) << text.name().toStdString();
    // Resolution is also looked up as TuServerCombobox, so this test requires that control to be
    // of that class or derived from it.
    for (const char* name : {"ServerBox", "Resolution"}) {
        auto* box = Find<TuServerCombobox>(form, name);
        // The popup's palette is read while it is shown and closed again before the next box.
        box->showPopup();
        const QPalette list = box->view()->palette();
        EXPECT_EQ(list.color(QPalette::Base), box->palette().color(QPalette::Base)) << name;
        EXPECT_EQ(list.color(QPalette::Text), box->palette().color(QPalette::Text)) << name;
        EXPECT_EQ(box->view()->window()->palette().color(QPalette::Window),
                  box->palette().color(QPalette::Window))
            << name;
        box->hidePopup();
    }
}

}  // namespace
}  // namespace torvane
