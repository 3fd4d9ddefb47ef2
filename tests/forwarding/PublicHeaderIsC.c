/* The public header must compile as plain C: a host written in C uses it as is. */
#include "forwarding/api/morvexAPI.h"

static void ignoreAlert(const char* caption, const char* text, void* context) {
    (void)caption;
    (void)text;
    (void)context;
}

int32_t morvexHeaderCheck(void) {
    MorvexAlertHandler handler = ignoreAlert;
    (void)handler;
    return MORVEX_READY + MORVEX_REFUSED;
}
