#include "platform/stop_signals.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <cstddef>
#include <iterator>
#endif

namespace zubk::platform {

namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<unsigned> g_stopRequests{0};
// Whether a StopSignals object lives: the handlers and the earlier dispositions are one set.
std::atomic<bool> g_owned{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted from a signal handler");

// All a handler does: no lock, no allocation, nothing but two lock-free atomics.
void CountStopRequest() {
    g_stopRequests.fetch_add(1);
    g_stopRequested.store(true);
}

// Takes the one set of handlers for a new object, which starts with no request counted.
void Own() {
    if (g_owned.exchange(true)) {
        throw std::logic_error("StopSignals: a second object while one lives");
    }
    g_stopRequests.store(0);
    g_stopRequested.store(false);
}

}  // namespace

const std::atomic<bool>& StopSignals::Requested() {
    return g_stopRequested;
}

const std::atomic<unsigned>& StopSignals::Requests() {
    return g_stopRequests;
}

void StopSignals::RequestStop() {
    CountStopRequest();
}

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
    CountStopRequest();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE;
    }
    // Closing the console, logging off or shutting down ends the process when this handler
    // returns: give the run its few seconds to finish the record and write what is left.
    Sleep(4000);
    return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
    Own();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_owned.store(false);
}

#else

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_earlier[std::size(kStopSignals)];

extern "C" void OnStopSignal(int) {
    CountStopRequest();
}

}  // namespace

StopSignals::StopSignals() {
    Own();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls in progress (a driver waiting for the server) go on; the watchdog cancels them.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &g_earlier[i]);
    }
    // A reader of our output that goes away (a log pipe that ended) must not end the run
    // half-way: the writes fail instead, and the records are still accounted for.
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &g_earlier[i], nullptr);
    }
    g_owned.store(false);
}

#endif

}  // namespace zubk::platform
