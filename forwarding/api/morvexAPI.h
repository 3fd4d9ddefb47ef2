/* Public interface of the forwarding library morvexAPI (libmorvexAPI.so on
 * Linux, morvexAPI.dll on Windows, whose module definition lists the exports).
 *
 * The host loads the library once per process, optionally installs an alert
 * handler and the two settings, then calls morvexStart once. All functions use
 * the C calling convention and 32-bit values. Every function is safe to call
 * from any thread; morvexStart blocks as described below. */
#ifndef MORVEX_API_H
#define MORVEX_API_H

#include <stdint.h>

/* Defined by the library's ELF build, whose symbols are hidden by default. */
#if defined(MORVEX_BUILDING_LIBRARY)
#define MORVEX_API __attribute__((visibility("default")))
#else
#define MORVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Start results. */
#define MORVEX_READY 150             /* ready, and the loopback self-test succeeded */
#define MORVEX_READY_NO_SELFTEST 151 /* ready, but the loopback self-test failed */
#define MORVEX_START_FAILED 170      /* a start failure was reported (and alerted) */
#define MORVEX_NO_ANSWER 0           /* neither readiness nor failure within the wait */
#define MORVEX_REFUSED 1000          /* a repeated start, or any start after morvexStop */

/* Starts the forwarding with `data`, NUL-terminated Base64 configuration data
 * (the caller keeps ownership; it is copied during the call). Blocks for up to
 * about 18 seconds: until readiness or a failure is reported (at most 10 s),
 * then until forwarding rules were applied (at most 5 s more). Unusable data
 * ends in MORVEX_START_FAILED, never in a crash. A repeated call answers
 * MORVEX_READY at once while the library is ready and not stopped, else
 * MORVEX_REFUSED. */
MORVEX_API int32_t morvexStart(const char* data);

/* Stops the forwarding: closes the diagnostic service, every listener and
 * every link, and ends the library's threads. The library cannot be started
 * again in this process. Returns 0. */
MORVEX_API int32_t morvexStop(void);

/* 1 once forwarding rules have been applied, else 0. */
MORVEX_API int32_t getListenState(void);

/* mode 0: neither the local IP file nor the firewall fix; 1: both (the
 * default); 2: the firewall fix only; any other value changes nothing.
 * Read by morvexStart only: set it before starting. */
MORVEX_API void setIPWriteLocalFile(int32_t mode);

/* The port-conflict alert is shown only while `value` is exactly 1 (the default). */
MORVEX_API void setPortConflictAlert(int32_t value);

/* Receives every message addressed to the player: `caption` and `text` are
 * NUL-terminated UTF-8, valid during the call. The call stands for a message
 * box: the library waits until the handler returns, and it may be made from
 * any of the library's threads. NULL restores the default, one line on
 * standard error. `context` is handed back unchanged. */
typedef void (*MorvexAlertHandler)(const char* caption, const char* text, void* context);
MORVEX_API void morvexSetAlertHandler(MorvexAlertHandler handler, void* context);

#ifdef __cplusplus
}
#endif

#endif /* MORVEX_API_H */
