/*
 * Wraps QApplication::notify so that an exception escaping any event handler becomes a reason
 * string. The reason goes to report, or to the log when report is empty.
 */
#include "launcher/app/ReportingApplication.h"

#include <exception>
#include <string>

#include "launcher/log/Log.h"

namespace torvane {

bool TReportingApplication::notify(QObject* receiver, QEvent* event) {
    std::string reason;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unknown error";
    }
    if (report) {
        report(reason);
    } else {
        TLogger::AddLog("an event handler failed: " + reason, llError);
    }
    // After a failure the event counts as not handled.
    return false;
}

}  // namespace torvane
