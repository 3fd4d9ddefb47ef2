// A claim for more than this much memory at once ends the imagelib tests with an error
// report instead of trying to satisfy it, so a reader that sizes a buffer from a hostile
// head fails its test rather than the machine it runs on.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=1024";
}
