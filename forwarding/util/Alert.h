// Internal. The alert sink: every message the library addresses to the player
// (the status failures, the port-conflict alert, the node's notice) goes here.
// The host may install a handler through the exported hook; without one, each
// alert is one line on standard error. Safe from any thread.
#pragma once

#include <string>

namespace morvex {

using AlertHandler = void (*)(const char* caption, const char* text, void* context);

// nullptr restores the standard-error default.
void setAlertHandler(AlertHandler handler, void* context);

// Blocks until the handler returns, which stands for the player closing the box.
void showAlert(const std::string& caption, const std::string& text);

}  // namespace morvex
