// One QApplication for a whole test program (the offscreen platform under the test script;
// an X11 test's own application when one is running already).
#pragma once

#include <QApplication>

namespace torvane::test {

inline QApplication& TestApp() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) return *running;
    static int argc = 1;
    static char name[] = "torvane-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace torvane::test
