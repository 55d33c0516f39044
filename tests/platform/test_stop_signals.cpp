// The stop signals while a StopSignals object lives: counted, not ending the process; the
// earlier handlers back when it ends; one object at a time.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <stdexcept>

#ifndef _WIN32
#include <csignal>
#endif

namespace zubk::platform {
namespace {

TEST(StopSignals, OneObjectAtATimeEachStartingWithNoRequest) {
    {
        const StopSignals first;
        EXPECT_THROW(StopSignals second, std::logic_error);
        EXPECT_FALSE(StopSignals::Requested().load());
    }
    const StopSignals next;  // the first is gone
    EXPECT_EQ(StopSignals::Requests().load(), 0U);
}

#ifndef _WIN32

volatile std::sig_atomic_t g_earlierHandlerCalls = 0;

extern "C" void EarlierHandler(int) {
    g_earlierHandlerCalls = g_earlierHandlerCalls + 1;
}

// Each stop signal is counted while the object lives, and reaches the handler that was there
// before once it is gone.
TEST(StopSignals, CountsTheSignalsAndPutsTheEarlierHandlersBack) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        struct sigaction earlier {};
        earlier.sa_handler = EarlierHandler;
        sigemptyset(&earlier.sa_mask);
        struct sigaction saved {};
        ASSERT_EQ(sigaction(signal, &earlier, &saved), 0);
        g_earlierHandlerCalls = 0;
        {
            const StopSignals stopSignals;
            std::raise(signal);
            std::raise(signal);
            EXPECT_TRUE(StopSignals::Requested().load());
            EXPECT_EQ(StopSignals::Requests().load(), 2U);
            EXPECT_EQ(g_earlierHandlerCalls, 0);
        }
        std::raise(signal);
        EXPECT_EQ(g_earlierHandlerCalls, 1);
        sigaction(signal, &saved, nullptr);
    }
}

#endif

}  // namespace
}  // namespace zubk::platform
