/*
 * Keeps one process-wide handler and context pair behind a mutex; a null handler restores the
 * default and clears the context. showAlert copies the pair under the lock and calls it outside,
 * so a handler may replace the handler or raise another alert without deadlock.
 */
#include "forwarding/util/Alert.h"

#include <cstdio>
#include <mutex>

namespace morvex {

namespace {

void writeToStandardError(const char* caption, const char* text, void*) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

std::mutex gHandlerLock;
AlertHandler gHandler = writeToStandardError;
void* gContext = nullptr;

}  // namespace

void setAlertHandler(AlertHandler handler, void* context) {
    std::lock_guard lock(gHandlerLock);
    gHandler = handler ? handler : writeToStandardError;
    gContext = handler ? context : nullptr;
}

void showAlert(const std::string& caption, const std::string& text) {
    AlertHandler handler;
    void* context;
    {
        std::lock_guard lock(gHandlerLock);
        handler = gHandler;
        context = gContext;
    }
    handler(caption.c_str(), text.c_str(), context);
}

}  // namespace morvex
