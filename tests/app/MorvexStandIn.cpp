// A stand-in for the forwarding library: records what morvexStart receives.
#include <cstdint>
#include <string>

namespace {
std::string gLastData;
int gCalls = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t morvexStart(const char* data) {
    gLastData = data;
    ++gCalls;
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* StandInLastData() {
    return gLastData.c_str();
}

extern "C" __attribute__((visibility("default"))) int StandInCalls() {
    return gCalls;
}
