// Sanitizer defaults of the harnesses, so that a harness run by hand behaves as under the
// runner: any undefined behaviour stops the run with a stack, except the open findings listed
// in the suppressions file (each has a regression test waiting for its fix).
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:suppressions=" TFT32_FUZZ_SUPPRESSIONS;
}

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
