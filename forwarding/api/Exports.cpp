// The exported C functions of the library; each hands over to the lifecycle
// or the library state.
#include "forwarding/api/Lifecycle.h"
#include "forwarding/api/morvexAPI.h"
#include "forwarding/util/Alert.h"
#include "forwarding/util/LibraryState.h"

extern "C" {

MORVEX_API int32_t morvexStart(const char* data) {
    return morvex::startLibrary(data);
}

MORVEX_API int32_t morvexStop(void) {
    return morvex::stopLibrary();
}

MORVEX_API int32_t getListenState(void) {
    return morvex::libraryState().listenState;
}

MORVEX_API void setIPWriteLocalFile(int32_t mode) {
    if (mode < 0 || mode > 2) return;
    morvex::libraryState().useLocalIpFile = mode == 1;
    morvex::libraryState().allowFirewallFix = mode != 0;
}

MORVEX_API void setPortConflictAlert(int32_t value) {
    morvex::libraryState().portConflictAlert = value;
}

MORVEX_API void morvexSetAlertHandler(MorvexAlertHandler handler, void* context) {
    morvex::setAlertHandler(handler, context);
}

}  // extern "C"
