#pragma once

#include <atomic>

namespace zubk::platform {

// While it lives, a request to stop the process (SIGTERM, SIGINT and SIGHUP on Linux; Ctrl+C,
// Ctrl+Break and closing the console on Windows) is counted instead of ending the process, so
// that the run can finish or cancel the record in progress and report the rest; its destructor
// restores what was there before. On Linux, a closed output pipe no longer ends the process
// either (and still does not after the object is gone).
//
// The flag and the count have static storage duration, so that a signal that arrives while the
// object goes away writes nothing that is gone. One object at a time (a second throws
// std::logic_error); each starts with no request counted.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set by the first request to stop; read by the record loop between records.
    static const std::atomic<bool>& Requested();
    // How many requests to stop came; the watchdog cancels the call in flight on the second.
    static const std::atomic<unsigned>& Requests();

    // A request to stop from inside the process (the run's own time limit), counted as one
    // signal is: the run then ends exactly as on SIGTERM. Safe from any thread.
    static void RequestStop();
};

}  // namespace zubk::platform
