// The library's entry point does nothing and reports success for every
// reason: every start-up waits for morvexStart, and nothing may be stopped
// under the loader lock (see ProcessEnd.cpp).
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
