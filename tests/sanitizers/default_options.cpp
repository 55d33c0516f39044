// Run-time settings of the sanitizers, compiled into every program of a sanitizer build (see
// ZUBK_SANITIZE). Settings in ASAN_OPTIONS / UBSAN_OPTIONS still override them.
//
// The exit codes are ones the tool never uses, so that a finding in a child process cannot
// pass for one of its own results (1, 2, 3, 5), and leaks are always looked for.

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:exitcode=86:strict_string_checks=1:check_initialization_order=1:"
           "detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:exitcode=87";
}

// ThreadSanitizer: a data race or a lock-order inversion ends the program at once, with an exit
// code of its own. The last resort ends the process from the watchdog's thread while the main
// thread hangs in the driver: that is meant, so no report is asked for at exit. The
// suppressions (tsan.supp) name code that is not ours, each with its reason.
#ifndef ZUBK_TSAN_SUPPRESSIONS
#define ZUBK_TSAN_SUPPRESSIONS ""
#endif
extern "C" const char* __tsan_default_options() {
    return "halt_on_error=1:exitcode=88:second_deadlock_stack=1:report_thread_leaks=0:"
           "suppressions=" ZUBK_TSAN_SUPPRESSIONS;
}
