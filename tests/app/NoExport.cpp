// A library without the forwarding library's start export.
extern "C" __attribute__((visibility("default"))) int NothingHere() {
    return 0;
}
