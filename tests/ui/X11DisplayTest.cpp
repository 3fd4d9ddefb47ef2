// The display query and the skinned main window on a real X11 server at depth 24, where a
// pixel takes 32 bits and an ARGB visual exists but no compositing manager runs.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "platform/chores/Display.h"
#include "tests/ui/XvfbSession.h"
#include "tools/skin/SkinCompiler.h"

namespace torvane {
namespace {

const bool kOnX11 = (test::InstallXvfbSession(), true);

template <typename T>
T* Find(QWidget& form, const char* name) {
    return dynamic_cast<T*>(form.findChild<QWidget*>(name));
}

QColor ScreenPixel(QPoint at) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(at);
}

TEST(X11Display, ADepth24ScreenCountsAs32BitsAndOffersTranslucentWindows) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(QGuiApplication::primaryScreen()->depth(), 24);
    EXPECT_EQ(platform::GetColorDepth(), 32);
    EXPECT_TRUE(platform::HasTranslucentWindows());
}

TEST(X11Display, MainWindowBindsItsSettingsBoxesAndLetsTheDesktopShowAtItsCorners) {
    int resolutionChanges = 0, windowModeClicks = 0;
    TMainFormBindings bindings;
    bindings.fplOnChange = [&](int) { ++resolutionChanges; };
    bindings.winCheckboxOnClick = [&](bool) { ++windowModeClicks; };
    TMainForm form(platform::GetColorDepth() == 32, platform::HasTranslucentWindows());
    form.LoadFromSkinData(CompileSkinFolder(TORVANE_DEFAULT_SKIN_DIR), bindings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.testAttribute(Qt::WA_TranslucentBackground));

    auto* resolution = Find<TuFplCombobox>(form, "Resolution");
    resolution->addItems({"800*600", "1024*768"});
    QTest::keyClick(resolution, Qt::Key_Down);
    EXPECT_EQ(resolution->currentIndex(), 1);
    EXPECT_EQ(resolutionChanges, 2);
    QTest::mouseClick(Find<TuWindowCheckBox>(form, "WindowMode"), Qt::LeftButton);
    EXPECT_EQ(windowModeClicks, 1);

    // The root window is white: the rounded frame's corner shows it, the frame does not.
    const QRect frame = form.frameGeometry();
    const QPoint inside = frame.topLeft() + QPoint(40, 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenPixel(inside) != QColor(Qt::white); }));
    EXPECT_EQ(ScreenPixel(frame.topLeft()), QColor(Qt::white));
    EXPECT_EQ(ScreenPixel(frame.bottomRight()), QColor(Qt::white));
}

}  // namespace
}  // namespace torvane
