// Public. The launcher's application object: the last net under every event handler of the
// GUI thread. The handlers catch their own failures (TuClientApp::RunReported); whatever
// still escapes one is reported here instead of ending the program. Main thread only.
#pragma once

#include <QApplication>
#include <functional>
#include <string_view>

namespace torvane {

class TReportingApplication : public QApplication {
public:
    TReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Where an escaped failure goes (the status line and the log); logged only when unset.
    std::function<void(std::string_view reason)> report;

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace torvane
