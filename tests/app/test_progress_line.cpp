/*
 * Tests ProgressLine through a FakeTerminal that keeps every text written and holds a clock the
 * test moves by hand. This checks redraw timing and wording without a real terminal or real time.
 * The tests cover how often Advance redraws, and that Clear blanks exactly the width last shown.
 * They also check that a shorter line is padded to the longer one's length, and the wording of
 * Text for share done, rate and time left.
 */
#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zubk {
namespace {

using namespace std::chrono_literals;

struct FakeTerminal {
    std::vector<std::string> writes;
    ProgressLine::Clock::time_point now{};
};

// Both lambdas capture terminal by reference, so terminal must outlive the line returned.
ProgressLine MakeLine(FakeTerminal& terminal) {
    return ProgressLine([&terminal](std::string_view text) { terminal.writes.emplace_back(text); },
                        [&terminal] { return terminal.now; });
}

TEST(ProgressLine, RedrawsAFewTimesPerSecondAtMost) {
    FakeTerminal terminal;
    ProgressLine line = MakeLine(terminal);
    // A thousand Advance calls one millisecond apart span one second, yet only four writes come
    // out, the last at 1000 of 1000.
    for (int i = 1; i <= 1000; ++i) {
        terminal.now += 1ms;  // a second for 1000 records
        line.Advance(static_cast<std::size_t>(i), 1000);
    }
    EXPECT_EQ(terminal.writes.size(), 4U);
    EXPECT_EQ(terminal.writes.back(), "\r1000 von 1000 Saetzen (100 %), 1000 Saetze/s, noch 0 s");
}

TEST(ProgressLine, ClearingWipesWhatWasShownAndOnlyThat) {
    FakeTerminal terminal;
    ProgressLine line = MakeLine(terminal);
    line.Clear();
    EXPECT_TRUE(terminal.writes.empty()) << "nothing shown, nothing to wipe";
    terminal.now += 1s;
    line.Advance(10, 20);
    line.Clear();
    ASSERT_EQ(terminal.writes.size(), 2U);
    EXPECT_EQ(terminal.writes[0], "\r10 von 20 Saetzen (50 %), 10 Saetze/s, noch 1 s");
    // The wipe is one character longer than the shown text: a leading carriage return, one space
    // per visible character, and a closing carriage return that returns the cursor to the start.
    std::string blank(terminal.writes[0].size() + 1, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    EXPECT_EQ(terminal.writes[1], blank);
}

TEST(ProgressLine, AShorterLineCoversTheRestOfALongerOne) {
    FakeTerminal terminal;
    ProgressLine line = MakeLine(terminal);
    terminal.now += 1s;
    line.Advance(100000, 100000);
    // After 1000 more seconds the rate drops from 100000 to about 99 per second. The text gets
    // shorter, and its write is padded to the first write's length.
    terminal.now += 1000s;
    line.Advance(100000, 100000);
    ASSERT_EQ(terminal.writes.size(), 2U);
    EXPECT_EQ(terminal.writes[1].size(), terminal.writes[0].size());
}

// The share done and the time left at the rate so far, in seconds, minutes or hours.
TEST(ProgressLine, ShowsTheShareDoneAndTheTimeLeft) {
    struct Case {
        std::size_t done;
        std::size_t total;
        std::chrono::milliseconds elapsed;
        const char* text;
    };
    // For example, 3000 in 4 s is 750 per second, and the 197000 left take about 262.7 s, shown as
    // 4 min 23 s. With hours, seconds are dropped. No time left is shown while nothing has
    // elapsed.
    const Case cases[] = {
        {0, 2000000, 0ms, "0 von 2000000 Saetzen (0 %), 0 Saetze/s"},
        {1200, 50000, 1412ms, "1200 von 50000 Saetzen (2 %), 850 Saetze/s, noch 57 s"},
        {3000, 200000, 4s, "3000 von 200000 Saetzen (1 %), 750 Saetze/s, noch 4 min 23 s"},
        {999, 1000, 999s, "999 von 1000 Saetzen (99 %), 1 Saetze/s, noch 1 s"},
        {100000, 2000000, 30s, "100000 von 2000000 Saetzen (5 %), 3333 Saetze/s, noch 9 min 30 s"},
        {1000, 2000000, 10s, "1000 von 2000000 Saetzen (0 %), 100 Saetze/s, noch 5 h 33 min"},
        {20, 20, 1s, "20 von 20 Saetzen (100 %), 20 Saetze/s, noch 0 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressLine::Text(c.done, c.total, c.elapsed), c.text);
    }
}

}  // namespace
}  // namespace zubk
