// One QApplication for a whole test program (the offscreen platform under the test script).
#pragma once

#include <QApplication>

namespace torvane::test {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "torvane-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace torvane::test
